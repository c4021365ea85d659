/*
 * Checks the geometry of PictureItem: bounds, mirroring, scaling, grab points, and the editing of
 * path nodes. Small builders make items by value with whole-number coordinates, so most results
 * can be compared exactly and worked out by hand. In the data-driven tests an item travels through
 * the QTest table as a shared pointer, is fetched by the test and changed in place; the others
 * build their item locally. The path tests rely on one layout: node 0 is the figure start and node
 * i is the segment that ends at corner i.
 */
#include <QTest>

#include <memory>

#include "io/PictureItem.h"

namespace {

// A closed one-figure path: figure start at a, then straight a-b, b-c, c-a.
PictureItem closedTriangle(const QPointF& a, const QPointF& b, const QPointF& c, int kind = PictureItem::polygon)
{
    // Four nodes result: index 0 only starts the figure, 1 ends at b, 2 ends at c, and 3 ends at a
    // again. The tests below address corners by these indices, so the order matters.
    PictureItem item(kind);
    item.nodes = {PathNode::figureStart(a), PathNode::straight(a, b), PathNode::straight(b, c),
                  PathNode::straight(c, a)};
    return item;
}

PictureItem box(int kind, const QPointF& p1, const QPointF& p2)
{
    // The corners are stored as given, not sorted, so a caller can build a box drawn from bottom
    // right to top left.
    PictureItem item(kind);
    item.p1 = p1;
    item.p2 = p2;
    return item;
}

PictureItem polylineThrough(const QVector<QPointF>& points)
{
    PictureItem item(PictureItem::polyline);
    // Needs at least one point, since first() on an empty vector is not allowed. With n points the
    // path has n nodes, and node i ends at point i; unlike the triangle, nothing leads back to the
    // start.
    item.nodes.append(PathNode::figureStart(points.first()));
    for (int i = 1; i < points.size(); ++i)
        item.nodes.append(PathNode::straight(points.at(i - 1), points.at(i)));
    return item;
}

QVector<QPointF> allPoints(const PictureItem& item)
{
    // Collects the handles c1 and c2 as well as the end points, so a transform that forgot a
    // handle would show up in a comparison. A triangle gives 2 + 4 * 4 = 18 points.
    QVector<QPointF> points{item.p1, item.p2};
    for (const PathNode& node : item.nodes)
        points << node.start << node.c1 << node.c2 << node.end;
    return points;
}

} // namespace

using SharedItem = std::shared_ptr<PictureItem>;
// QTest columns need a registered metatype, and the macro must stand at global scope. That is why
// the unnamed namespace is closed before it and opened again after it.
Q_DECLARE_METATYPE(SharedItem)

namespace {

SharedItem shared(const PictureItem& item)
{
    // Copies the item to the heap, so a data function may go on using its local one. Copies of the
    // pointer in the test table still refer to that one heap item, which the test then changes.
    return std::make_shared<PictureItem>(item);
}

} // namespace

class TestPictureItem : public QObject
{
    Q_OBJECT
private slots:
    void boundsCoverTheItemsPoints_data();
    void boundsCoverTheItemsPoints();
    void mirroringTwiceRestoresEveryPoint_data();
    void mirroringTwiceRestoresEveryPoint();
    void pictureScalesAndMirrors();
    void controlPointsByKind_data();
    void controlPointsByKind();
    void movingTheClosingPointMovesTheFigureStart();
    void movingBoxCorners_data();
    void movingBoxCorners();
    void handleIsMirroredIntoTheNextSegment();
    void insertedNodeSplitsTheSegment();
    void removingNodes();
    void erasingNodesInARectangle();
    void cloneOwnsItsPoints();
};

void TestPictureItem::boundsCoverTheItemsPoints_data()
{
    QTest::addColumn<SharedItem>("shared");
    QTest::addColumn<QRectF>("bounds");
    // The expected bounds of a line: left and top at 1000000, width and height -2000000. Code
    // reading the bounds of an item must therefore be ready for a rectangle that is inside out.
    const QRectF inverted(QPointF(1000000, 1000000), QPointF(-1000000, -1000000));
    QTest::newRow("rectangle") << shared(box(PictureItem::rectangle, {10, 20}, {110, 70})) << QRectF(10, 20, 100, 50);
    // The corners arrive in reverse order, yet the bounds must come out with positive width and
    // height, 110 - 10 = 100 and 70 - 20 = 50.
    QTest::newRow("ellipse drawn backwards") << shared(box(PictureItem::ellipse, {110, 70}, {10, 20})) << QRectF(10, 20, 100, 50);
    QTest::newRow("line has none") << shared(box(PictureItem::line, {10, 20}, {110, 70})) << inverted;
    PictureItem picture(PictureItem::image);
    picture.p1 = QPointF(5, 6);
    // Only the size of the image counts here, so its pixels are left unset. The bounds run from p1
    // over 20 x 10 pixels; p2 plays no part.
    picture.picture = QImage(20, 10, QImage::Format_ARGB32);
    QTest::newRow("picture") << shared(picture) << QRectF(5, 6, 20, 10);
    // Control points far outside the figure do not count.
    PictureItem curve = closedTriangle({0, 0}, {10, 0}, {10, 10}, PictureItem::bezier);
    curve.nodes[2].c1 = QPointF(50, -40);
    QTest::newRow("curve") << shared(curve) << QRectF(0, 0, 10, 10);
    // x runs from -2 to 7 and y from 1 to 9, which gives the width 9 and the height 8.
    QTest::newRow("polyline") << shared(polylineThrough({{3, 4}, {-2, 9}, {7, 1}})) << QRectF(-2, 1, 9, 8);
}

