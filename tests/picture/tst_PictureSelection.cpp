/*
 * Builds items with known coordinates, selects them in the editor and checks the numbers and
 * shapes that the designer model derives from them. All tests share one model and one editor,
 * created in initTestCase; init empties both before each test function and data row. Items enter
 * through addSelected_, which puts them in the current layer and in the selection and then has the
 * model recompute its geometry. The setters work from that geometry, so expected values follow
 * from the centre of the selection.
 */
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "io/PictureItem.h"
#include "picture/PictureLayer.h"
#include "picture/PictureLayerListModel.h"
#include "picture/PictureLayerPainter.h"

namespace {

// The bounds are derived from the two corners, so updateBounds comes after both are set.
PictureItem* box(int kind, const QPointF& p1, const QPointF& p2)
{
    PictureItem* item = new PictureItem(kind);
    item->p1 = p1;
    item->p2 = p2;
    item->updateBounds();
    return item;
}

// Five nodes: the figure start at a, then four sides, the last returning to a so that the outline
// is closed. In nodes[2] lies the side from b to c.
PictureItem* square(double x0, double y0, double size)
{
    PictureItem* item = new PictureItem(PictureItem::polygon);
    const QPointF a(x0, y0), b(x0 + size, y0), c(x0 + size, y0 + size), d(x0, y0 + size);
    item->nodes = {PathNode::figureStart(a), PathNode::straight(a, b), PathNode::straight(b, c),
                   PathNode::straight(c, d), PathNode::straight(d, a)};
    item->updateBounds();
    return item;
}

} // namespace


// Resizing, moving, mirroring and outlining the editor's selection through
// the designer model's methods, as the panel's fields call them.
class TestPictureSelection : public QObject
{
    Q_OBJECT
public:
    TestPictureSelection() { qputenv("XDG_CONFIG_HOME", home.path().toUtf8()); }

private slots:
    void initTestCase();
    void init();
    void geometryDescribesTheSelection();
    void itemsWithoutExtentGiveNoGeometry();
    void resizeAndMoveAboutTheCentre();
    void smallChangesAreIgnored_data();
    void smallChangesAreIgnored();
    void millimetresFollowThePlateScale();
    void mirroringTwiceRestores();
    void pathItemFromPointsClosesTheFigure_data();
    void pathItemFromPointsClosesTheFigure();
    void hullCoversTheSelectedPaths();
    void offsetGrowsTheSelectedPaths();

private:
    PictureItem* addSelected_(PictureItem* item);

    QTemporaryDir home;
    PictureLayerListModel* model = nullptr;
    PictureLayerPainter* editor = nullptr;
    QQuickWindow window;
};

void TestPictureSelection::initTestCase()
{
    model = PictureLayerListModel::getInstance();
    editor = new PictureLayerPainter(window.contentItem());
    model->updatePainterSize();
    // With a scale of zero the millimetre checks would compare 0 with 0 and prove nothing.
    QVERIFY(editor->mmPerPixelX != 0.0);
}

void TestPictureSelection::init()
{
    // The selection goes first, so that it holds no pointers to items the model drops. The
    // geometry comes last and is then computed from an empty selection.
    editor->selectedItems.clear();
    model->clear();
    model->updateSelectionGeometry();
}

// The layer's list keeps the item, so tests use the returned pointer without deleting it. Each
// call also adds one to the layer's item count, which the hull and offset tests rely on.
PictureItem* TestPictureSelection::addSelected_(PictureItem* item)
{
    model->currLayer()->items.append(item);
    editor->selectedItems.insert(item);
    model->updateSelectionGeometry();
    return item;
}

void TestPictureSelection::geometryDescribesTheSelection()
{
    QSignalSpy posX(model, &PictureLayerListModel::itemPosX_Notify);
    addSelected_(box(PictureItem::rectangle, {10, 20}, {110, 70}));
    QCOMPARE(posX.count(), 1);
    QCOMPARE(model->itemSizeX, 100.0);
    QCOMPARE(model->itemSizeY, 50.0);
    // Position means the centre: (10 + 110) / 2 = 60 and (20 + 70) / 2 = 45.
    QCOMPARE(model->itemPosX, 60.0);
    QCOMPARE(model->itemPosY, 45.0);
    QCOMPARE(model->itemSizeX_mm, std::abs(editor->mmPerPixelX) * 100.0);
    QCOMPARE(model->itemSizeY_mm, std::abs(editor->mmPerPixelY) * 50.0);
    addSelected_(square(200, 0, 10));
    // Both items together span x 10 to 210 and y 0 to 70.
    QCOMPARE(model->itemSizeX, 200.0);
    QCOMPARE(model->itemSizeY, 70.0);
    editor->selectedItems.clear();
    model->updateSelectionGeometry();
    QCOMPARE(model->itemSizeX, 0.0);
    QCOMPARE(model->itemPosY, 0.0);
}

