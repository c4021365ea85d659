/*
 * Checks the float and the integer quad tree: how nodes are counted and split, which leaves a
 * rectangle reaches, what a search returns and in which order, and who deletes the items. Items go
 * in as raw pointers; the tree's destructor deletes those it still holds, while clear() lets them
 * go. The items count their destructions in an int of the test, which is declared before the tree
 * wherever the tree is to delete them. The later integer tests compare the tree with a plain walk
 * over its leaf rectangles.
 */
#include <QTest>

#include <QVector2D>

#include <algorithm>
#include <memory>
#include <vector>

#include "core/Box2f.h"
#include "geometry/QuadTreeBase.h"
#include "geometry/QuadTreeIntBase.h"

namespace {

// Reports its own destruction through a pointer, as the tree deletes it by its base type and the
// test cannot look at it afterwards. The counter has to outlive the item.
struct DeletionCountedItem : QuadTreeDataBase
{
    explicit DeletionCountedItem(int* deletions, int value = 0) : deletions(deletions), value(value) {}
    ~DeletionCountedItem() override { ++*deletions; }
    int* deletions;
    int value;
};

struct IntItem : QuadTreeIntDataBase
{
    explicit IntItem(int* deletions) : deletions(deletions) {}
    ~IntItem() override { ++*deletions; }
    int* deletions;
};

// Stops at the first item whose value matches, keeping it as the answer.
class MatchTree : public QuadTreeBase
{
public:
    using QuadTreeBase::QuadTreeBase;
    int wanted = 0;
    QuadTreeDataBase* answer = nullptr;

protected:
    void itemTest(QuadTreeDataBase* item) override
    {
        // The cast holds because only DeletionCountedItem objects are put into this tree.
        if (static_cast<DeletionCountedItem*>(item)->value != wanted)
            return;
        answer = item;
        stop = true;
    }
};

Box2f box(float x0, float y0, float x1, float y1)
{
    // The arguments are two corners, but fromExtents takes both x values first and then both y
    // values.
    return Box2f::fromExtents(x0, x1, y0, y1);
}

} // namespace

class TestQuadTree : public QObject
{
    Q_OBJECT
private slots:
    void nodeCounts_data();
    void nodeCounts();
    void singleLeafTreeReturnsEveryItemOnce();
    void itemOnSplitLineFoundFromBothSides();
    void repeatedSearchGivesSameItems();
    void outsideRectangleStoresNothing();
    void stoppingItemTestEndsResult();
    void destructorDeletesEachItemOnce();
    void clearedTreeDeletesNothing();
    void intSplitRoundsTowardMinusInfinity();
    void intOneWideRangeStaysOneWide();
    void intSearchFindsTouchingItems();
    void intLeavesMeetingListSearchOrder();
    void intLeafNumbersAreTheLeavesMeeting_data();
    void intLeafNumbersAreTheLeavesMeeting();
    void intSearchKeepsTheWalkOrder_data();
    void intSearchKeepsTheWalkOrder();
};

void TestQuadTree::nodeCounts_data()
{
    QTest::addColumn<int>("depth");
    QTest::addColumn<int>("nodes");
    // A full tree has (4^depth - 1) / 3 nodes: depth 5 gives 1 + 4 + 16 + 64 + 256 = 341.
    QTest::newRow("1") << 1 << 1;
    QTest::newRow("5") << 5 << 341;
    QTest::newRow("7") << 7 << 5461;
    QTest::newRow("8") << 8 << 21845;
    QTest::newRow("below one is one") << 0 << 1;
}

void TestQuadTree::nodeCounts()
{
    QFETCH(int, depth);
    QFETCH(int, nodes);
    QuadTreeBase tree(box(0, 0, 100, 100), qint16(depth));
    QCOMPARE(int(tree.nodeCount()), nodes);
    QuadTreeIntBase intTree(0, 100, 0, 100, qint16(depth));
    QCOMPARE(int(intTree.nodeCount()), nodes);
}

