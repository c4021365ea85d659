/*
 * Checks how PathPointEdits changes the nodes of a PictureItem when points are listed, moved,
 * removed, inserted or erased. Most tests start from the same closed triangle, whose first node
 * only marks where the figure starts and whose last edge returns there. Because neighbouring nodes
 * each store the point they share, the tests look at both sides of a joint after an edit. The
 * closing point gets extra attention, since it is also the figure's start and the first edge's
 * start.
 */
#include <QTest>

#include "io/PictureItem.h"
#include "picture/PathPointEdits.h"

// The point edits the designer's mouse makes on one item.
class TestPathPointEdits : public QObject
{
    Q_OBJECT
private slots:
    void grabPointsByKind_data();
    void grabPointsByKind();
    void removingAPoint_data();
    void removingAPoint();
    void movingTheClosingPointMovesTheFigureStart();
    void handlesStayOppositeThroughTheJoint();
    void insertSplitsTheSegmentAtThePoint();
    void erasingEveryPointLeavesNoPath();
};

namespace {
// A closed triangle as the editor draws it: a figure start, then three edges.
PictureItem triangle()
{
    PictureItem item(PictureItem::polygon);
    const QPointF a(0, 0), b(10, 0), c(10, 10);
    // Four nodes for three edges: node 1 ends at b, node 2 at c and node 3 back at a. A point is
    // addressed by the index of the edge that ends there, so the closing point is index 3.
    item.nodes = {PathNode::figureStart(a), PathNode::straight(a, b), PathNode::straight(b, c),
                  PathNode::straight(c, a)};
    return item;
}
} // namespace

void TestPathPointEdits::grabPointsByKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("count");
    // Three and not four, because the figure start shares its position with the last edge's end
    // and gets no grab point of its own.
    QTest::newRow("polygon: every edge's end") << int(PictureItem::polygon) << 3;
    QTest::newRow("ellipse: the box corners") << int(PictureItem::ellipse) << 4;
    QTest::newRow("rectangle: the box corners") << int(PictureItem::rectangle) << 4;
    QTest::newRow("line: none") << int(PictureItem::line) << 0;
}

void TestPathPointEdits::grabPointsByKind()
{
    QFETCH(int, kind);
    QFETCH(int, count);
    PictureItem item = triangle();
    // The nodes stay in place while the kind changes, so the box kinds must take their points from
    // p1 and p2 instead.
    item.kind = kind;
    item.p1 = QPointF(1, 2);
    item.p2 = QPointF(5, 7);
    QVector<ControlPoint> points;
    PathPointEdits::appendControlPoints(item, points);
    QCOMPARE(points.size(), count);
    for (const ControlPoint& point : points)
        QCOMPARE(point.item, &item);
    if (kind == PictureItem::ellipse) {
        // These two corners mix the coordinates of p1 (1, 2) and p2 (5, 7): x of p2 with y of p1,
        // then the reverse.
        QCOMPARE(points[2].point, QPointF(5, 2));
        QCOMPARE(points[3].point, QPointF(1, 7));
    }
}

void TestPathPointEdits::removingAPoint_data()
{
    QTest::addColumn<int>("nodes");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("removed");
    // The last column is the return value: -1 when nothing is removed, otherwise the index of the
    // edge that started at the removed point, 2 for b and 1 for the closing point.
    QTest::newRow("two nodes: nothing") << 2 << 1 << -1;
    QTest::newRow("a middle point") << 4 << 1 << 2;
    // The closing point: the figure's start moves to the first edge's end.
    QTest::newRow("the closing point") << 4 << 3 << 1;
}

void TestPathPointEdits::removingAPoint()
{
    QFETCH(int, nodes);
    QFETCH(int, index);
    QFETCH(int, removed);
    PictureItem item = triangle();
    item.nodes.resize(nodes);
    const QVector<PathNode> before = item.nodes;
    QCOMPARE(PathPointEdits::removeNode(item, index), removed);
    if (removed < 0) {
        QCOMPARE(item.nodes.size(), before.size());
        return;
    }
    QCOMPARE(item.nodes.size(), before.size() - 1);
    if (index == 3) {
        QCOMPARE(item.nodes[0].start, QPointF(10, 0));
        QCOMPARE(item.nodes.last().end, QPointF(10, 0));
    } else {
        // With b gone, the edge at index 1 runs on to c.
        QCOMPARE(item.nodes[index].end, QPointF(10, 10));
    }
}

void TestPathPointEdits::movingTheClosingPointMovesTheFigureStart()
{
    PictureItem item = triangle();
    PathPointEdits::moveControlPoint(item, 3, QPointF(-2, -3));
    // The position of a is stored three times, as the end of node 3 and the start of nodes 0 and
    // 1. If one were missed, the outline would come apart there.
    QCOMPARE(item.nodes[3].end, QPointF(-2, -3));
    QCOMPARE(item.nodes[0].start, QPointF(-2, -3));
    QCOMPARE(item.nodes[1].start, QPointF(-2, -3));
    // Its handles stay where they were.
    QCOMPARE(item.nodes[3].c2, QPointF(0, 0));
}

void TestPathPointEdits::handlesStayOppositeThroughTheJoint()
{
    PictureItem item = triangle();
    PathPointEdits::setHandle(item, 1, QPointF(12, -4));
    QCOMPARE(item.nodes[1].c2, QPointF(12, -4));
    // The opposite handle is the mirror image through the joint b: 2 * (10, 0) - (12, -4) = (8,
    // 4).
    QCOMPARE(item.nodes[2].c1, QPointF(8, 4));
    // At the closing point the handle mirrors into the first edge.
    PathPointEdits::setHandle(item, 3, QPointF(-1, -1));
    // The edge after the closing point is node 1, since node 0 is only the start marker.
    QCOMPARE(item.nodes[1].c1, QPointF(1, 1));
}

void TestPathPointEdits::insertSplitsTheSegmentAtThePoint()
{
    PictureItem item = triangle();
    // Edge 2 runs from (10, 0) to (10, 10). It is cut at (10, 4), and the new node 3 takes the
    // upper part up to the old end.
    const PathNode* added = PathPointEdits::insertNodeAfter(item, 2, QPointF(10, 4));
    QVERIFY(added);
    QCOMPARE(item.nodes.size(), 5);
    QCOMPARE(item.nodes[2].end, QPointF(10, 4));
    QCOMPARE(item.nodes[3].start, QPointF(10, 4));
    QCOMPARE(item.nodes[3].end, QPointF(10, 10));
    PictureItem line(PictureItem::line);
    // A new line item cannot take a node, which the null result reports.
    QVERIFY(!PathPointEdits::insertNodeAfter(line, 0, QPointF()));
}

void TestPathPointEdits::erasingEveryPointLeavesNoPath()
{
    PictureItem item = triangle();
    // The rectangle reaches from -1 to 11 both ways and covers all three corners; the start marker
    // must go with them.
    PathPointEdits::eraseNodesIn(item, QRectF(-1, -1, 12, 12));
    QVERIFY(item.nodes.isEmpty());
    // Erasing one corner keeps the figure closed on its start.
    item = triangle();
    // Only c at (10, 10) lies inside, leaving the start marker and two edges.
    PathPointEdits::eraseNodesIn(item, QRectF(9, 9, 2, 2));
    QCOMPARE(item.nodes.size(), 3);
    QCOMPARE(item.nodes.last().end, item.nodes.first().start);
}

QTEST_MAIN(TestPathPointEdits)
#include "tst_PathPointEdits.moc"