void TestPictureItem::boundsCoverTheItemsPoints()
{
    QFETCH(SharedItem, shared);
    PictureItem& item = *shared;
    QFETCH(QRectF, bounds);
    // The builders write points straight into the item, so the bounds have to be recomputed before
    // they are read.
    item.updateBounds();
    QCOMPARE(item.bounds, bounds);
}

void TestPictureItem::mirroringTwiceRestoresEveryPoint_data()
{
    QTest::addColumn<SharedItem>("shared");
    QTest::newRow("path") << shared(closedTriangle({1, 2}, {30, 5}, {12, 40}, PictureItem::bezier));
    QTest::newRow("polyline") << shared(polylineThrough({{3, 4}, {-2, 9}, {7, 1}}));
    QTest::newRow("rectangle") << shared(box(PictureItem::rectangle, {10, 20}, {110, 70}));
    QTest::newRow("ellipse") << shared(box(PictureItem::ellipse, {-5, 20}, {15, 33}));
}

void TestPictureItem::mirroringTwiceRestoresEveryPoint()
{
    QFETCH(SharedItem, shared);
    PictureItem& item = *shared;
    const QVector<QPointF> before = allPoints(item);
    // The factor -1 about x = 17 sends x to 34 - x, so the path's first corner moves from x = 1 to
    // 33 and the second call brings it back.
    item.transform(-1, 1, 17, 23, 0, 0);
    // Without this check a transform that did nothing at all would pass the round trips.
    QVERIFY(allPoints(item) != before);
    item.transform(-1, 1, 17, 23, 0, 0);
    QCOMPARE(allPoints(item), before);
    item.transform(1, -1, 17, 23, 0, 0);
    item.transform(1, -1, 17, 23, 0, 0);
    QCOMPARE(allPoints(item), before);
}

void TestPictureItem::pictureScalesAndMirrors()
{
    PictureItem item(PictureItem::image);
    item.p1 = QPointF(10, 10);
    item.picture = QImage(20, 10, QImage::Format_ARGB32);
    item.picture.fill(Qt::white);
    item.picture.setPixelColor(0, 0, Qt::black);
    item.transform(2, 1, 10, 10, 5, 0);
    // A factor of 2 in x alone doubles both sides: a picture keeps its proportions.
    QCOMPARE(item.picture.size(), QSize(40, 20));
    // The corner lies on the fixed point (10, 10), so scaling leaves it there and only the shift
    // by 5 moves it to x = 15.
    QCOMPARE(item.bounds, QRectF(15, 10, 40, 20));
    // Mirrored about its centre the picture stays in place, its black corner moves right.
    item.transform(-1, 1, 35, 20, 0, 0);
    // The centre used is (15 + 40 / 2, 10 + 20 / 2) = (35, 20).
    QCOMPARE(item.bounds, QRectF(15, 10, 40, 20));
    QCOMPARE(item.picture.pixelColor(39, 0), QColor(Qt::black));
    QCOMPARE(item.picture.pixelColor(0, 0), QColor(Qt::white));
}