void TestQuadTree::singleLeafTreeReturnsEveryItemOnce()
{
    int deletions = 0;
    QuadTreeBase tree(box(0, 0, 10, 10), 1);
    auto* a = new DeletionCountedItem(&deletions);
    auto* b = new DeletionCountedItem(&deletions);
    tree.insert(a, box(1, 1, 2, 2));
    tree.insert(b, box(8, 8, 9, 9));
    // The query touches neither rectangle. Both items come back because a search goes by leaves,
    // not by the items' own rectangles, and this tree has a single leaf.
    tree.search(box(5, 5, 5, 5));
    QCOMPARE(tree.searchResult().size(), size_t(2));
}

void TestQuadTree::itemOnSplitLineFoundFromBothSides()
{
    int deletions = 0;
    QuadTreeBase tree(box(0, 0, 16, 16), 3);
    auto* item = new DeletionCountedItem(&deletions);
    // x = 8 is the first split of 0 to 16, so the item belongs to leaves on both sides, and the
    // search over everything must still list it once.
    tree.insert(item, box(8, 3, 8, 3));
    tree.search(box(7, 2, 7.5f, 4));
    QCOMPARE(tree.searchResult().size(), size_t(1));
    tree.search(box(8.5f, 2, 9, 4));
    QCOMPARE(tree.searchResult().size(), size_t(1));
    tree.search(box(0, 0, 16, 16));
    QCOMPARE(tree.searchResult().size(), size_t(1));
}

void TestQuadTree::repeatedSearchGivesSameItems()
{
    int deletions = 0;
    QuadTreeBase tree(box(0, 0, 100, 100), 5);
    for (int i = 0; i < 10; ++i)
        tree.insert(new DeletionCountedItem(&deletions, i), box(i * 10.0f, 0, i * 10.0f + 15, 50));
    tree.search(box(20, 10, 60, 20));
    const std::vector<QuadTreeDataBase*> first = tree.searchResult();
    tree.search(box(20, 10, 60, 20));
    QCOMPARE(tree.searchResult(), first);
    // Items 1 to 6: item 0 ends at x = 15 and item 7 starts at 70, outside even the leaves that
    // the query meets, which run from 18.75 to 62.5.
    QCOMPARE(first.size(), size_t(6));
}

void TestQuadTree::outsideRectangleStoresNothing()
{
    int deletions = 0;
    {
        QuadTreeBase tree(box(0, 0, 10, 10), 4);
        // An item on the stack must never be owned by the tree, whose destructor would delete it.
        // The insert leaves it out because its rectangle misses the bounds.
        DeletionCountedItem outside(&deletions);
        tree.insert(&outside, box(20, 20, 30, 30));
        tree.search(box(-100, -100, 100, 100));
        QVERIFY(tree.searchResult().empty());
        tree.search(Box2f::fromPoints({}));
        QVERIFY(tree.searchResult().empty());
    }
    QCOMPARE(deletions, 1); // only the stack item's own destructor
}

void TestQuadTree::stoppingItemTestEndsResult()
{
    int deletions = 0;
    MatchTree tree(box(0, 0, 100, 100), 4);
    for (int i = 0; i < 5; ++i)
        tree.insert(new DeletionCountedItem(&deletions, i), box(10, 10, 20, 20));
    tree.wanted = 2;
    tree.search(box(15, 15, 15, 15));
    QVERIFY(tree.stop);
    // Values 0, 1 and 2 in the order of insertion, the stopping item included.
    QCOMPARE(tree.searchResult().size(), size_t(3));
    QCOMPARE(tree.searchResult().back(), tree.answer);
    tree.wanted = 99;
    // The new search has to clear stop by itself, or it would end early again.
    tree.search(box(15, 15, 15, 15));
    QVERIFY(!tree.stop);
    QCOMPARE(tree.searchResult().size(), size_t(5));
}

void TestQuadTree::destructorDeletesEachItemOnce()
{
    int deletions = 0;
    {
        QuadTreeBase tree(box(0, 0, 100, 100), 5); // 16 x 16 leaves
        // Leaves are 6.25 wide, so 0 to 60 spans 10 columns and 10 rows: the item lies in 100
        // leaves and must still be deleted once.
        tree.insert(new DeletionCountedItem(&deletions), box(0, 0, 60, 60));
        tree.insert(new DeletionCountedItem(&deletions), box(99, 99, 100, 100));
    }
    QCOMPARE(deletions, 2);
    deletions = 0;
    {
        QuadTreeIntBase tree(0, 1023, 0, 1023, 5);
        tree.insert(new IntItem(&deletions), 0, 700, 0, 700);
    }
    QCOMPARE(deletions, 1);
}

