#include "geometry/TriangulateItemPool.h"

#include <QtTest>

#include <vector>

// The intake's items: the trees keep their addresses, so adding more must
// never move them, and a pool cleared for the next intake ends every item
// it held and hands its memory to the next ones.
class tst_TriangulateItemPool : public QObject
{
    Q_OBJECT
private slots:
    void itemsStayWhereTheyWereMade();
    void clearEndsTheItemsAndKeepsTheMemory();
};

namespace {

int liveItems = 0;

struct Counted
{
    explicit Counted(int v) : value(v) { ++liveItems; }
    ~Counted() { --liveItems; }
    Counted(const Counted&) = delete;
    Counted& operator=(const Counted&) = delete;
    int value;
};

} // namespace

void tst_TriangulateItemPool::itemsStayWhereTheyWereMade()
{
    TriangulateItemPool<Counted> pool;
    std::vector<const Counted*> made;
    // Across many blocks, so that later blocks are taken while earlier
    // items are pointed at.
    for (int i = 0; i < 3000; ++i) {
        made.push_back(&pool.emplace_back(i));
        QCOMPARE(&pool.back(), made.back());
    }
    QCOMPARE(pool.size(), size_t(3000));
    int expected = 0;
    for (const Counted& item : pool) {
        QCOMPARE(&item, made[size_t(expected)]);
        QCOMPARE(item.value, expected);
        ++expected;
    }
    QCOMPARE(expected, 3000);
    QCOMPARE(&pool[1234], made[1234]);
}

void tst_TriangulateItemPool::clearEndsTheItemsAndKeepsTheMemory()
{
    liveItems = 0;
    {
        TriangulateItemPool<Counted> pool;
        for (int i = 0; i < 700; ++i)
            pool.emplace_back(i);
        const Counted* first = &pool[0];
        const Counted* late = &pool[600];
        pool.clear();
        QCOMPARE(liveItems, 0);
        QVERIFY(pool.empty());
        int walked = 0;
        for (const Counted& item : pool) {
            Q_UNUSED(item);
            ++walked;
        }
        QCOMPARE(walked, 0);
        // The next intake's items stand where the last one's stood.
        for (int i = 0; i < 650; ++i)
            pool.emplace_back(-i);
        QCOMPARE(&pool[0], first);
        QCOMPARE(&pool[600], late);
        QCOMPARE(pool.size(), size_t(650));
        QCOMPARE(pool[649].value, -649);
        QCOMPARE(liveItems, 650);
    }
    // The pool ends what it still holds when it goes.
    QCOMPARE(liveItems, 0);
}

QTEST_APPLESS_MAIN(tst_TriangulateItemPool)
#include "tst_TriangulateItemPool.moc"