void TestPictureItem::controlPointsByKind_data()
{
    QTest::addColumn<SharedItem>("shared");
    QTest::addColumn<QVector<QPointF>>("points");
    QTest::addColumn<QVector<int>>("indices");
    // A grab's index is the node's index, not its place in the list of grabs. Node 0 is left out,
    // as the closing segment already ends on the same point; the list therefore starts at 1.
    QTest::newRow("path skips figure starts")
        << shared(closedTriangle({0, 0}, {10, 0}, {10, 10})) << QVector<QPointF>{{10, 0}, {10, 10}, {0, 0}}
        << QVector<int>{1, 2, 3};
    // An open polyline has no closing segment to stand for its first point, so here node 0 does
    // get a grab.
    QTest::newRow("polyline") << shared(polylineThrough({{3, 4}, {-2, 9}})) << QVector<QPointF>{{3, 4}, {-2, 9}}
                              << QVector<int>{0, 1};
    // The box order is p1, p2, then (p2.x, p1.y) and (p1.x, p2.y). The corner moves tested further
    // down use the same numbering.
    QTest::newRow("ellipse corners") << shared(box(PictureItem::ellipse, {1, 2}, {5, 8}))
                                     << QVector<QPointF>{{1, 2}, {5, 8}, {5, 2}, {1, 8}} << QVector<int>{0, 1, 2, 3};
    QTest::newRow("line") << shared(box(PictureItem::line, {1, 2}, {5, 8})) << QVector<QPointF>{} << QVector<int>{};
}

void TestPictureItem::controlPointsByKind()
{
    QFETCH(SharedItem, shared);
    PictureItem& item = *shared;
    QFETCH(QVector<QPointF>, points);
    QFETCH(QVector<int>, indices);
    QList<ControlPoint> grabs;
    item.appendControlPoints(grabs);
    QCOMPARE(grabs.size(), points.size());
    for (int i = 0; i < grabs.size(); ++i) {
        QCOMPARE(grabs.at(i).point, points.at(i));
        QCOMPARE(grabs.at(i).index, indices.at(i));
        // The grab must point at this very item, as an equal copy would not receive the edits.
        QCOMPARE(grabs.at(i).item, &item);
    }
}

void TestPictureItem::movingTheClosingPointMovesTheFigureStart()
{
    PictureItem item = closedTriangle({0, 0}, {10, 0}, {10, 10});
    // The second argument is a distance, not a target. The closing point is stored three times: as
    // the end of node 3 and as the start of nodes 0 and 1. All must move together or the figure
    // breaks open.
    item.moveControlPoint(3, QPointF(-1, -2));
    QCOMPARE(item.nodes.at(3).end, QPointF(-1, -2));
    QCOMPARE(item.nodes.at(0).start, QPointF(-1, -2));
    QCOMPARE(item.nodes.at(1).start, QPointF(-1, -2));
    // The middle point drags the following segment's start along, not its control point.
    item.moveControlPoint(1, QPointF(0, 5));
    QCOMPARE(item.nodes.at(2).start, QPointF(10, 5));
    QCOMPARE(item.nodes.at(2).c1, QPointF(10, 0));

    PictureItem line = polylineThrough({{0, 0}, {4, 0}, {8, 0}});
    line.moveControlPoint(1, QPointF(0, 3));
    QCOMPARE(line.nodes.at(1).end, QPointF(4, 3));
    QCOMPARE(line.nodes.at(2).start, QPointF(4, 3));
}

void TestPictureItem::movingBoxCorners_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QPointF>("p1");
    QTest::addColumn<QPointF>("p2");
    QTest::newRow("first corner") << 0 << QPointF(11, 22) << QPointF(110, 70);
    QTest::newRow("opposite corner") << 1 << QPointF(10, 20) << QPointF(111, 72);
    // Corner 2 takes x from p2 and y from p1, so a move by (1, 2) changes p2.x to 111 and p1.y to
    // 22. Corner 3 is the reverse.
    QTest::newRow("top right") << 2 << QPointF(10, 22) << QPointF(111, 70);
    QTest::newRow("bottom left") << 3 << QPointF(11, 20) << QPointF(110, 72);
    QTest::newRow("no such corner") << 4 << QPointF(10, 20) << QPointF(110, 70);
}

void TestPictureItem::movingBoxCorners()
{
    QFETCH(int, index);
    QFETCH(QPointF, p1);
    QFETCH(QPointF, p2);
    PictureItem item = box(PictureItem::rectangle, {10, 20}, {110, 70});
    item.moveControlPoint(index, QPointF(1, 2));
    QCOMPARE(item.p1, p1);
    QCOMPARE(item.p2, p2);
}

void TestPictureItem::handleIsMirroredIntoTheNextSegment()
{
    PictureItem item = closedTriangle({0, 0}, {10, 0}, {10, 10}, PictureItem::bezier);
    item.setHandle(1, QPointF(8, -3));
    QCOMPARE(item.nodes.at(1).c2, QPointF(8, -3));
    // Mirrored about the corner (10, 0): 2 * 10 - 8 = 12 and 2 * 0 + 3 = 3.
    QCOMPARE(item.nodes.at(2).c1, QPointF(12, 3));
    // At the closing point the figure's first segment takes the mirrored handle.
    item.setHandle(3, QPointF(1, 1));
    QCOMPARE(item.nodes.at(1).c1, QPointF(-1, -1));
}