void TestQuadTree::clearedTreeDeletesNothing()
{
    int deletions = 0;
    auto* item = new DeletionCountedItem(&deletions);
    {
        QuadTreeBase tree(box(0, 0, 100, 100), 5);
        tree.insert(item, box(0, 0, 60, 60));
        tree.search(box(0, 0, 1, 1));
        tree.clear();
        tree.search(box(0, 0, 100, 100));
        QVERIFY(tree.searchResult().empty());
        // A cleared item can be indexed again and is found again.
        tree.insert(item, box(0, 0, 1, 1));
        tree.search(box(0, 0, 1, 1));
        QCOMPARE(tree.searchResult().size(), size_t(1));
        // Without this the tree would delete the item on leaving the scope, and the delete below
        // would be a second one.
        tree.clear();
    }
    QCOMPARE(deletions, 0);
    delete item;
}

void TestQuadTree::intSplitRoundsTowardMinusInfinity()
{
    // The middle of -3 and 0 is -1.5, rounded down to -2, which gives the halves -3 to -2 and -1
    // to 0. Rounding toward zero would give -3 to -1 and 0 to 0.
    QuadTreeIntBase tree(-3, 0, -3, 0, 2);
    // Child 1 is low x, high y; child 4 is high x, low y.
    QCOMPARE(tree.nodeRect(1).xmin, -3);
    QCOMPARE(tree.nodeRect(1).xmax, -2);
    QCOMPARE(tree.nodeRect(1).ymin, -1);
    QCOMPARE(tree.nodeRect(1).ymax, 0);
    QCOMPARE(tree.nodeRect(4).xmin, -1);
    QCOMPARE(tree.nodeRect(4).xmax, 0);
    QCOMPARE(tree.nodeRect(4).ymin, -3);
    QCOMPARE(tree.nodeRect(4).ymax, -2);
}

void TestQuadTree::intOneWideRangeStaysOneWide()
{
    QuadTreeIntBase tree(5, 5, 0, 100, 4);
    // A range of one value cannot be halved: a plain split would make 5 to 5 and 6 to 5, the
    // second turned inside out. Every node keeps 5 to 5 instead.
    for (size_t k = 0; k < tree.nodeCount(); ++k) {
        QCOMPARE(tree.nodeRect(k).xmin, 5);
        QCOMPARE(tree.nodeRect(k).xmax, 5);
    }
}

void TestQuadTree::intSearchFindsTouchingItems()
{
    int deletions = 0;
    QuadTreeIntBase tree(0, 100, 0, 100, 7);
    auto* a = new IntItem(&deletions);
    auto* b = new IntItem(&deletions);
    tree.insert(a, 10, 20, 10, 20);
    tree.insert(b, 50, 50, 50, 50);
    tree.search(20, 30, 20, 30);
    QCOMPARE(tree.searchResult().size(), size_t(1));
    QCOMPARE(tree.searchResult()[0], a);
    QCOMPARE(tree.queryRect().xmax, 30);
    tree.search(0, 100, 0, 100);
    QCOMPARE(tree.searchResult().size(), size_t(2));
}

