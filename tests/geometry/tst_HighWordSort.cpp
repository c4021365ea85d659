#include <QTest>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "geometry/HighWordSort.h"

Q_DECLARE_METATYPE(std::vector<uint64_t>)

class TestHighWordSort : public QObject
{
    Q_OBJECT
private slots:
    void ordersAsAStableSortByKey_data();
    void ordersAsAStableSortByKey();
    void keepsTheScratchForTheNextSort();
};

namespace {

// Keys drawn below `range` (shifted up by `shift` bits, so that only some
// digits vary), each entry numbered in its low half: equal keys show
// whether the numbers kept their order.
std::vector<uint64_t> numberedKeys(size_t count, uint64_t range, int shift = 0)
{
    std::mt19937_64 random(count * 31 + range);
    std::uniform_int_distribution<uint64_t> key(0, range - 1);
    std::vector<uint64_t> entries(count);
    for (size_t i = 0; i < count; ++i)
        entries[i] = (((key(random) << shift) & 0xffffffffu) << 32) | uint32_t(i);
    return entries;
}

std::vector<uint64_t> stableByKey(std::vector<uint64_t> entries)
{
    std::stable_sort(entries.begin(), entries.end(), [](uint64_t a, uint64_t b) { return a >> 32 < b >> 32; });
    return entries;
}

} // namespace

// Both sides of the size where the comparison sort hands over to the digit
// passes, keys that leave some digits alike (passes skipped), keys over
// all 32 bits and low halves that must not take part in the order.
void TestHighWordSort::ordersAsAStableSortByKey_data()
{
    QTest::addColumn<std::vector<uint64_t>>("entries");
    QTest::newRow("empty") << std::vector<uint64_t>{};
    QTest::newRow("one") << std::vector<uint64_t>{42};
    QTest::newRow("small, many equal") << numberedKeys(255, 7);
    QTest::newRow("at the hand-over") << numberedKeys(256, 1000);
    QTest::newRow("large, full keys") << numberedKeys(50000, uint64_t(1) << 32);
    QTest::newRow("large, one key") << numberedKeys(3000, 1);
    QTest::newRow("large, low digit only") << numberedKeys(4000, 2048);
    QTest::newRow("large, middle digit only") << numberedKeys(4000, 2048, 11);
    QTest::newRow("large, top digit only") << numberedKeys(4000, 1024, 22);
    QTest::newRow("large, many equal") << numberedKeys(20000, 300);
    // Keys narrower than the widest digits: the bits shared out over fewer
    // or narrower passes.
    QTest::newRow("large, 5-bit keys") << numberedKeys(3000, 32);
    QTest::newRow("large, 12-bit keys") << numberedKeys(5000, 4096);
    QTest::newRow("large, 18-bit keys") << numberedKeys(6000, uint64_t(1) << 18);
    QTest::newRow("large, 23-bit keys") << numberedKeys(9000, uint64_t(1) << 23);
    QTest::newRow("large, 18-bit keys high up") << numberedKeys(6000, uint64_t(1) << 18, 14);
    QTest::newRow("low halves descending, keys equal") << [] {
        std::vector<uint64_t> entries(1000);
        for (size_t i = 0; i < entries.size(); ++i)
            entries[i] = (uint64_t(7) << 32) | uint32_t(entries.size() - i);
        return entries;
    }();
}

void TestHighWordSort::ordersAsAStableSortByKey()
{
    QFETCH(std::vector<uint64_t>, entries);
    const std::vector<uint64_t> expected = stableByKey(entries);
    std::vector<uint64_t> scratch;
    HighWordSort::sort(entries, scratch);
    QVERIFY(entries == expected);
}

// A second list sorted with the scratch of a longer one: nothing of the
// first may leak into it.
void TestHighWordSort::keepsTheScratchForTheNextSort()
{
    std::vector<uint64_t> scratch;
    std::vector<uint64_t> first = numberedKeys(30000, uint64_t(1) << 32);
    HighWordSort::sort(first, scratch);
    std::vector<uint64_t> second = numberedKeys(5000, 1 << 20, 5);
    const std::vector<uint64_t> expected = stableByKey(second);
    HighWordSort::sort(second, scratch);
    QVERIFY(second == expected);
}

QTEST_APPLESS_MAIN(TestHighWordSort)
#include "tst_HighWordSort.moc"
