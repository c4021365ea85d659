/*
 * Pins down the slot arithmetic of Hash: a key's home is its hash modulo the capacity, a taken
 * slot sends the probe to the next one with wrap-around, and a free slot ends it. The constructor
 * takes the key that marks a free slot and the size of a value in bytes. insert works in storage
 * reserved beforehand, while insertGrowing makes room itself. The key kinds differ in how they
 * hash and compare, and the last case exercises the raw slot storage underneath.
 */
#include <QTest>
#include <QVector2D>

#include "core/Hash.h"

#include <cfloat>

using WordHash = Hash<HashKeyKinds::Word>;

class TestHash : public QObject
{
    Q_OBJECT
private slots:
    void reserveZeroThenGrowthStartsAtTen();
    void growthDoublesAtHalfLoad();
    void negativeKeyHashesByBitPattern();
    void presentKeyReplacesValue();
    void probingWrapsToSlotZero();
    void emptyMarkerIsNeverFound();
    void rehashToSmallerCapacityKeepsKeys();
    void compactLeavesOneThirdLoad();
    void positionKeysCompareBits();
    void pairSetHashesBothHalves();
    void pointIndexKeysCompareReferencedPoints();
    void slotStorageHelpers();
};

void TestHash::reserveZeroThenGrowthStartsAtTen()
{
    WordHash h(0xFFFFFFFFu, 8);
    h.reserve(0);
    QVERIFY(!h.hasStorage());
    const int64_t value = 42;
    h.insertGrowing(7, &value);
    QCOMPARE(h.capacity(), 10);
    // Half the capacity, the count at which insertGrowing enlarges the table.
    QCOMPARE(h.maxCount(), 5);
    QCOMPARE(h.count(), 1);
    // A 4-byte key directly followed by an 8-byte value, with no padding.
    QCOMPARE(h.slotBytes, 12);
}

void TestHash::growthDoublesAtHalfLoad()
{
    WordHash h(0xFFFFFFFFu, 4);
    for (uint32_t k = 0; k < 5; ++k) {
        const int v = int(k) * 10;
        h.insertGrowing(k, &v);
    }
    // The fifth key brings the count to maxCount but does not grow the table, because the check
    // runs before an insert.
    QCOMPARE(h.capacity(), 10);
    const int v = 50;
    h.insertGrowing(5, &v); // count reached maxCount: doubles first
    QCOMPARE(h.capacity(), 20);
    // Doubling changes home slots, so all six keys must still be found with their values.
    for (uint32_t k = 0; k < 6; ++k) {
        int slot = -1;
        QVERIFY(h.find(k, slot));
        QCOMPARE(h.valueAt<int>(slot), int(k) * 10);
    }
}

void TestHash::negativeKeyHashesByBitPattern()
{
    WordHash h(0x7FFFFFFFu, 4);
    h.reserve(10);
    int slot = -1;
    // A failed find still sets slot to the free one where the probe stopped, here the home slot of
    // an empty table.
    QVERIFY(!h.find(uint32_t(-1), slot));
    QCOMPARE(slot, 5); // 0xFFFFFFFF mod 10
}

void TestHash::presentKeyReplacesValue()
{
    WordHash h(0xFFFFFFFFu, 4);
    h.reserve(10);
    const int a = 1, b = 2;
    const int first = h.insert(3, &a);
    // The value is overwritten in place, so neither the slot nor the count changes.
    const int second = h.insert(3, &b);
    QCOMPARE(first, second);
    QCOMPARE(h.count(), 1);
    QCOMPARE(h.valueAt<int>(first), 2);
}

void TestHash::probingWrapsToSlotZero()
{
    WordHash h(0xFFFFFFFFu, 4);
    h.reserve(10);
    const int v = 0;
    QCOMPARE(h.insert(9, &v), 9);
    QCOMPARE(h.insert(19, &v), 0); // home 9 taken: wraps
    // Also at home in slot 9: the probe passes 9 and 0, both taken, and stops at 1.
    QCOMPARE(h.insert(29, &v), 1);
    int slot = -1;
    QVERIFY(h.find(29, slot));
    QCOMPARE(slot, 1);
}

void TestHash::emptyMarkerIsNeverFound()
{
    WordHash h(0x7FFFFFFFu, 4);
    h.reserve(10);
    const int v = 9;
    // A slot holding the marker counts as free, so this key cannot be found even after being
    // inserted. The marker must therefore be a value that no real key takes.
    h.insert(0x7FFFFFFFu, &v);
    int slot = -1;
    QVERIFY(!h.find(0x7FFFFFFFu, slot));
}

