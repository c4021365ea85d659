#include <QTest>
#include <QThreadPool>

#include <algorithm>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "geometry/ParallelSort.h"

Q_DECLARE_METATYPE(std::vector<int64_t>)

class TestParallelSort : public QObject
{
    Q_OBJECT
private slots:
    void sortsAsOneThreadWould_data();
    void sortsAsOneThreadWould();
    void keepsTheOrderOfAGivenComparison();
};

namespace {

std::vector<int64_t> shuffled(size_t count, int64_t range)
{
    std::mt19937_64 random(count);
    std::uniform_int_distribution<int64_t> value(-range, range);
    std::vector<int64_t> list(count);
    for (int64_t& v : list)
        v = value(random);
    return list;
}

} // namespace

// Sizes on both sides of the smallest chunk and of an odd number of chunks,
// where the last run of a merge round has no partner.
void TestParallelSort::sortsAsOneThreadWould_data()
{
    QTest::addColumn<std::vector<int64_t>>("list");
    QTest::newRow("empty") << std::vector<int64_t>{};
    QTest::newRow("one") << std::vector<int64_t>{5};
    QTest::newRow("a chunk less one") << shuffled(1023, 1 << 30);
    QTest::newRow("a chunk and one") << shuffled(1025, 1 << 30);
    QTest::newRow("three chunks, many equal") << shuffled(3 * 1024 + 7, 20);
    QTest::newRow("many chunks, descending") << [] {
        std::vector<int64_t> list(200003);
        for (size_t i = 0; i < list.size(); ++i)
            list[i] = int64_t(list.size() - i);
        return list;
    }();
    QTest::newRow("many chunks, random") << shuffled(150001, int64_t(1) << 40);
}

void TestParallelSort::sortsAsOneThreadWould()
{
    QFETCH(std::vector<int64_t>, list);
    std::vector<int64_t> expected = list;
    std::sort(expected.begin(), expected.end());
    const int threads = QThreadPool::globalInstance()->maxThreadCount();
    for (int count : {1, 4}) {
        QThreadPool::globalInstance()->setMaxThreadCount(count);
        std::vector<int64_t> sorted = list;
        ParallelSort::sort(sorted);
        QVERIFY2(sorted == expected, qPrintable(QString("%1 threads").arg(count)));
        // Dealt into buckets of equal width along the values: a few items
        // each, all in one, and more buckets than items, most of them empty.
        for (size_t buckets : {std::max<size_t>(1, list.size() / 4), size_t(1), 4 * list.size() + 1}) {
            std::vector<int64_t> dealt = list;
            if (!list.empty()) {
                const int64_t lo = expected.front(), hi = expected.back();
                const uint64_t width = uint64_t(hi - lo) / buckets + 1;
                ParallelSort::sortByBuckets(dealt, buckets, [&](int64_t v) { return size_t(uint64_t(v - lo) / width); });
            }
            QVERIFY2(dealt == expected, qPrintable(QString("%1 buckets, %2 threads").arg(buckets).arg(count)));
        }
    }
    QThreadPool::globalInstance()->setMaxThreadCount(threads);
}

// The comparison given is the one used, in every chunk and every merge.
void TestParallelSort::keepsTheOrderOfAGivenComparison()
{
    std::vector<std::pair<int, int>> list;
    for (int i = 0; i < 5000; ++i)
        list.emplace_back((i * 7919) % 97, i);
    auto byFirstThenLaterSecond = [](const std::pair<int, int>& a, const std::pair<int, int>& b) {
        return a.first != b.first ? a.first < b.first : a.second > b.second;
    };
    std::vector<std::pair<int, int>> expected = list;
    std::sort(expected.begin(), expected.end(), byFirstThenLaterSecond);
    ParallelSort::sort(list, byFirstThenLaterSecond);
    QVERIFY(list == expected);
}

QTEST_MAIN(TestParallelSort)
#include "tst_ParallelSort.moc"
