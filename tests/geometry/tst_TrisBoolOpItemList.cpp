/*
 * Counts live objects to show that a list built of blocks constructs its items once, leaves them
 * in place and destroys them on clear or at the end of its scope. Pointers handed out by add are
 * compared with later lookups. A second test runs vectors with a custom allocator at a small and a
 * large size.
 */
#include <QTest>

#include <atomic>
#include <cstdint>
#include <vector>

#include "geometry/HugePageMemory.h"
#include "geometry/TrisBoolOpItemList.h"

namespace {

// The list destroys its items on the thread pool.
std::atomic<int> alive{0};

// Only the default constructor adds to the count, so a list that copied its items would bring the
// totals out of step.
struct LiveCountedItem
{
    LiveCountedItem() { ++alive; }
    ~LiveCountedItem() { --alive; }
    int64_t value = 7;
};

} // namespace

class TestTrisBoolOpItemList : public QObject
{
    Q_OBJECT
private slots:
    void itemsStayPutAcrossBlocks();
    void largeVectorsHoldTheirValues_data();
    void largeVectorsHoldTheirValues();
};

// More items than one block holds: each is made once, keeps its address
// while the list grows, and is destroyed by clear.
void TestTrisBoolOpItemList::itemsStayPutAcrossBlocks()
{
    const size_t count = 600000;
    {
        TrisBoolOpItemList<LiveCountedItem> list;
        std::vector<LiveCountedItem*> handed;
        for (size_t k = 0; k < count; ++k) {
            LiveCountedItem* item = list.add();
            QCOMPARE(item->value, int64_t(7));
            item->value = int64_t(k);
            handed.push_back(item);
        }
        QCOMPARE(alive.load(), int(count));
        QCOMPARE(list.size(), count);
        for (size_t k = 0; k < count; k += 997) {
            QCOMPARE(list[k], handed[k]);
            QCOMPARE(list[k]->value, int64_t(k));
        }
        list.clear();
        // Read straight after clear, so clear must not return before the pool has destroyed the
        // last item.
        QCOMPARE(alive.load(), 0);
        QVERIFY(list.empty());
        list.add();
        QCOMPARE(alive.load(), 1);
    }
    QCOMPARE(alive.load(), 0);
}

void TestTrisBoolOpItemList::largeVectorsHoldTheirValues_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("from the heap") << 1000;
    QTest::newRow("mapped") << 3000000;
}

void TestTrisBoolOpItemList::largeVectorsHoldTheirValues()
{
    QFETCH(int, count);
    std::vector<int64_t, HugePageAllocator<int64_t>> values(size_t(count), -1);
    for (int k = 0; k < count; k += 3)
        values[size_t(k)] = k;
    // Appending to a vector built at its full size usually reallocates, so the values must survive
    // a move to new memory.
    values.push_back(5);
    QCOMPARE(values.back(), int64_t(5));
    // Index 3 holds 3 and index 4 still -1; the appended 5 lies at index count, past this loop.
    for (int k = 0; k < count; ++k)
        QCOMPARE(values[size_t(k)], k % 3 == 0 ? int64_t(k) : int64_t(-1));
}

QTEST_APPLESS_MAIN(TestTrisBoolOpItemList)
#include "tst_TrisBoolOpItemList.moc"
