/*
 * Runs TrisBoolOpTreeWalk over a leaf table and compares what it meets with
 * QuadTreeIntBase::search() on a tree holding the same rectangles. The order of the items counts
 * as well as their set. A second test checks what is left out by mask, by height and by the
 * table's build callback.
 */
#include <QTest>

#include <vector>

#include "geometry/QuadTreeIntBase.h"
#include "geometry/TrisBoolOpLeafTable.h"
#include "geometry/TrisBoolOpTreeWalk.h"

namespace {

// Carries the item's number through the tree, whose search hands back base pointers. The cast back
// to this type holds because the tree is given no other kind of item.
struct IndexedItem : QuadTreeIntDataBase
{
    explicit IndexedItem(int index) : index(index) {}
    int index;
};

struct Rect
{
    int xmin, xmax, ymin, ymax;
};

} // namespace

class TestTrisBoolOpTreeWalk : public QObject
{
    Q_OBJECT
private slots:
    void walkMeetsItemsInSearchOrder_data();
    void walkMeetsItemsInSearchOrder();
    void walkDropsOtherMeshesAndHeights();
};

void TestTrisBoolOpTreeWalk::walkMeetsItemsInSearchOrder_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("depth");
    QTest::newRow("wide") << 1000 << 5;
    QTest::newRow("as deep as wide") << 40 << 6;
    // Leaves of one unit, several of them with the same rectangle.
    QTest::newRow("narrower than the leaves") << 5 << 5;
    QTest::newRow("one leaf") << 100 << 1;
}

// The walk marks nothing: it must take each item once, where search() first
// meets it, also where leaves repeat one rectangle.
void TestTrisBoolOpTreeWalk::walkMeetsItemsInSearchOrder()
{
    QFETCH(int, size);
    QFETCH(int, depth);
    const int lo = -size / 3, hi = lo + size;
    // The two trees share bounds and depth, so their leaves match. One holds the items for
    // search(); the other stays empty and gives the table and the walk their leaf layout.
    QuadTreeIntBase tree(lo, hi, lo, hi, qint16(depth));
    QuadTreeIntBase grid(lo, hi, lo, hi, qint16(depth));
    std::vector<Rect> rects;
    for (int k = 0; k < 400; ++k) {
        // Multiplying before dividing keeps some extents above zero in small trees: for size 5 and
        // k = 2 the width is 10 / 9 = 1. For size 1000 and k = 10, x runs from 37 to 370 and y
        // stays at 277.
        const int x = lo + (k * 37) % size, y = lo + (k * 61) % size;
        const int w = (k % 7) * size / 9, h = (k % 5) * size / 7;
        // Some items reach past the bounds.
        rects.push_back({x, x + w, y, y + h});
        // Every item starts inside the bounds: the tree deletes it.
        tree.insert(new IndexedItem(k), x, x + w, y, y + h);
    }
    TrisBoolOpLeafTable table;
    table.build(grid, rects.size(), [&rects](size_t k, TrisBoolOpLeafTable::Entry& entry, int* range) {
        entry.index = int32_t(k);
        entry.mask = 1;
        range[0] = rects[k].xmin;
        range[1] = rects[k].xmax;
        range[2] = rects[k].ymin;
        range[3] = rects[k].ymax;
        return true;
    });
    TrisBoolOpTreeWalk walk;
    // Steps of seven make k % 7 zero, so each query has no width: for size 1000, q = 7 asks for x
    // = -74 and y from 94 to 379. The item the query is taken from lies in it, so an empty result
    // would be wrong.
    for (size_t q = 0; q < rects.size(); q += 7) {
        const Rect& r = rects[q];
        tree.search(r.xmin, r.xmax, r.ymin, r.ymax);
        std::vector<int> expected;
        for (QuadTreeIntDataBase* item : tree.searchResult())
            expected.push_back(static_cast<IndexedItem*>(item)->index);
        const int range[4] = {r.xmin, r.xmax, r.ymin, r.ymax};
        std::vector<int> walked;
        walk.forEach(grid, table, range, 1, 0, 0, [&walked](int index) { walked.push_back(index); });
        QVERIFY(!expected.empty());
        QCOMPARE(walked, expected);
    }
}

void TestTrisBoolOpTreeWalk::walkDropsOtherMeshesAndHeights()
{
    // The query uses mask 1 and heights 0 to 10. Item 1 has another mask and item 2 starts at 11,
    // just above. Item 3 ends at 0 and still counts, as touching heights meet. Item 4 would fit,
    // but the callback returns false for it.
    QuadTreeIntBase grid(0, 100, 0, 100, 4);
    // index, zmin, zmax, mask: all in the same square.
    const TrisBoolOpLeafTable::Entry entries[] = {
        {0, 0, 10, 1, 0}, {1, 0, 10, 2, 0}, {2, 11, 20, 1, 0}, {3, -5, 0, 1, 0}, {4, 5, 5, 1, 0}};
    TrisBoolOpLeafTable table;
    table.build(grid, 5, [&entries](size_t k, TrisBoolOpLeafTable::Entry& entry, int* range) {
        entry = entries[k];
        range[0] = range[2] = 20;
        range[1] = range[3] = 60;
        return k != 4;
    });
    const int range[4] = {0, 100, 0, 100};
    std::vector<int> walked;
    TrisBoolOpTreeWalk().forEach(grid, table, range, 1, 0, 10, [&walked](int index) { walked.push_back(index); });
    QCOMPARE(walked, (std::vector<int>{0, 3}));
}

QTEST_APPLESS_MAIN(TestTrisBoolOpTreeWalk)
#include "tst_TrisBoolOpTreeWalk.moc"
