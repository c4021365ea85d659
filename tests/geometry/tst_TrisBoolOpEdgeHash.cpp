/*
 * Checks an edge-to-index hash against a running counter. Pairs go in with the larger vertex first
 * and are looked up with the smaller first, so both orders must give one key. The lookup loops
 * have to visit pairs in the order of the insert loops, because the expected index is counted
 * again instead of stored. A second test covers a small integer list.
 */
#include <QTest>

#include "core/printerHelper.h"
#include "geometry/SmallIntList.h"
#include "geometry/TrisBoolOpEdgeHash.h"

class TestTrisBoolOpEdgeHash : public QObject
{
    Q_OBJECT
private slots:
    void findsEveryKeyAcrossGrowth_data();
    void findsEveryKeyAcrossGrowth();
    void smallListKeepsOrderPastItsPlace();
};

void TestTrisBoolOpEdgeHash::findsEveryKeyAcrossGrowth_data()
{
    QTest::addColumn<int>("reserved");
    QTest::newRow("grown from empty") << 0;
    // More than the 200 * 199 = 39800 pairs the test inserts.
    QTest::newRow("reserved") << 50000;
}

void TestTrisBoolOpEdgeHash::findsEveryKeyAcrossGrowth()
{
    QFETCH(int, reserved);
    TrisBoolOpEdgeHash hash;
    QCOMPARE(hash.find(printerHelper::edgeKey(1, 2)), -1);
    hash.reserve(size_t(reserved));
    // Keys that share their low or high half, as the edges of one vertex do.
    int next = 0;
    for (int a = 0; a < 200; ++a)
        for (int b = a + 1; b < a + 200; ++b)
            hash.insert(printerHelper::edgeKey(b, a), next++);
    QCOMPARE(hash.size(), size_t(next));
    next = 0;
    for (int a = 0; a < 200; ++a)
        for (int b = a + 1; b < a + 200; ++b)
            QCOMPARE(hash.find(printerHelper::edgeKey(a, b)), next++);
    QCOMPARE(hash.find(printerHelper::edgeKey(5, 5)), -1);
    // With a = 0 the inner loop ends at b = 199, so this pair was never inserted, though both
    // vertices occur in other keys.
    QCOMPARE(hash.find(printerHelper::edgeKey(0, 200)), -1);
    hash.clear();
    QCOMPARE(hash.find(printerHelper::edgeKey(0, 1)), -1);
}

void TestTrisBoolOpEdgeHash::smallListKeepsOrderPastItsPlace()
{
    SmallIntList list;
    QVERIFY(list.empty());
    for (int v : {7, -3, 11, 4})
        list.push_back(v);
    QCOMPARE(list.size(), size_t(4));
    const std::vector<int32_t> items(list.begin(), list.end());
    QCOMPARE(items, (std::vector<int32_t>{7, -3, 11, 4}));
    QCOMPARE(list[2], 11);
    const SmallIntList copy = list;
    QCOMPARE(std::vector<int32_t>(copy.begin(), copy.end()), items);
}

QTEST_APPLESS_MAIN(TestTrisBoolOpEdgeHash)
#include "tst_TrisBoolOpEdgeHash.moc"