// Threads walk the leaves themselves: the first sight of each item, leaf by
// leaf, must give the items of search() in the same order.
void TestQuadTree::intLeavesMeetingListSearchOrder()
{
    int deletions = 0;
    QuadTreeIntBase tree(-500, 500, -300, 700, 4);
    std::vector<IntItem*> items;
    for (int k = 0; k < 300; ++k) {
        auto* item = new IntItem(&deletions);
        // The factors share no divisor with 1000, so no two of the 300 items begin at the same x
        // or the same y. With sizes up to 240, some reach past the bounds.
        const int x = (k * 37) % 1000 - 500, y = (k * 61) % 1000 - 300;
        tree.insert(item, x, x + (k % 7) * 40, y, y + (k % 5) * 60);
        items.push_back(item);
    }
    const int queries[][4] = {{-500, 500, -300, 700}, {-10, 10, 190, 210}, {0, 0, 200, 200},
                              {-400, 100, -300, -100}, {250, 260, 400, 699}};
    for (const auto& q : queries) {
        tree.search(q[0], q[1], q[2], q[3]);
        const std::vector<QuadTreeIntDataBase*> expected = tree.searchResult();
        std::vector<const QuadTreeIntBase::Bucket*> leaves;
        tree.leavesMeeting(q[0], q[1], q[2], q[3], leaves);
        std::vector<QuadTreeIntDataBase*> walked;
        for (const QuadTreeIntBase::Bucket* leaf : leaves)
            for (QuadTreeIntDataBase* item : *leaf)
                if (std::find(walked.begin(), walked.end(), item) == walked.end())
                    walked.push_back(item);
        QVERIFY(!expected.empty());
        QCOMPARE(walked, expected);
    }
}

void TestQuadTree::intLeafNumbersAreTheLeavesMeeting_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("depth");
    QTest::newRow("wide") << 10000 << 7;
    QTest::newRow("odd width") << 997 << 5;
    // Leaves of one unit, several of them with the same rectangle.
    QTest::newRow("narrower than the leaves") << 5 << 5;
    QTest::newRow("one leaf") << 100 << 1;
}

// The leaves are found from column and row ranges, not by walking the tree:
// they must be the leaves whose rectangle meets the query, in walk order,
// also for queries past the bounds, of zero width or turned inside out.
void TestQuadTree::intLeafNumbersAreTheLeavesMeeting()
{
    QFETCH(int, size);
    QFETCH(int, depth);
    const int lo = -size / 3, hi = lo + size;
    QuadTreeIntBase tree(lo, hi - size / 7, lo, hi, qint16(depth));
    // The leaves are the last level of the node array: at depth 5, 341 nodes less 256 leaves put
    // the first one at 85.
    const size_t firstLeaf = tree.nodeCount() - tree.leafCount();
    for (int k = 0; k < 500; ++k) {
        const int x = lo - size / 10 + (k * 37) % (size + size / 5), y = lo - size / 10 + (k * 61) % (size + size / 5);
        // Negative sizes turn the query inside out: for size 10000, w runs from -1818 to 5454.
        const int w = (k % 9 - 2) * size / 11, h = (k % 7 - 1) * size / 13;
        std::vector<uint32_t> expected;
        for (uint32_t leaf = 0; leaf < tree.leafCount(); ++leaf) {
            const QuadTreeIntRect& r = tree.nodeRect(firstLeaf + leaf);
            // Closed ranges meet unless one ends before the other begins. By the same test a query
            // from 10 to 5 meets a leaf from 0 to 20, which holds both ends, but not one from 6 to
            // 9.
            if (!(r.xmin > x + w || x > r.xmax || r.ymin > y + h || y > r.ymax))
                expected.push_back(leaf);
        }
        std::vector<uint32_t> found;
        tree.leafNumbersMeeting(x, x + w, y, y + h, found);
        QCOMPARE(found, expected);
    }
}

void TestQuadTree::intSearchKeepsTheWalkOrder_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("depth");
    QTest::newRow("deep") << 4000 << 7;
    QTest::newRow("leaves of one unit") << 6 << 5;
    QTest::newRow("one leaf") << 50 << 1;
}