void TestHash::rehashToSmallerCapacityKeepsKeys()
{
    WordHash h(0xFFFFFFFFu, 4);
    h.reserve(100);
    for (uint32_t k = 0; k < 7; ++k) {
        const int v = int(k) + 100;
        h.insert(k * 37u, &v);
    }
    // Seven keys in eight slots is well over half load. rehash accepts that, and the one free slot
    // is what still ends a probe for an absent key.
    h.rehash(8);
    QCOMPARE(h.capacity(), 8);
    QCOMPARE(h.count(), 7);
    for (uint32_t k = 0; k < 7; ++k) {
        int slot = -1;
        QVERIFY(h.find(k * 37u, slot));
        QCOMPARE(h.valueAt<int>(slot), int(k) + 100);
    }
}

void TestHash::compactLeavesOneThirdLoad()
{
    WordHash h(0xFFFFFFFFu, 4);
    h.reserve(1000);
    const int v = 1;
    for (uint32_t k = 0; k < 40; ++k)
        h.insert(k, &v);
    h.compact();
    // Three slots per key: 40 * 3 = 120, down from 1000.
    QCOMPARE(h.capacity(), 120);
    QCOMPARE(h.count(), 40);
}

void TestHash::positionKeysCompareBits()
{
    using PositionHash = Hash<HashKeyKinds::Position>;
    PositionHash h(HashKeyKinds::Position::emptyMarker(), 4);
    // Three 4-byte floats and a 4-byte value.
    QCOMPARE(h.slotBytes, 16);
    h.reserve(10);
    const int v = 5;
    h.insert(HashKeyKinds::Float3{0.0f, 1.0f, 2.0f}, &v);
    int slot = -1;
    QVERIFY(h.find(HashKeyKinds::Float3{0.0f, 1.0f, 2.0f}, slot));
    QVERIFY(!h.find(HashKeyKinds::Float3{-0.0f, 1.0f, 2.0f}, slot)); // equal as floats, not as bits
    // The home slot is the sum of the bit patterns, so a permutation lands
    // on the same slot without being equal.
    QVERIFY(!h.find(HashKeyKinds::Float3{0.0f, 2.0f, 1.0f}, slot));
    // The extra 1 is the probe step past the stored key: the bit patterns add up to 2139095040,
    // home slot 0, so the search ends at slot 1.
    QCOMPARE(uint32_t(slot), (HashKeyKinds::floatBits(1.0f) + HashKeyKinds::floatBits(2.0f) + 1u) % 10u);
}

void TestHash::pairSetHashesBothHalves()
{
    using PairSet = Hash<HashKeyKinds::Pair>;
    // With no value bytes the slot is just the 8-byte key, which is why insert below can be given
    // a null value.
    PairSet set(~uint64_t(0), 0, true);
    QCOMPARE(set.slotBytes, 8);
    set.reserve(10);
    const uint64_t key = (uint64_t(3) << 32) | 4u;
    int slot = -1;
    QVERIFY(!set.find(key, slot));
    QCOMPARE(slot, 7); // (3 + 4) mod 10
    set.insert(key, nullptr);
    QVERIFY(set.find(key, slot));
    QCOMPARE(set.count(), 1);
}

void TestHash::pointIndexKeysCompareReferencedPoints()
{
    const QVector2D points[] = {QVector2D(1, 2), QVector2D(3, 4), QVector2D(1, 2)};
    using IndexHash = Hash<HashKeyKinds::PointIndex<QVector2D>>;
    // Keys are indices into points, so the array has to outlive the table. No valid index is
    // negative, which leaves -1 free as the marker.
    IndexHash h(-1, 8, false, points);
    h.reserve(10);
    const int64_t v = 0;
    h.insert(0, &v);
    h.insert(1, &v);
    int slot = -1;
    QVERIFY(h.find(2, slot)); // point 2 equals point 0
    // The slot keeps the index that was inserted first, not the equal one asked for.
    QCOMPARE(h.keyAt(slot), 0);
    QCOMPARE(h.count(), 2);
}

void TestHash::slotStorageHelpers()
{
    HashSlots s;
    // A stale count, so that the reset has something to clear.
    s.count = 5;
    resetHashSlots(s);
    QCOMPARE(s.count, 0);
    QVERIFY(s.data == nullptr);
    QVERIFY(initHashSlots(s, 11, 12));
    QCOMPARE(s.capacity, 11);
    // 11 / 2 rounded down.
    QCOMPARE(s.maxCount, 5);
    freeHashSlots(s);
    QVERIFY(s.data == nullptr);
    freeHashSlots(s); // twice is harmless
}

QTEST_APPLESS_MAIN(TestHash)
#include "tst_Hash.moc"
