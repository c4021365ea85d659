/*
 * Checks a hash from 64-bit keys to int indices after many inserts, at the extremes of the key
 * range and after clearing. Edge pairs are inserted in one vertex order and found in the other,
 * with the expected index counted again in the same loop order. The extreme keys go through
 * exchange, which hands back the index held before, or -1 for a new key. A last test covers the
 * integer list's order, indexing and copying.
 */
#include <QTest>

#include <cstdint>

#include "core/printerHelper.h"
#include "geometry/SmallIntList.h"
#include "geometry/TrisBoolOpIndexHash.h"

class TestTrisBoolOpIndexHash : public QObject
{
    Q_OBJECT
private slots:
    void findsEveryKeyAcrossGrowth_data();
    void findsEveryKeyAcrossGrowth();
    void everyKeyHoldsAnIndex();
    void smallListKeepsOrderPastItsPlace();
};

void TestTrisBoolOpIndexHash::findsEveryKeyAcrossGrowth_data()
{
    QTest::addColumn<int>("reserved");
    QTest::newRow("grown from empty") << 0;
    QTest::newRow("reserved") << 50000;
}

void TestTrisBoolOpIndexHash::findsEveryKeyAcrossGrowth()
{
    QFETCH(int, reserved);
    TrisBoolOpIndexHash hash;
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
    QCOMPARE(hash.find(printerHelper::edgeKey(0, 200)), -1);
    hash.clear();
    QCOMPARE(hash.find(printerHelper::edgeKey(0, 1)), -1);
}

// Column keys pack two signed coordinates: (-1, -1) gives the key that marks
// empty slots, and it must be stored like any other.
void TestTrisBoolOpIndexHash::everyKeyHoldsAnIndex()
{
    const int64_t keys[] = {-1, 0, int64_t(printerHelper::packIntPairUnsigned(-1, -2)), INT64_MIN, INT64_MAX, 17};
    TrisBoolOpIndexHash hash;
    for (int k = 0; k < 6; ++k) {
        // On the first turn the hash is empty and the key is -1, so a lookup that took an empty
        // slot for a match would fail here.
        QCOMPARE(hash.find(keys[k]), -1);
        QCOMPARE(hash.exchange(keys[k], k), -1);
    }
    QCOMPARE(hash.size(), size_t(6));
    // A second exchange replaces the index without adding an entry: key 17, at k = 5, gives back 5
    // and then holds 15.
    for (int k = 0; k < 6; ++k)
        QCOMPARE(hash.exchange(keys[k], 10 + k), k);
    QCOMPARE(hash.size(), size_t(6));
    // Growing moves every key but the one kept beside the table.
    for (int k = 0; k < 1000; ++k)
        hash.insert(1000 + k, k);
    for (int k = 0; k < 6; ++k)
        QCOMPARE(hash.find(keys[k]), 10 + k);
    // The keys 1000 to 1999 meet none of the first six, hence 6 + 1000.
    QCOMPARE(hash.size(), size_t(1006));
    hash.clear();
    // Clearing has to drop the key kept beside the table too, not just the slots.
    QCOMPARE(hash.find(-1), -1);
    QCOMPARE(hash.size(), size_t(0));
}

void TestTrisBoolOpIndexHash::smallListKeepsOrderPastItsPlace()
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

QTEST_APPLESS_MAIN(TestTrisBoolOpIndexHash)
#include "tst_TrisBoolOpIndexHash.moc"