void TestPictureSelection::itemsWithoutExtentGiveNoGeometry()
{
    // The end points lie 100 by 50 apart, yet a line alone counts as no extent.
    addSelected_(box(PictureItem::line, {10, 20}, {110, 70}));
    QCOMPARE(model->itemSizeX, 0.0);
    QCOMPARE(model->itemPosX, 0.0);
    // Beside a rectangle a line does not widen the selection.
    addSelected_(box(PictureItem::rectangle, {10, 20}, {110, 70}));
    QCOMPARE(model->itemSizeX, 100.0);
}

void TestPictureSelection::resizeAndMoveAboutTheCentre()
{
    PictureItem* item = addSelected_(box(PictureItem::rectangle, {10, 20}, {110, 70}));
    // The empty qOverload picks the dataChanged signal without arguments.
    QSignalSpy changed(model, qOverload<>(&PictureLayerListModel::dataChanged));
    model->setItemSizeX(200);
    QCOMPARE(changed.count(), 1);
    // The centre x 60 stays put and half the new width goes to either side: 60 - 100 = -40 and 60
    // + 100 = 160.
    QCOMPARE(item->p1, QPointF(-40, 20));
    QCOMPARE(item->p2, QPointF(160, 70));
    QCOMPARE(model->itemSizeX, 200.0);
    model->setItemPosY(100);
    // The centre moves from 45 to 100, so y 20 becomes 75, while x keeps its resized value.
    QCOMPARE(item->p1, QPointF(-40, 75));
    QCOMPARE(model->itemPosY, 100.0);
}

void TestPictureSelection::smallChangesAreIgnored_data()
{
    QTest::addColumn<QString>("setter");
    QTest::addColumn<double>("value");
    QTest::addColumn<QPointF>("p2");
    QTest::newRow("position within 0.01") << "setItemPosX" << 60.005 << QPointF(110, 70);
    QTest::newRow("position beyond 0.01") << "setItemPosX" << 60.5 << QPointF(110.5, 70);
    // The lower limits differ: a width of exactly 0.1 is taken, giving 60 + 0.05 on the right,
    // while the same height is refused.
    QTest::newRow("width 0.1 is allowed") << "setItemSizeX" << 0.1 << QPointF(60.05, 70);
    QTest::newRow("width below 0.1") << "setItemSizeX" << 0.05 << QPointF(110, 70);
    QTest::newRow("height must exceed 0.1") << "setItemSizeY" << 0.1 << QPointF(110, 70);
    QTest::newRow("size within 0.02") << "setItemSizeY" << 50.01 << QPointF(110, 70);
}

void TestPictureSelection::smallChangesAreIgnored()
{
    QFETCH(QString, setter);
    QFETCH(double, value);
    QFETCH(QPointF, p2);
    PictureItem* item = addSelected_(box(PictureItem::rectangle, {10, 20}, {110, 70}));
    // Called by name, so the setter must be known to the meta-object system and take a double;
    // otherwise invokeMethod returns false and the row fails.
    QVERIFY(QMetaObject::invokeMethod(model, setter.toLatin1().constData(), Q_ARG(double, value)));
    QVERIFY2(qAbs(item->p2.x() - p2.x()) < 1e-9 && item->p2.y() == p2.y(),
             qPrintable(QString("%1 %2").arg(item->p2.x()).arg(item->p2.y())));
}

void TestPictureSelection::millimetresFollowThePlateScale()
{
    PictureItem* item = addSelected_(box(PictureItem::rectangle, {10, 20}, {110, 70}));
    model->setItemSizeX_mm(2 * model->itemSizeX_mm);
    QCOMPARE(item->p1.x(), -40.0);
    model->setItemSizeY_mm(model->itemSizeY_mm / 2);
    // Half of 50 is 25 px about the centre 45, so the top lies at 45 - 12.5.
    QCOMPARE(item->p1.y(), 32.5);
}