// Insert and search find their leaves from the column and row ranges: the
// result must be what walking the leaves in order gives, each leaf's items
// in the order they went in and each item at its first sight, also for
// items stored twice, rectangles past the bounds and a test that stops;
// findFirst must pick what that order lists first.
void TestQuadTree::intSearchKeepsTheWalkOrder()
{
    QFETCH(int, size);
    QFETCH(int, depth);
    const int lo = -size / 4, hi = lo + size;
    class StopAt : public QuadTreeIntBase
    {
    public:
        using QuadTreeIntBase::QuadTreeIntBase;
        QuadTreeIntDataBase* last = nullptr;

    protected:
        // Set anew for each item. While last is null no item matches and the search runs to its
        // end.
        void itemTest(QuadTreeIntDataBase* item) override { stop = item == last; }
    };
    // A tree moved to new bounds after a fill, as the path intake reuses its
    // trees: what the first fill left must be gone.
    StopAt tree(0, 3 * size, -size, 0, qint16(depth));
    int deletions = 0;
    // On the stack, so reset() has to drop it without deleting it.
    IntItem left(&deletions);
    tree.insert(&left, 0, 3 * size, -size, 0);
    tree.reset(lo, hi, lo - size / 9, hi);
    QCOMPARE(tree.nodeRect(0).ymin, lo - size / 9);
    const size_t firstLeaf = tree.nodeCount() - tree.leafCount();
    const auto meets = [](const QuadTreeIntRect& r, const QuadTreeIntRect& q) {
        return !(r.xmin > q.xmax || q.xmin > r.xmax || r.ymin > q.ymax || q.ymin > r.ymax);
    };
    std::vector<std::unique_ptr<IntItem>> items;
    std::vector<std::pair<QuadTreeIntDataBase*, QuadTreeIntRect>> stored;
    for (int k = 0; k < 400; ++k) {
        items.push_back(std::make_unique<IntItem>(&deletions));
        const int x = lo - size / 8 + (k * 53) % (size + size / 4), y = lo - size / 8 + (k * 29) % (size + size / 4);
        // Starts run from an eighth of size below lo to about as far past hi, so whole rectangles
        // can miss the bounds. Some widths and heights are zero.
        const QuadTreeIntRect r{x, x + (k % 5) * size / 17, y, y + (k % 3) * size / 23};
        for (int twice = 0; twice < (k % 11 == 0 ? 2 : 1); ++twice) {
            tree.insert(items.back().get(), r.xmin, r.xmax, r.ymin, r.ymax);
            stored.emplace_back(items.back().get(), r);
        }
    }
    for (int k = 0; k < 200; ++k) {
        const int x = lo - size / 8 + (k * 41) % (size + size / 4), y = lo - size / 8 + (k * 67) % (size + size / 4);
        const QuadTreeIntRect q{x, x + (k % 7 - 1) * size / 9, y, y + (k % 4) * size / 7};
        std::vector<QuadTreeIntDataBase*> expected;
        for (uint32_t leaf = 0; leaf < tree.leafCount(); ++leaf) {
            const QuadTreeIntRect& r = tree.nodeRect(firstLeaf + leaf);
            if (!meets(r, q))
                continue;
            // An item is stored in the leaves its rectangle meets, so the query is compared with
            // the leaf alone and an item can be found without touching the query.
            for (const auto& [item, box] : stored)
                if (meets(r, box) && std::find(expected.begin(), expected.end(), item) == expected.end())
                    expected.push_back(item);
        }
        // The first item of every fourth one, in the order found, is the one
        // the walk that collects nothing picks.
        const auto picked = [&](QuadTreeIntDataBase* item) {
            const auto at = std::find_if(items.begin(), items.end(), [&](const auto& p) { return p.get() == item; });
            return (at - items.begin()) % 4 == 1;
        };
        const auto firstPicked = std::find_if(expected.begin(), expected.end(), picked);
        QCOMPARE(tree.findFirst(q.xmin, q.xmax, q.ymin, q.ymax, picked),
                 firstPicked == expected.end() ? nullptr : *firstPicked);
        // Every third search stops at the middle item of its result.
        tree.last = k % 3 == 0 && !expected.empty() ? expected[expected.size() / 2] : nullptr;
        // The stopping item is part of the result: of nine items, index 4 stops the search and
        // five stay.
        if (tree.last)
            expected.resize(expected.size() / 2 + 1);
        tree.search(q.xmin, q.xmax, q.ymin, q.ymax);
        QCOMPARE(tree.searchResult(), expected);
    }
    // The unique_ptrs own the items, so the tree has to let go of them before its destructor runs,
    // or they would be deleted twice.
    tree.clear();
}

QTEST_APPLESS_MAIN(TestQuadTree)
#include "tst_QuadTree.moc"
