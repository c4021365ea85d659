#include <QTest>
#include <QThreadPool>

#include <cstdint>
#include <random>
#include <vector>

#include "geometry/ParallelBuckets.h"

Q_DECLARE_METATYPE(std::vector<uint32_t>)

class TestParallelBuckets : public QObject
{
    Q_OBJECT
private slots:
    void dealsAsOneThreadInOrderWould_data();
    void dealsAsOneThreadInOrderWould();
};

namespace {

// Each item puts its own number into the buckets `targets` names: three
// targets an item, as the corners of a triangle name their vertices.
std::vector<uint32_t> randomTargets(size_t items, uint32_t buckets)
{
    std::mt19937 random{uint32_t(items)};
    std::uniform_int_distribution<uint32_t> bucket(0, buckets - 1);
    std::vector<uint32_t> targets(3 * items);
    for (uint32_t& t : targets)
        t = bucket(random);
    return targets;
}

} // namespace

// Item counts on both sides of the smallest chunk; buckets left empty, and
// one bucket that takes an item more than once.
void TestParallelBuckets::dealsAsOneThreadInOrderWould_data()
{
    QTest::addColumn<uint32_t>("buckets");
    QTest::addColumn<std::vector<uint32_t>>("targets");
    QTest::newRow("no items") << 4u << std::vector<uint32_t>{};
    QTest::newRow("no buckets, no items") << 0u << std::vector<uint32_t>{};
    QTest::newRow("one item twice in a bucket, the rest empty") << 5u << std::vector<uint32_t>{3, 3, 1};
    QTest::newRow("a chunk less one") << 700u << randomTargets(1023, 700);
    QTest::newRow("many chunks, few buckets") << 3u << randomTargets(50001, 3);
    QTest::newRow("many chunks, more buckets than values") << 400000u << randomTargets(90001, 400000);
}

void TestParallelBuckets::dealsAsOneThreadInOrderWould()
{
    QFETCH(uint32_t, buckets);
    QFETCH(std::vector<uint32_t>, targets);
    const size_t items = targets.size() / 3;
    std::vector<uint32_t> expectedStart(buckets + 1, 0), expected;
    for (uint32_t t : targets)
        ++expectedStart[t + 1];
    for (uint32_t b = 0; b < buckets; ++b)
        expectedStart[b + 1] += expectedStart[b];
    expected.resize(targets.size());
    std::vector<uint32_t> fill(expectedStart.begin(), expectedStart.end() - 1);
    for (size_t i = 0; i < items; ++i)
        for (size_t k = 0; k < 3; ++k)
            expected[fill[targets[3 * i + k]]++] = uint32_t(i);

    const int threads = QThreadPool::globalInstance()->maxThreadCount();
    for (int count : {1, 4}) {
        QThreadPool::globalInstance()->setMaxThreadCount(count);
        std::vector<uint32_t> start, values;
        ParallelBuckets::deal(
            buckets, items,
            [&targets](size_t i, const auto& put) {
                for (size_t k = 0; k < 3; ++k)
                    put(targets[3 * i + k], uint32_t(i));
            },
            start, values);
        QVERIFY2(start == expectedStart, qPrintable(QString("%1 threads").arg(count)));
        QVERIFY2(values == expected, qPrintable(QString("%1 threads").arg(count)));
    }
    QThreadPool::globalInstance()->setMaxThreadCount(threads);
}

QTEST_MAIN(TestParallelBuckets)
#include "tst_ParallelBuckets.moc"