void TestPictureSelection::mirroringTwiceRestores()
{
    PictureItem* path = addSelected_(square(0, 0, 10));
    // Pulls a control point off its straight side, to show that mirroring moves control points as
    // well as end points.
    path->nodes[2].c1 = QPointF(3, -7);
    PictureItem* rectangle = addSelected_(box(PictureItem::rectangle, {10, 20}, {110, 70}));
    const QVector<PathNode> nodes = path->nodes;
    // About the centre of both, x 55.
    model->setItemMirrorX();
    // Mirroring maps x to 2 * 55 - x, so 10 becomes 100 and the control point's 3 becomes 107. The
    // corners are not sorted afterwards: p1 is now the right one.
    QCOMPARE(rectangle->p1, QPointF(100, 20));
    QCOMPARE(path->nodes.at(2).c1, QPointF(107, -7));
    model->setItemMirrorX();
    model->setItemMirrorY();
    model->setItemMirrorY();
    QCOMPARE(rectangle->p1, QPointF(10, 20));
    QCOMPARE(rectangle->p2, QPointF(110, 70));
    for (int i = 0; i < nodes.size(); ++i) {
        QCOMPARE(path->nodes.at(i).c1, nodes.at(i).c1);
        QCOMPARE(path->nodes.at(i).end, nodes.at(i).end);
    }
}

void TestPictureSelection::pathItemFromPointsClosesTheFigure_data()
{
    QTest::addColumn<std::vector<QVector2D>>("points");
    QTest::addColumn<int>("nodes");
    // One moveTo, one node per point, and a closing node if the last point differs from the first:
    // 1 + 3 + 1 = 5, or 1 + 3 = 4 when already closed.
    QTest::newRow("triangle gets a closing segment") << std::vector<QVector2D>{{0, 0}, {10, 0}, {0, 10}} << 5;
    QTest::newRow("already closed") << std::vector<QVector2D>{{0, 0}, {10, 0}, {0, 0}} << 4;
    QTest::newRow("two points make none") << std::vector<QVector2D>{{0, 0}, {10, 0}} << 0;
}

void TestPictureSelection::pathItemFromPointsClosesTheFigure()
{
    QFETCH(std::vector<QVector2D>, points);
    QFETCH(int, nodes);
    // The item joins no layer here, so the test owns it and has to free it.
    std::unique_ptr<PictureItem> item(model->pathItemFromPoints(points));
    if (nodes == 0) {
        QVERIFY(!item);
        return;
    }
    QVERIFY(item);
    QCOMPARE(item->kind, int(PictureItem::bezier));
    QCOMPARE(item->nodes.size(), nodes);
    QCOMPARE(item->nodes.at(0).type, int(PathNode::moveTo));
    QCOMPARE(item->nodes.at(1).start, item->nodes.at(1).end);
    QCOMPARE(item->nodes.last().end, QPointF(0, 0));
    QVERIFY(!item->color.isValid());
}

void TestPictureSelection::hullCoversTheSelectedPaths()
{
    // A rectangle is no path and gives nothing to the hull.
    addSelected_(box(PictureItem::rectangle, {10, 20}, {110, 70}));
    model->genItemConvexHull();
    QCOMPARE(model->currLayer()->items.size(), 1);

    addSelected_(square(0, 0, 10));
    addSelected_(square(30, 20, 10));
    model->genItemConvexHull();
    PictureLayer* layer = model->currLayer();
    // The rectangle, two squares and the new hull, which is appended last.
    QCOMPARE(layer->items.size(), 4);
    const PictureItem* hull = layer->items.last();
    QCOMPARE(hull->bounds, QRectF(0, 0, 40, 30));
    QVERIFY(!editor->selectedItems.contains(const_cast<PictureItem*>(hull)));
    // Six corners: the two squares' outer ones.
    QCOMPARE(hull->nodes.size(), 1 + 6 + 1);
}

void TestPictureSelection::offsetGrowsTheSelectedPaths()
{
    PictureItem* item = addSelected_(square(100, 100, 100));
    const double grow = 10.0;
    // The offset is given in millimetres, so 10 px are converted with the plate scale; abs keeps
    // it a growth if the scale is negative.
    model->setItemOffset(grow * std::abs(editor->mmPerPixelX));
    PictureLayer* layer = model->currLayer();
    QCOMPARE(layer->items.size(), 2);
    QCOMPARE(layer->items.first(), item);
    const QRectF grown = layer->items.last()->bounds;
    QVERIFY2(qAbs(grown.left() - 90) < 0.05 && qAbs(grown.right() - 210) < 0.05 && qAbs(grown.top() - 90) < 0.05,
             qPrintable(QString("%1 %2 %3").arg(grown.left()).arg(grown.right()).arg(grown.top())));
    // The grown outline is a new item behind the original, whose own bounds must not change.
    QCOMPARE(item->bounds, QRectF(100, 100, 100, 100));
}

QTEST_MAIN(TestPictureSelection)
#include "tst_PictureSelection.moc"