void TestPictureItem::insertedNodeSplitsTheSegment()
{
    PictureItem item = closedTriangle({0, 0}, {10, 0}, {10, 10});
    // Segment 1 is cut in two: node 1 keeps its start and ends at the new point, the added node
    // runs on to (10, 0), and the later nodes move up by one.
    PathNode* added = item.insertNodeAfter(1, QPointF(5, -2));
    QVERIFY(added);
    QCOMPARE(item.nodes.size(), 5);
    QCOMPARE(item.nodes.at(1).end, QPointF(5, -2));
    QCOMPARE(added->start, QPointF(5, -2));
    QCOMPARE(added->end, QPointF(10, 0));
    QCOMPARE(item.nodes.at(3).start, QPointF(10, 0));

    PictureItem single(PictureItem::polygon);
    single.nodes = {PathNode::figureStart({0, 0})};
    // A lone figure start has no segment to split, and index 9 lies past the list; both give null.
    QVERIFY(!single.insertNodeAfter(0, QPointF(1, 1)));
    QVERIFY(!item.insertNodeAfter(9, QPointF(1, 1)));
}

void TestPictureItem::removingNodes()
{
    PictureItem pair(PictureItem::polygon);
    pair.nodes = {PathNode::figureStart({0, 0}), PathNode::straight({0, 0}, {5, 5})};
    QCOMPARE(pair.removeNode(0), -1);
    QCOMPARE(pair.nodes.size(), 2);

    // Removing the closing point: the figure now starts where the first segment ended.
    PictureItem item = closedTriangle({0, 0}, {10, 0}, {10, 10});
    // The nodes left are the start at (10, 0), the segment to (10, 10), and the last one, whose
    // end is redirected to (10, 0) so the figure stays closed.
    QCOMPARE(item.removeNode(3), 1);
    QCOMPARE(item.nodes.size(), 3);
    QCOMPARE(item.nodes.at(0).start, QPointF(10, 0));
    QCOMPARE(item.nodes.at(2).end, QPointF(10, 0));

    PictureItem middle = closedTriangle({0, 0}, {10, 0}, {10, 10});
    QCOMPARE(middle.removeNode(1), 2);
    QCOMPARE(middle.nodes.at(1).end, QPointF(10, 10));
    QCOMPARE(middle.nodes.size(), 3);
}

void TestPictureItem::erasingNodesInARectangle()
{
    PictureItem all = closedTriangle({0, 0}, {10, 0}, {10, 10});
    all.eraseNodesIn(QRectF(-1, -1, 20, 20));
    QVERIFY(all.nodes.isEmpty());

    // Only the corner at (10, 0) goes; the rest is closed again.
    PictureItem some = closedTriangle({0, 0}, {10, 0}, {10, 10});
    // The rectangle spans x 9 to 11 and y -1 to 1. The bounds checked below are brought up to date
    // by the erase itself.
    some.eraseNodesIn(QRectF(9, -1, 2, 2));
    QCOMPARE(some.nodes.size(), 3);
    QCOMPARE(some.nodes.at(0).type, int(PathNode::moveTo));
    QCOMPARE(some.nodes.at(1).end, QPointF(10, 10));
    QCOMPARE(some.nodes.at(2).end, QPointF(0, 0));
    QCOMPARE(some.bounds, QRectF(0, 0, 10, 10));

    // Without the figure start the first kept segment starts the figure.
    PictureItem open = closedTriangle({0, 0}, {10, 0}, {10, 10});
    // Without the closing segment, the corner at (0, 0) exists only as the figure start, which is
    // the node erased here. The result is still closed, ending at (10, 0).
    open.nodes.removeLast();
    open.eraseNodesIn(QRectF(-1, -1, 2, 2));
    QCOMPARE(open.nodes.at(0).type, int(PathNode::moveTo));
    QCOMPARE(open.nodes.at(0).start, QPointF(10, 0));
    QCOMPARE(open.nodes.last().end, QPointF(10, 0));
}

void TestPictureItem::cloneOwnsItsPoints()
{
    PictureItem line = polylineThrough({{3, 4}, {-2, 9}, {7, 1}});
    // The caller owns the clone, hence the unique_ptr. Shifting it by (5, 5) takes (-2, 9) to (3,
    // 14) and must leave the source's nodes alone.
    std::unique_ptr<PictureItem> copy(line.clone());
    copy->transform(1, 1, 0, 0, 5, 5);
    QCOMPARE(line.nodes.at(1).end, QPointF(-2, 9));
    QCOMPARE(copy->nodes.at(1).end, QPointF(3, 14));
}

QTEST_GUILESS_MAIN(TestPictureItem)
#include "tst_PictureItem.moc"
