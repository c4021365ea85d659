/*
 * Drives the editor item with mouse, key, wheel, and drop events, then checks items, selection,
 * tags, and meshes. Screen positions are turned into canvas positions by the editor's offset and
 * zoom, and expected values are mostly obtained through toCanvas() and toMillimetres(), not
 * written down as numbers. One window and one editor serve all tests, and the layer model, tag
 * list, scene, and font object are shared as well, so init() clears layers and tags, and tests put
 * back much of what else they change. Clicks find their item through a picture in which each item
 * has a colour of its own. The plate tests go further, from outlines in a layer to closed solids
 * in the scene.
 */
#include <QMimeData>
#include <QPainter>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "io/PictureItem.h"
#include "io/UserFileRequests.h"
#include "scene/ModelFileService.h"
#include "settings/CurrentMachinePara.h"
#include "picture/DynGenerateAddTagItemListModel.h"
#include "picture/FontGlyphPath.h"
#include "picture/PictureLayer.h"
#include "picture/PictureLayerListModel.h"
#include "picture/PictureLayerPainter.h"
#include "picture/TagMeshBuilder.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "core/ViewStatePort.h"
#include "view/WindowOpPara.h"
#include "support/MeshChecks.h"

// The designer's editor item in a real window under the display server,
// driven by mouse and key events as a user drives it.
class TestPictureLayerPainter : public QObject
{
    Q_OBJECT
public:
    // Done before the window and the singletons are used, so that configuration looked up through
    // XDG goes to a temporary directory.
    TestPictureLayerPainter() { qputenv("XDG_CONFIG_HOME", home.path().toUtf8()); }

private slots:
    void initTestCase();
    void init();
    void dragDrawsAShape();
    void clickWithoutDragLeavesNoShape();
    void clickSelectsAndDragMoves();
    void copyPasteClonesTheSelection();
    void bandSelectsWhatItCovers();
    void wheelZoomKeepsThePointUnderTheCursor();
    void flattenedCurvesFollowTheirBend();
    void polygonDrawnPointByPoint_data();
    void polygonDrawnPointByPoint();
    void controlPointDragsByButton_data();
    void controlPointDragsByButton();
    void altInsertsAndShiftRemovesAPoint();
    void outlineClickShowsSegmentHandles();
    void shiftBandErasesTheCoveredPoints();
    void rulerMarksFollowTheCursor_data();
    void rulerMarksFollowTheCursor();
    void everyKindPicksItself_data();
    void everyKindPicksItself();
    void pickIndicesCountFromTheFirstItem();
    void clickPlacesTheWaitingPicture();
    void plateModeMakesATagModelPerLayer();
    void outlineShrunkAwayMakesNoModel();
    void textInARealFontGivesClosedTags_data();
    void textInARealFontGivesClosedTags();
    void tagOutlinesShowAndBecomeTags();
    void doubleClickAddsATagOnlyOnEmptyCanvas_data();
    void doubleClickAddsATagOnlyOnEmptyCanvas();
    void bandPicksTheTagsItCovers();
    void selectionSizeFollowsPicksMovesAndBands();
    void panAndZoomTellTheTagList_data();
    void panAndZoomTellTheTagList();
    void tracedPolylinesAreThinned_data();
    void tracedPolylinesAreThinned();
    void textToolClickOpensEntryThere();
    void appendingRedrawsOneTextObject();
    void entryEndsOnEscapeAndToolChanges_data();
    void entryEndsOnEscapeAndToolChanges();
    void dropOpensOnlyPicturesAndSvg();

private:
    void keyClick_(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    static QList<PictureItem*> outlinesOf_(const QString& text, const QPointF& at, int size);
    static QRectF boundsOf_(const QList<PictureItem*>& items);
    PictureItem* drawTriangle_();
    void drag(const QPoint& from, const QPoint& to, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Never null: the model makes a first layer when the list is empty. Each call asks again, so
    // the result follows the current index.
    PictureLayer* layer() { return PictureLayerListModel::getInstance()->currLayer(); }
    PictureItem* drawRectangle_(const QPoint& from, const QPoint& to);
    static PictureItem* squarePolygon_(const QPointF& corner, double side);

    QTemporaryDir home;
    QQuickWindow window;
    PictureLayerPainter* editor = nullptr;
};

// Test programs running beside this one share its display and may take the
// activation; a key reaches the scene's focus item only while the window is
// active.
void TestPictureLayerPainter::keyClick_(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    if (!window.isActive()) {
        window.requestActivate();
        // A failed check leaves only this helper and not the calling test, which goes on without
        // the key having been sent.
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }
    QTest::keyClick(&window, key, modifiers);
}

void TestPictureLayerPainter::initTestCase()
{
    window.resize(1000, 700);
    editor = new PictureLayerPainter(window.contentItem());
    // Same size as the window and placed at its origin, so window positions in the tests are also
    // positions in the editor.
    editor->setSize(QSizeF(1000, 700));
    // A canvas point appears at its coordinates times the zoom plus this offset. Canvas (0, 0) is
    // thus at screen (50, 40).
    editor->xOffset = 50.0f;
    editor->yOffset = 40.0f;
    window.show();
    window.requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Constructing the editor makes it the instance that the models reach, and its zoom is passed
    // to the layer model.
    QCOMPARE(PictureLayerPainter::getInstance(), editor);
    QCOMPARE(PictureLayerListModel::getInstance()->scaleRatio, double(editor->xRatio));
}

void TestPictureLayerPainter::init()
{
    PictureLayerListModel* model = PictureLayerListModel::getInstance();
    model->clear();
    model->updatePainterSize();
    // Selection and clipboard hold pointers to items of the layers. Clearing the model must drop
    // them in the editor too, or the next test would start with dangling ones.
    QVERIFY(editor->selectedItems.isEmpty() && editor->clipboardItems.isEmpty() && !editor->clipboardLayer);
    model->set_currentLayerIndex(-1);
    model->switchDrawTool(QStringLiteral("select"));
    DynGenerateAddTagItemListModel* tags = DynGenerateAddTagItemListModel::getInstance();
    // Tags are kept in a list of their own. They are marked by id first and then deleted in one
    // call; the check afterwards makes sure that no test inherits a tag.
    for (int row = tags->rowCount() - 1; row >= 0; --row)
        tags->addNeedChangeFontObject(tags->getID(row));
    tags->deleteSelectObj();
    QCOMPARE(tags->rowCount(), 0);
}

PictureItem* TestPictureLayerPainter::drawRectangle_(const QPoint& from, const QPoint& to)
{
    PictureLayerListModel* model = PictureLayerListModel::getInstance();
    model->switchDrawTool(QStringLiteral("draw_shape"));
    model->switchDrawType(QStringLiteral("rectangle"));
    drag(from, to);
    // Back to selecting, so that the caller's next click picks an item and does not draw another
    // shape.
    model->switchDrawTool(QStringLiteral("select"));
    // The new shape is the last in the layer. The pointer still belongs to the layer.
    return layer()->items.last();
}

PictureItem* TestPictureLayerPainter::squarePolygon_(const QPointF& corner, double side)
{
    PictureItem* square = new PictureItem(PictureItem::polygon);
    const QPointF b = corner + QPointF(side, 0), c = corner + QPointF(side, side), d = corner + QPointF(0, side);
    // Five nodes for four corners: the start and four segments, the last one leading back to the
    // first corner. The item is in no layer yet; the caller has to put it somewhere.
    square->nodes = {PathNode::figureStart(corner), PathNode::straight(corner, b), PathNode::straight(b, c),
                     PathNode::straight(c, d), PathNode::straight(d, corner)};
    square->updateBounds();
    return square;
}

void TestPictureLayerPainter::drag(const QPoint& from, const QPoint& to, Qt::KeyboardModifiers modifiers)
{
    QTest::mousePress(&window, Qt::LeftButton, modifiers, from);
    // A stop half way gives the editor two moves, so code that adds up steps is exercised as well
    // as code that only reads the last position. Modifiers go with the press and the release.
    QTest::mouseMove(&window, (from + to) / 2);
    QTest::mouseMove(&window, to);
    QTest::mouseRelease(&window, Qt::LeftButton, modifiers, to);
}

void TestPictureLayerPainter::dragDrawsAShape()
{
    PictureLayerListModel::getInstance()->switchDrawTool(QStringLiteral("draw_shape"));
    PictureLayerListModel::getInstance()->switchDrawType(QStringLiteral("rectangle"));
    drag(QPoint(100, 100), QPoint(300, 220));
    QCOMPARE(layer()->items.size(), 1);
    const PictureItem* item = layer()->items.first();
    QCOMPARE(item->kind, int(PictureItem::rectangle));
    QCOMPARE(item->p1, editor->toCanvas(QPointF(100, 100)));
    QCOMPARE(item->p2, editor->toCanvas(QPointF(300, 220)));
    // Dragged from top left to bottom right, so the two corners already form a proper rectangle.
    // The bounds are set when the drag ends, without a call from the test.
    QCOMPARE(item->bounds, QRectF(item->p1, item->p2));
    QVERIFY(!PictureLayerListModel::getInstance()->shapeDragging);
}

void TestPictureLayerPainter::clickWithoutDragLeavesNoShape()
{
    PictureLayerListModel::getInstance()->switchDrawTool(QStringLiteral("draw_shape"));
    PictureLayerListModel::getInstance()->switchDrawType(QStringLiteral("ellipse"));
    QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, QPoint(400, 300));
    // A shape without size would be invisible and hard to remove, so the one begun by the press
    // must be gone after the release.
    QVERIFY(layer()->items.isEmpty());
}

void TestPictureLayerPainter::clickSelectsAndDragMoves()
{
    PictureLayerListModel* model = PictureLayerListModel::getInstance();
    model->switchDrawTool(QStringLiteral("draw_shape"));
    PictureLayerListModel::getInstance()->switchDrawType(QStringLiteral("rectangle"));
    drag(QPoint(100, 100), QPoint(300, 220));
    model->switchDrawTool(QStringLiteral("select"));
    PictureItem* item = layer()->items.first();
    const QPointF p1 = item->p1, p2 = item->p2;

    // The middle of the rectangle: a shape is picked by its area and not only by its outline.
    QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, QPoint(200, 160));
    QCOMPARE(editor->selectedItems, QSet<PictureItem*>{item});
    QCOMPARE(model->selectDrawType, QStringLiteral("rectangle"));

    drag(QPoint(200, 160), QPoint(260, 200));
    // The mouse moved by (60, 40) screen pixels, which is divided by the zoom to get canvas units.
    // At a zoom of 0.5 the item would move by (120, 80).
    const QPointF moved = QPointF(60, 40) / double(editor->xRatio);
    QCOMPARE(item->p1, p1 + moved);
    QCOMPARE(item->p2, p2 + moved);

    // A click on the empty canvas drops the selection.
    QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, QPoint(800, 600));
    QVERIFY(editor->selectedItems.isEmpty());
    // Dropping the selection must leave the item itself in the layer.
    QCOMPARE(layer()->items.size(), 1);
}

void TestPictureLayerPainter::copyPasteClonesTheSelection()
{
    PictureLayerListModel* model = PictureLayerListModel::getInstance();
    model->switchDrawTool(QStringLiteral("draw_shape"));
    PictureLayerListModel::getInstance()->switchDrawType(QStringLiteral("ellipse"));
    drag(QPoint(100, 100), QPoint(250, 200));
    model->switchDrawTool(QStringLiteral("select"));
    PictureItem* original = layer()->items.first();

    // Nothing selected: the keys do nothing.
    keyClick_(Qt::Key_C, Qt::ControlModifier);
    // An empty selection must not put anything on the clipboard, or a later paste would insert
    // something unexpected.
    QVERIFY(editor->clipboardItems.isEmpty());

    QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, QPoint(175, 150));
    keyClick_(Qt::Key_C, Qt::ControlModifier);
    keyClick_(Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(layer()->items.size(), 2);
    PictureItem* copy = layer()->items.last();
    QVERIFY(copy != original);
    QCOMPARE(copy->kind, original->kind);
    // The copy lands exactly on its source, so the two can be told apart only by pointer or by
    // their place in the list.
    QCOMPARE(copy->p1, original->p1);
    QCOMPARE(copy->p2, original->p2);
    // A pasted item takes the colour of the layer it lands in.
    QCOMPARE(copy->color, layer()->color);
    // The selection passes from the source to the copy. The drag below starts where both lie on
    // top of each other, and it has to move only the copy.
    QCOMPARE(editor->selectedItems, QSet<PictureItem*>{copy});

    // The pasted copy moves on its own.
    drag(QPoint(175, 150), QPoint(375, 150));
    QCOMPARE(copy->p1, original->p1 + QPointF(200 / double(editor->xRatio), 0));

    // Deletes what is selected, which is still the copy; the source must survive.
    keyClick_(Qt::Key_Delete);
    QCOMPARE(layer()->items, QList<PictureItem*>{original});
}

void TestPictureLayerPainter::bandSelectsWhatItCovers()
{
    PictureLayerListModel* model = PictureLayerListModel::getInstance();
    model->switchDrawTool(QStringLiteral("draw_shape"));
    PictureLayerListModel::getInstance()->switchDrawType(QStringLiteral("rectangle"));
    drag(QPoint(100, 100), QPoint(150, 150));
    drag(QPoint(200, 100), QPoint(250, 150));
    drag(QPoint(500, 400), QPoint(550, 450));
    model->switchDrawTool(QStringLiteral("select"));

    // The band spans 80 to 300 across and 80 to 200 down. It encloses the first two rectangles,
    // while the third starts at (500, 400).
    drag(QPoint(80, 80), QPoint(300, 200));
    QCOMPARE(layer()->items.size(), 3); // the band itself is gone
    QCOMPARE(editor->selectedItems, (QSet<PictureItem*>{layer()->items[0], layer()->items[1]}));
}

void TestPictureLayerPainter::wheelZoomKeepsThePointUnderTheCursor()
{
    const QPoint at(420, 330);
    const QPointF before = editor->toCanvas(at);
    const float ratio = editor->xRatio;
    // An angle delta of 120 is one notch of a common wheel; it enlarges the view by the factor
    // 1.05.
    QWheelEvent wheel(QPointF(at), window.mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(editor, &wheel);
    QCOMPARE(editor->xRatio, ratio * 1.05f);
    QCOMPARE(editor->paintScale, editor->xRatio);
    QCOMPARE(PictureLayerListModel::getInstance()->scaleRatio, double(editor->xRatio));
    const QPointF after = editor->toCanvas(at);
    // The difference is in canvas units, and multiplying by the zoom gives screen pixels. One
    // pixel is allowed, so the offset may be rounded.
    QVERIFY(std::abs(after.x() - before.x()) * editor->xRatio <= 1.0);
    QVERIFY(std::abs(after.y() - before.y()) * editor->yRatio <= 1.0);
}

void TestPictureLayerPainter::flattenedCurvesFollowTheirBend()
{
    std::vector<QVector2D> points;
    // A straight node adds one point and not two. Nodes appended one after another to the same
    // list therefore do not double the point where they meet.
    editor->flattenNode(PathNode::straight(QPointF(0, 0), QPointF(10, 0)), points, false);
    QCOMPARE(points.size(), size_t(1));
    points.clear();
    // The control polygon turns twice by 45 degrees: a quarter bend.
    editor->flattenNode(PathNode{PathNode::segment, {0, 0}, {10, 0}, {20, 10}, {20, 20}}, points, false);
    // The number of points depends on how far the curve turns and not on a fixed count: the
    // straight node above needs 1, this quarter bend 52. The last point is exactly the end of the
    // node.
    QCOMPARE(points.size(), size_t(52));
    QCOMPARE(points.back(), QVector2D(20, 20));
}

void TestPictureLayerPainter::plateModeMakesATagModelPerLayer()
{
    PictureLayerListModel* model = PictureLayerListModel::getInstance();
    model->switchDrawTool(QStringLiteral("draw_shape"));
    PictureLayerListModel::getInstance()->switchDrawType(QStringLiteral("rectangle"));
    drag(QPoint(100, 100), QPoint(300, 220));
    layer()->height = 2.0;
    layer()->z = 1.5;
    model->addNewLayer(); // empty: no model
    // The flag is shared by the whole program. It is set just before the call and reset right
    // after it, ahead of the checks, so a failing check cannot leave it on for later tests.
    model->isGenerateModelInPlatform = true;
    ModelSet* scene = ModelSet::getInstance();
    // Other tests may leave models behind, so the count is compared with this one and not with a
    // fixed number.
    const int before = scene->count();
    editor->applyAllLayer();
    model->isGenerateModelInPlatform = false;
    // Two layers exist but only one holds a shape, so only one outline set reaches the builder.
    QCOMPARE(int(TagMeshBuilder::getInstance()->outlines.size()), 1);
    QCOMPARE(scene->count(), before + 1);
    Model* tag = scene->modelAt(scene->count() - 1);
    // The layer's z becomes the height at which the model floats above the plate.
    QCOMPARE(tag->_m_lift, 1.5f);
    // Its size is known, so a size typed for it scales it.
    QCOMPARE(tag->_m_loadedSize, Vec3d::fromQVector3D(tag->_m_boxSize));
    QVERIFY(tag->_m_loadedSize.x > 0 && tag->_m_loadedSize.y > 0 && tag->_m_loadedSize.z > 0);
    const MeshChecks::EdgeReport edges = MeshChecks::edgeReport(tag->_m_mesh);
    // No open edges and no edge whose two triangles disagree about their direction: the mesh is a
    // closed solid with a consistent outside.
    QCOMPARE(edges.border, 0);
    QCOMPARE(edges.misoriented, 0);
    const PictureItem* drawn = model->layers.first()->items.first();
    const QVector2D a = editor->toMillimetres(drawn->p1), b = editor->toMillimetres(drawn->p2);
    // The rectangle's area in square millimetres times the layer height of 2. One per cent is
    // allowed below for rounding along the way.
    const double expected = double(std::abs((b.x() - a.x()) * (b.y() - a.y()))) * 2.0;
    const double volume = MeshChecks::signedVolume(tag->_m_mesh);
    QVERIFY2(std::abs(volume - expected) < 0.01 * expected, qPrintable(QString::number(volume)));
    scene->removeModel(tag);
}

// A layer whose outline is gone after its first band of shrinking gives no
// model, not an empty one.
void TestPictureLayerPainter::outlineShrunkAwayMakesNoModel()
{
    PictureLayerListModel* model = PictureLayerListModel::getInstance();
    model->switchDrawTool(QStringLiteral("draw_shape"));
    model->switchDrawType(QStringLiteral("rectangle"));
    drag(QPoint(100, 100), QPoint(300, 220));
    const PictureItem* drawn = model->layers.first()->items.first();
    const QVector2D a = editor->toMillimetres(drawn->p1), b = editor->toMillimetres(drawn->p2);
    const float narrowSide = std::min(std::abs(b.x() - a.x()), std::abs(b.y() - a.y()));
    // Three bands, each shrinking by a third of the offset: the first takes
    // the whole narrow side from both edges.
    layer()->height = 2.0;
    // With a narrow side w, each of the three bands moves the edges in by w. The two long edges
    // already meet after w / 2, so nothing is left of the outline.
    layer()->offset = -3.0 * double(narrowSide);
    model->isGenerateModelInPlatform = true;
    ModelSet* scene = ModelSet::getInstance();
    const int before = scene->count();
    editor->applyAllLayer();
    model->isGenerateModelInPlatform = false;
    QCOMPARE(scene->count(), before);
}

void TestPictureLayerPainter::textInARealFontGivesClosedTags_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("size");
    // The slash of a small % is thinner than the point merge.
    QTest::newRow("small percent sign") << QStringLiteral("%") << 12;
    // The cedilla, ogonek and comma below are contours of their own that
    // overlap the letter's.
    QTest::newRow("letters with attached marks") << QStringLiteral("\u00e7\u0105\u015f\u0162") << 300;
    // The holes inside these glyphs, two in the 8 for instance, must become openings through the
    // tag and not filled areas.
    QTest::newRow("letters with counters") << QStringLiteral("8B%@") << 300;
}

// Text placed in the designer, applied on the plate and pressed onto a model
// as a tag: both solids close.
void TestPictureLayerPainter::textInARealFontGivesClosedTags()
{
    QFETCH(QString, text);
    QFETCH(int, size);
    FontGlyphPath* glyphs = FontGlyphPath::getInstance();
    // The font is a setting of a shared object. The old family is kept and put back right after
    // drawing, so later text tests see the font they expect.
    const QString family = glyphs->fontName;
    glyphs->setFontName(QStringLiteral("DejaVu Sans"));
    // Appends the outlines straight to the layer's items. The later steps treat them like shapes
    // drawn by hand.
    glyphs->drawText(text, layer()->items, QPointF(100, 100), size);
    glyphs->setFontName(family);
    // Without outlines the rest would have nothing to test, so an unexpectedly empty result stops
    // here.
    QVERIFY(!layer()->items.isEmpty());
    layer()->height = 2.0;
    PictureLayerListModel* model = PictureLayerListModel::getInstance();
    model->isGenerateModelInPlatform = true;
    ModelSet* scene = ModelSet::getInstance();
    const int before = scene->count();
    editor->applyAllLayer();
    model->isGenerateModelInPlatform = false;
    QCOMPARE(scene->count(), before + 1);
    Model* tag = scene->modelAt(scene->count() - 1);
    // The reports are computed now but checked only after the model has been removed. A failing
    // check then does not leave the tag in the shared scene.
    const MeshChecks::EdgeReport plate = MeshChecks::edgeReport(tag->_m_mesh);
    const double plateVolume = MeshChecks::signedVolume(tag->_m_mesh);

    TagMeshBuilder::Placement placement;
    placement.model = tag;
    // The tag is pressed onto the applied model, at a point one unit above its position with the
    // normal pointing straight up.
    placement.point = tag->_m_position + QVector3D(0, 0, 1);
    placement.normal = QVector3D(0, 0, 1);
    placement.height = 1.0f;
    QVector<QVector3D> corners;
    TagMeshBuilder::getInstance()->buildTagMesh(placement, corners);
    // A model used only to hold the triangles for the checks; it is never added to the scene.
    Model slab{QString()};
    // The corners come as a flat list, three to a triangle. The condition skips an incomplete
    // triple at the end, and it holds for an empty list too.
    for (int i = 0; i + 2 < corners.size(); i += 3)
        slab._m_mesh.addTriangle(corners[i], corners[i + 1], corners[i + 2]);
    scene->removeModel(tag);
    QCOMPARE(plate.border, 0);
    // A signed volume above zero means that the faces point outwards; a closed mesh turned inside
    // out would give a negative one.
    QVERIFY2(plateVolume > 0.0, qPrintable(QString::number(plateVolume)));
    const MeshChecks::EdgeReport pressed = MeshChecks::edgeReport(slab._m_mesh);
    QCOMPARE(pressed.border, 0);
    // Both are the same outline, 2 mm high, but for the finest detail: the
    // plate merges points closer than 0.1 mm, the tag than 0.01 mm.
    if (size < 100)
        return;
    const double slabVolume = MeshChecks::signedVolume(slab._m_mesh);
    QVERIFY2(std::abs(slabVolume - plateVolume) < 0.02 * plateVolume,
             qPrintable(QString("%1 %2").arg(slabVolume).arg(plateVolume)));
}

namespace {
bool samePoint(const QPointF& a, const QPointF& b)
{
    // Sum of the distances in x and y, below a thousandth of a canvas pixel. It absorbs rounding
    // that an exact comparison of two doubles would reject.
    return (a - b).manhattanLength() < 1e-3;
}
} // namespace

// A polygon: a click per corner, a drag pulling the handles of the corner just
// added, closed by a click on its first corner or by the right button.
void TestPictureLayerPainter::polygonDrawnPointByPoint_data()
{
    QTest::addColumn<bool>("rightButtonCloses");
    QTest::newRow("click on the first corner") << false;
    QTest::newRow("right button elsewhere") << true;
}

void TestPictureLayerPainter::polygonDrawnPointByPoint()
{
    QFETCH(bool, rightButtonCloses);
    PictureLayerListModel* model = PictureLayerListModel::getInstance();
    model->switchDrawTool(QStringLiteral("draw_shape"));
    model->switchDrawType(QStringLiteral("polygon"));
    const QPoint a(100, 100), b(300, 100), pull(340, 140), c(300, 300);
    QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, a);
    // The first click opens the polygon, which stays open over several clicks until one of the two
    // ways of closing it is used.
    QVERIFY(model->polygonOpen);
    QTest::mouseMove(&window, b);
    // Press at b, move, and release elsewhere: the corner stays where the button went down, and
    // the movement only sets its handles.
    QTest::mousePress(&window, Qt::LeftButton, Qt::NoModifier, b);
    QTest::mouseMove(&window, pull);
    QTest::mouseRelease(&window, Qt::LeftButton, Qt::NoModifier, pull);
    QVERIFY(!model->polygonHandleDragging);
    QTest::mouseMove(&window, c);
    QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, c);
    if (rightButtonCloses) {
        QTest::mouseMove(&window, QPoint(150, 250));
        // The right button ends the polygon with the corners it already has. Its own position,
        // (150, 250), must not appear as a corner, which the node count below confirms.
        QTest::mouseClick(&window, Qt::RightButton, Qt::NoModifier, QPoint(150, 250));
    } else {
        QTest::mouseMove(&window, a + QPoint(3, -2));
        // Three pixels right and two up from the first corner still counts as a hit. The closing
        // edge must end exactly on the first corner, though, and not where the mouse was.
        QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, a + QPoint(3, -2));
    }
    QVERIFY(!model->polygonOpen);
    QCOMPARE(layer()->items.size(), 1);
    const PictureItem* polygon = layer()->items.first();
    QCOMPARE(polygon->kind, int(PictureItem::polygon));
    const QPointF A = editor->toCanvas(a), B = editor->toCanvas(b), P = editor->toCanvas(pull), C = editor->toCanvas(c);
    const QVector<PathNode>& nodes = polygon->nodes;
    // The start node, A to B, B to C, and the closing edge C to A.
    QCOMPARE(nodes.size(), 4);
    QCOMPARE(nodes[0].type, int(PathNode::moveTo));
    QCOMPARE(nodes[0].start, A);
    // A to B, its last handle mirrored about B against the pull.
    QCOMPARE(nodes[1].end, B);
    // In screen pixels the mirrored handle lies at (2 * 300 - 340, 2 * 100 - 140) = (260, 60),
    // opposite to the pull.
    QCOMPARE(nodes[1].c2, 2 * B - P);
    // B to C leaves B along the pull; the closing edge ends on the first corner.
    QCOMPARE(nodes[2].start, B);
    QCOMPARE(nodes[2].c1, P);
    QCOMPARE(nodes[2].end, C);
    QCOMPARE(nodes[3].start, C);
    QCOMPARE(nodes[3].end, A);
    // The corners span the square from a to c. The handle pulled out to x = 340 lies beyond it and
    // does not widen the bounds.
    QCOMPARE(polygon->bounds, QRectF(A, C));
}

PictureItem* TestPictureLayerPainter::drawTriangle_()
{
    PictureLayerListModel* model = PictureLayerListModel::getInstance();
    model->switchDrawTool(QStringLiteral("draw_shape"));
    model->switchDrawType(QStringLiteral("polygon"));
    for (const QPoint& corner : {QPoint(100, 100), QPoint(400, 100), QPoint(400, 400)}) {
        QTest::mouseMove(&window, corner);
        QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, corner);
    }
    // Closes the triangle; the click at (600, 600) adds no corner.
    QTest::mouseClick(&window, Qt::RightButton, Qt::NoModifier, QPoint(600, 600));
    model->switchDrawTool(QStringLiteral("select"));
    PictureItem* triangle = layer()->items.last();
    // A click on its outline selects it; a double click shows its points.
    QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, QPoint(250, 100));
    QTest::mouseDClick(&window, Qt::LeftButton, Qt::NoModifier, QPoint(250, 100));
    return triangle;
}

// After a double click a path shows its points: the right button drags a
// point itself, the left button pulls its handles.
void TestPictureLayerPainter::controlPointDragsByButton_data()
{
    QTest::addColumn<int>("button");
    QTest::newRow("right moves the point") << int(Qt::RightButton);
    QTest::newRow("left pulls the handles") << int(Qt::LeftButton);
}

void TestPictureLayerPainter::controlPointDragsByButton()
{
    QFETCH(int, button);
    PictureItem* triangle = drawTriangle_();
    QCOMPARE(editor->selectedItems, QSet<PictureItem*>{triangle});
    QVERIFY(editor->controlPointsShown);
    // Three grabs for four nodes, as the figure start has none of its own.
    QCOMPARE(editor->controlPoints.size(), 3);
    const QPoint corner(400, 100), to(460, 60);
    const QPointF cornerAt = editor->toCanvas(corner), toAt = editor->toCanvas(to);
    QTest::mousePress(&window, Qt::MouseButton(button), Qt::NoModifier, corner);
    QCOMPARE(editor->grabbedControlPoint >= 0, true);
    QTest::mouseMove(&window, (corner + to) / 2);
    QTest::mouseMove(&window, to);
    QTest::mouseRelease(&window, Qt::MouseButton(button), Qt::NoModifier, to);
    // Node 1 ends at the grabbed corner and node 2 starts there. Each stores the point itself, so
    // both have to be checked after a move.
    const PathNode& toCorner = triangle->nodes[1];
    const PathNode& fromCorner = triangle->nodes[2];
    if (button == Qt::RightButton) {
        // Moved by the sum of the steps, so equal up to rounding.
        QVERIFY(samePoint(toCorner.end, toAt));
        QCOMPARE(fromCorner.start, toCorner.end);
        // The displayed grab must follow the point, or the next press would look for it at the old
        // place. The index of the last grab stays usable after the release.
        QVERIFY(samePoint(editor->controlPoints[editor->grabbedControlPoint].point, toAt));
    } else {
        QCOMPARE(toCorner.end, cornerAt);
        QCOMPARE(toCorner.c2, toAt);
        // The corner stays at (400, 100) while the pulled handle goes to (460, 60). The opposite
        // one lands at (2 * 400 - 460, 2 * 100 - 60) = (340, 140).
        QCOMPARE(fromCorner.c1, 2 * cornerAt - toAt);
    }
    QVERIFY(!editor->handleDragging);
}

void TestPictureLayerPainter::altInsertsAndShiftRemovesAPoint()
{
    PictureItem* triangle = drawTriangle_();
    QCOMPARE(editor->selectedItems, QSet<PictureItem*>{triangle});
    const int before = triangle->nodes.size();
    // The middle of the edge from (400, 100) to (400, 400), which is node 2. The new point
    // therefore ends node 2 and starts node 3.
    const QPoint onEdge(400, 250);
    QTest::mousePress(&window, Qt::LeftButton, Qt::AltModifier, onEdge);
    QTest::mouseRelease(&window, Qt::LeftButton, Qt::AltModifier, onEdge);
    QCOMPARE(triangle->nodes.size(), before + 1);
    QCOMPARE(triangle->nodes[2].end, editor->toCanvas(onEdge));
    QCOMPARE(triangle->nodes[3].start, editor->toCanvas(onEdge));
    // The shown grabs are rebuilt after the insertion. The removal below depends on it, as it has
    // to find the new point at this position.
    QCOMPARE(editor->controlPoints.size(), 4);

    QTest::mousePress(&window, Qt::LeftButton, Qt::ShiftModifier, onEdge);
    QTest::mouseRelease(&window, Qt::LeftButton, Qt::ShiftModifier, onEdge);
    QCOMPARE(triangle->nodes.size(), before);
    // Removing the point joins the two halves again, so node 2 once more reaches the corner at
    // (400, 400).
    QCOMPARE(triangle->nodes[2].end, editor->toCanvas(QPoint(400, 400)));
    QCOMPARE(editor->controlPoints.size(), 3);
}

void TestPictureLayerPainter::outlineClickShowsSegmentHandles()
{
    PictureItem* triangle = drawTriangle_();
    QCOMPARE(editor->selectedItems, QSet<PictureItem*>{triangle});
    // Within six canvas pixels of the outline, between its points.
    QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, QPoint(250, 103));
    QVERIFY(editor->segmentHandlesShown);
    QCOMPARE(editor->selectedSegmentIndex, 1);
    // Points into the triangle's own node list, so it holds only until nodes are added or removed.
    QCOMPARE(editor->selectedSegment, &triangle->nodes[1]);
    // Its second handle sits on its end; a drag pulls it out.
    const QPoint handle(400, 100), to(380, 160);
    drag(handle, to);
    QCOMPARE(triangle->nodes[1].c2, editor->toCanvas(to));
    // Handle and corner start at the same place. Here the drag must take the handle and leave the
    // corner, unlike a drag with the right button on a shown point.
    QCOMPARE(triangle->nodes[1].end, editor->toCanvas(handle));
    // A click away from the handles and the outline hides them.
    QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, QPoint(900, 650));
    QVERIFY(!editor->segmentHandlesShown);
}

void TestPictureLayerPainter::shiftBandErasesTheCoveredPoints()
{
    PictureItem* triangle = drawTriangle_();
    // Drops the selection left by drawTriangle_() and hides its points. Otherwise the band might
    // start with the path already selected.
    QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, QPoint(900, 650));
    QVERIFY(editor->selectedItems.isEmpty());
    // A band with Shift around the corner at (400, 100) selects the path and
    // drops that corner.
    drag(QPoint(350, 50), QPoint(450, 150), Qt::ShiftModifier);
    QCOMPARE(editor->selectedItems, QSet<PictureItem*>{triangle});
    // Neither the band nor a replacement path is left in the layer: the same item has been edited
    // in place.
    QCOMPARE(layer()->items, QList<PictureItem*>{triangle});
    // Four nodes become three, the start and two segments, and the last segment leads back to the
    // start.
    QCOMPARE(triangle->nodes.size(), 3);
    for (const PathNode& node : triangle->nodes)
        QVERIFY(node.end != editor->toCanvas(QPoint(400, 100)));
    QCOMPARE(triangle->nodes.last().end, triangle->nodes.first().start);
}

void TestPictureLayerPainter::rulerMarksFollowTheCursor_data()
{
    QTest::addColumn<bool>("dragging");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<double>("x");
    QTest::newRow("drag inside") << true << QPoint(300, 200) << 300.0;
    QTest::newRow("drag right of the mark limit") << true << QPoint(700, 200) << 620.0;
    // Left of the canvas the mark stops at the canvas edge, which is the offset of 50.
    QTest::newRow("hover left of the canvas") << false << QPoint(20, 200) << 50.0;
    // The -1 is not a position. It tells the test to work out the expected value from the zoom,
    // which is not known here.
    QTest::newRow("hover right of the canvas") << false << QPoint(990, 200) << -1.0;
}

void TestPictureLayerPainter::rulerMarksFollowTheCursor()
{
    QFETCH(bool, dragging);
    QFETCH(QPoint, at);
    QFETCH(double, x);
    PictureLayerListModel* model = PictureLayerListModel::getInstance();
    // A fixed canvas size makes its right end on screen predictable, and the offset is set again
    // because other tests may have moved the view.
    model->paintWidth = 1000;
    model->paintHeight = 600;
    editor->xOffset = 50.0f;
    // The canvas ends on screen at its width times the zoom past the offset.
    const double canvasRight = 1000 * double(editor->xRatio) + 50.0;
    // Read while the button is still down: the window may send a hover
    // after the release.
    if (dragging) {
        QTest::mousePress(&window, Qt::LeftButton, Qt::NoModifier, QPoint(800, 650));
        QTest::mouseMove(&window, at);
    } else {
        QTest::mouseMove(&window, at);
        // While hovering, the text starts with the plain window position, before the part for the
        // canvas.
        QVERIFY(model->currCursorPosInfo.startsWith(QStringLiteral("x:%1 y:%2/X:").arg(at.x()).arg(at.y())));
    }
    // The mark stops at the right end of the canvas or at the cursor, whichever comes first. With
    // a zoom of 0.85 the canvas ends at 850 + 50 = 900, so a cursor at 990 gives 900.
    QCOMPARE(editor->xScaleplateTipX, x < 0 ? std::min(canvasRight, double(at.x())) : x);
    if (dragging)
        QTest::mouseRelease(&window, Qt::LeftButton, Qt::NoModifier, at);
}

// Each kind is found again by its pick colour at a point of its shape.
void TestPictureLayerPainter::everyKindPicksItself_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QPoint>("inside");
    QTest::newRow("line") << int(PictureItem::line) << QPoint(200, 200);
    // Just short of the tip at (300, 300) and slightly off the shaft, where only the head can be
    // hit.
    QTest::newRow("arrow head") << int(PictureItem::arrow) << QPoint(293, 292);
    QTest::newRow("text box") << int(PictureItem::text) << QPoint(108, 108);
    // The picture is sized by its pixels and not by p2. It starts at (100, 100) and covers 200
    // canvas pixels, which on screen depends on the zoom, so the probe stays well inside.
    QTest::newRow("image") << int(PictureItem::image) << QPoint(190, 190);
    QTest::newRow("ellipse") << int(PictureItem::ellipse) << QPoint(200, 200);
}

void TestPictureLayerPainter::everyKindPicksItself()
{
    QFETCH(int, kind);
    QFETCH(QPoint, inside);
    PictureItem* item = new PictureItem(kind);
    item->p1 = editor->toCanvas(QPoint(100, 100));
    item->p2 = editor->toCanvas(QPoint(300, 300));
    // Text, size, and picture are set whatever the kind is, so one body serves all rows.
    item->textString = QStringLiteral("Tag");
    item->pixelSize = 40;
    item->picture = QImage(200, 200, QImage::Format_ARGB32);
    item->picture.fill(Qt::blue);
    layer()->items.append(item);
    // Picking works on a drawn image: each item is painted in a colour that stands for its index,
    // and the colour under the cursor leads back to the item. The background leads to null.
    const QImage pick = editor->renderPickImage();
    QCOMPARE(editor->itemAtPickPixel(pick, inside), item);
    QCOMPARE(editor->itemAtPickPixel(pick, QPoint(700, 600)), nullptr);
    // The text's box was never set here, so drawing the pick image must have measured it.
    if (kind == PictureItem::text)
        QVERIFY(!item->textRect.isEmpty());
    if (kind == PictureItem::image) {
        // Shown one picture pixel per canvas pixel from its corner.
        QImage shown(window.size(), QImage::Format_ARGB32);
        shown.fill(Qt::white);
        QPainter painter(&shown);
        editor->paint(&painter);
        // Painting has to be finished before the pixels are read.
        painter.end();
        QCOMPARE(shown.pixelColor(inside), QColor(Qt::blue));
    }
}

void TestPictureLayerPainter::pickIndicesCountFromTheFirstItem()
{
    for (int i = 0; i < 30; ++i) {
        PictureItem* item = new PictureItem(PictureItem::rectangle);
        // Rectangles 20 wide at steps of 30, so neighbours leave a gap of 10 and cannot cover each
        // other.
        item->p1 = QPointF(30 * i, 500);
        item->p2 = QPointF(30 * i + 20, 520);
        layer()->items.append(item);
    }
    const QImage pick = editor->renderPickImage();
    // The centre of the last rectangle is at canvas (880, 510). Multiplied by the zoom and moved
    // by the offset, it gives the pixel to read; at 0.85 that is x = 748 + 50 = 798.
    const QPoint last = (QPointF(29 * 30 + 10, 510) * double(editor->xRatio)
                         + QPointF(double(editor->xOffset), double(editor->yOffset)))
                            .toPoint();
    // The mask removes the alpha byte before the comparison.
    QCOMPARE(pick.pixel(last) & 0xFFFFFF, QRgb(0x1D0080)); // 0x800000 + 29, red holding the low byte
    QCOMPARE(editor->itemAtPickPixel(pick, last), layer()->items.at(29));
}

// A loaded picture waits for a click; it lands as a picture of the height
// asked for, selected, and its outlines are traced on request.
void TestPictureLayerPainter::clickPlacesTheWaitingPicture()
{
    PictureLayerListModel* model = PictureLayerListModel::getInstance();
    model->updatePainterSize();
    QImage picture(100, 100, QImage::Format_ARGB32);
    picture.fill(Qt::black);
    // A white square in a black picture gives the tracer exactly one outline besides the frame.
    QPainter(&picture).fillRect(25, 25, 50, 50, Qt::white);
    model->setImportImage(picture, QStringLiteral("square.png"));
    model->importImageBase = QStringLiteral("data:image/png;base64,");
    model->setImageConvertHeight(20.0);
    model->setImageOffsetX(40.0f);
    model->setImageOffsetY(30.0f);
    const int before = layer()->items.size();
    // Nothing is selected yet, so there is nothing to convert. After the click the placed picture
    // is selected, and the same question is answered with yes.
    QVERIFY(!editor->getCanConvertPictures());
    QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, QPoint(500, 400));
    // Both the text form and the image are emptied by the click, so no picture is waiting any
    // more.
    QVERIFY(model->importImageBase.isEmpty());
    QVERIFY(model->importImage.isNull());
    // The height asked for is in millimetres of plate depth and is converted to canvas pixels,
    // rounded down. On a plate 120 deep with a canvas 1080 high, 20 becomes 20 * 1080 / 120 = 180.
    const int height = int(20.0 * model->paintHeight / CurrentMachinePara::getInstance()->machineDepth);
    // Makes sure that the picture of 100 pixels really has to be enlarged on this plate.
    QVERIFY(height > 100);
    QCOMPARE(layer()->items.size(), before + 1);
    PictureItem* placed = layer()->items.last();
    QCOMPARE(placed->kind, int(PictureItem::image));
    // The place comes from the two offsets set above and not from the click at (500, 400), which
    // only triggers the placing.
    QCOMPARE(placed->p1, QPointF(40, 30));
    QCOMPARE(placed->picture.height(), height);
    QCOMPARE(editor->selectedItems, QSet<PictureItem*>{placed});
    // The click leaves no selection band behind.
    QVERIFY(!model->areaSelecting);
    QVERIFY(editor->getCanConvertPictures() && editor->getCanTraceCentreLines() && editor->getCanTraceOutlines());

    model->currImageToPath();
    // The picture, its frame, and at least one inner outline, in this order. The indices used
    // below rely on it.
    QVERIFY(layer()->items.size() >= before + 3);
    const PictureItem* frame = layer()->items.at(before + 1);
    QCOMPARE(frame->kind, int(PictureItem::polygon));
    QCOMPARE(frame->traceMark, -1.0f);
    QVERIFY(std::abs(frame->bounds.top() - 30.0) <= 1.0 && std::abs(frame->bounds.left() - 40.0) <= 1.0);
    // The tracer's frame runs one pixel outside the picture.
    QVERIFY2(std::abs(frame->bounds.height() - height) <= 2.0, qPrintable(QString::number(frame->bounds.height())));
    // The white square inside is half the picture's height.
    const PictureItem* square = layer()->items.at(before + 2);
    QVERIFY2(std::abs(square->bounds.height() - height / 2.0) <= 2.0, qPrintable(QString::number(square->bounds.height())));
    for (int i = before + 1; i < layer()->items.size(); ++i)
        QCOMPARE(layer()->items.at(i)->traceMark, -1.0f);
}

// Outlines drawn for a text tag show on the canvas, are handed to the tag
// builder and become a model on the plate, though no item holds them.
void TestPictureLayerPainter::tagOutlinesShowAndBecomeTags()
{
    const QColor tagColour(0, 200, 0);
    PictureItem* outline = squarePolygon_(QPointF(100, 100), 100);
    outline->color = tagColour;
    // The outline goes only into the layer's text outlines, under the key 3, and not into its
    // items. Code that looks at items alone would miss it.
    layer()->textItems.insert(3, {outline});

    QImage shown(editor->size().toSize(), QImage::Format_ARGB32);
    shown.fill(Qt::white);
    {
        QPainter painter(&shown);
        editor->paint(&painter);
    }
    // Counts pixels of exactly the tag's colour on a white ground. Each match adds 1, as a true
    // comparison converts to 1.
    int tagPixels = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            tagPixels += shown.pixelColor(x, y) == tagColour;
    // Four edges of 85 screen pixels.
    QVERIFY2(tagPixels >= 4 * 80, qPrintable(QString::number(tagPixels)));
    // The square's corner at canvas (100, 100) is at screen (50 + 85, 40 + 85) = (135, 125) when
    // 100 canvas units take 85 pixels. It is visible there, but it is no item and must not be
    // picked.
    QVERIFY(!editor->itemAtPickPixel(editor->renderPickImage(), QPoint(135, 125)));

    PictureLayerListModel* model = PictureLayerListModel::getInstance();
    layer()->height = 2.0;
    model->isGenerateModelInPlatform = true;
    ModelSet* scene = ModelSet::getInstance();
    const int before = scene->count();
    editor->applyAllLayer();
    model->isGenerateModelInPlatform = false;
    QCOMPARE(int(TagMeshBuilder::getInstance()->outlines.size()), 1);
    QCOMPARE(scene->count(), before + 1);
    Model* tag = scene->modelAt(scene->count() - 1);
    const QVector2D a = editor->toMillimetres(QPointF(100, 100)), b = editor->toMillimetres(QPointF(200, 200));
    // The square's area in square millimetres times the layer height of 2, as for a drawn
    // rectangle.
    const double expected = double(std::abs((b.x() - a.x()) * (b.y() - a.y()))) * 2.0;
    const double volume = MeshChecks::signedVolume(tag->_m_mesh);
    QVERIFY2(std::abs(volume - expected) < 0.01 * expected, qPrintable(QString::number(volume)));
    scene->removeModel(tag);
}

// A double click on an item shows its points; on empty canvas it places a
// text tag at the canvas point under the cursor.
void TestPictureLayerPainter::doubleClickAddsATagOnlyOnEmptyCanvas_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<bool>("onItem");
    QTest::newRow("empty canvas") << QPoint(600, 450) << false;
    QTest::newRow("on a rectangle") << QPoint(200, 160) << true;
}

void TestPictureLayerPainter::doubleClickAddsATagOnlyOnEmptyCanvas()
{
    QFETCH(QPoint, at);
    QFETCH(bool, onItem);
    // The rectangle covers (100, 100) to (300, 220), so one row of the table hits its middle and
    // the other lies clear of it.
    drawRectangle_(QPoint(100, 100), QPoint(300, 220));
    QTest::mouseDClick(&window, Qt::LeftButton, Qt::NoModifier, at);
    DynGenerateAddTagItemListModel* tags = DynGenerateAddTagItemListModel::getInstance();
    QCOMPARE(editor->controlPointsShown, onItem);
    QCOMPARE(tags->rowCount(), onItem ? 0 : 1);
    // The tag is kept in its own list; the layer still holds only the rectangle.
    QCOMPARE(layer()->items.size(), 1);
    if (!onItem) {
        const QPointF canvas = editor->toCanvas(at);
        const int id = tags->getID(0);
        // The tag list stores its start as float, so the canvas position is narrowed in the same
        // way before comparing.
        QCOMPARE(tags->getStartX(id), float(canvas.x()));
        QCOMPARE(tags->getStartY(id), float(canvas.y()));
    }
}

// A band picks the tags anchored inside it and keeps those picked before;
// a plain click drops them all.
void TestPictureLayerPainter::bandPicksTheTagsItCovers()
{
    DynGenerateAddTagItemListModel* tags = DynGenerateAddTagItemListModel::getInstance();
    const QList<QPoint> anchors{{150, 150}, {400, 150}, {600, 400}};
    for (const QPoint& screen : anchors) {
        // Tags are anchored in canvas units, while the bands below are dragged in screen pixels.
        const QPointF canvas = editor->toCanvas(screen);
        tags->addTag(float(canvas.x()), float(canvas.y()));
    }
    // Reads the state of each tag in row order, which is the order in which they were added.
    auto picked = [tags] {
        QList<bool> states;
        for (int row = 0; row < tags->rowCount(); ++row)
            states.append(tags->getObjIsSelect(tags->getID(row)));
        return states;
    };
    drag(QPoint(100, 100), QPoint(200, 200));
    QCOMPARE(picked(), (QList<bool>{true, false, false}));
    drag(QPoint(550, 350), QPoint(650, 450));
    // The second band covers only the third tag. The first stays picked without Shift or Ctrl
    // being held.
    QCOMPARE(picked(), (QList<bool>{true, false, true}));
    QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, QPoint(800, 600));
    QCOMPARE(picked(), (QList<bool>{false, false, false}));
}

// W, H and the centre shown in the panel follow the selection as it is
// picked, moved, banded and dropped.
void TestPictureLayerPainter::selectionSizeFollowsPicksMovesAndBands()
{
    PictureLayerListModel* model = PictureLayerListModel::getInstance();
    PictureItem* first = drawRectangle_(QPoint(100, 100), QPoint(300, 220));
    PictureItem* second = drawRectangle_(QPoint(400, 300), QPoint(500, 400));
    // The panel holds a centre and a size. The rectangle is rebuilt from them, with its left edge
    // at the centre minus half the width, so it can be compared with an item's bounds.
    auto geometry = [model] { return QRectF(QPointF(model->itemPosX - model->itemSizeX / 2, model->itemPosY - model->itemSizeY / 2), QSizeF(model->itemSizeX, model->itemSizeY)); };
    auto near = [](const QRectF& a, const QRectF& b) {
        // All four differences are summed, so one small limit covers position and size together.
        return std::abs(a.left() - b.left()) + std::abs(a.top() - b.top()) + std::abs(a.width() - b.width())
                   + std::abs(a.height() - b.height()) < 1e-3;
    };

    QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, QPoint(200, 160));
    QVERIFY(near(geometry(), first->bounds.normalized()));
    drag(QPoint(200, 160), QPoint(260, 200));
    // The bounds are read again after the drag, so the panel has to show the moved place and not
    // the one from the click.
    QVERIFY(near(geometry(), first->bounds.normalized()));
    QVERIFY(model->itemSizeX_mm > 0.0);

    QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, QPoint(800, 600));
    // With nothing selected the size goes back to 0 and does not keep the last item's value.
    QCOMPARE(model->itemSizeX, 0.0);
    drag(QPoint(80, 80), QPoint(550, 450));
    QCOMPARE(editor->selectedItems.size(), 2);
    // For several items the panel shows the rectangle that encloses them all.
    QVERIFY(near(geometry(), first->bounds.normalized().united(second->bounds.normalized())));
}

void TestPictureLayerPainter::panAndZoomTellTheTagList_data()
{
    QTest::addColumn<bool>("wheel");
    QTest::newRow("right-button pan") << false;
    QTest::newRow("wheel zoom") << true;
}

void TestPictureLayerPainter::panAndZoomTellTheTagList()
{
    QFETCH(bool, wheel);
    DynGenerateAddTagItemListModel* tags = DynGenerateAddTagItemListModel::getInstance();
    QSignalSpy offset(tags, &DynGenerateAddTagItemListModel::xOffset_Notify);
    QSignalSpy ratio(tags, &DynGenerateAddTagItemListModel::xRatio_Notify);
    // The editor is shared, so offset and zoom are kept here and written back at the end.
    const float xOffset = editor->xOffset, xRatio = editor->xRatio, yOffset = editor->yOffset;
    if (wheel) {
        const QPoint at(420, 330);
        QWheelEvent event(QPointF(at), window.mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(editor, &event);
    } else {
        // The right button pans only where it hits no shown point; this layer is empty, so the
        // view moves.
        QTest::mousePress(&window, Qt::RightButton, Qt::NoModifier, QPoint(700, 500));
        QTest::mouseMove(&window, QPoint(720, 510));
        QTest::mouseRelease(&window, Qt::RightButton, Qt::NoModifier, QPoint(720, 510));
    }
    // Both notices are expected for either gesture, though a pan leaves the zoom unchanged. Tags
    // on screen are placed from both values.
    QVERIFY(!offset.isEmpty() && !ratio.isEmpty());
    QCOMPARE(tags->getXOffset(), editor->xOffset);
    QCOMPARE(tags->getXRatio(), editor->xRatio);
    editor->xOffset = xOffset;
    editor->yOffset = yOffset;
    editor->xRatio = editor->yRatio = xRatio;
}

// An outline traced from a picture (mark -1) loses the inner points of its
// straight edges; a drawn polyline keeps every point.
void TestPictureLayerPainter::tracedPolylinesAreThinned_data()
{
    QTest::addColumn<float>("traceMark");
    QTest::addColumn<int>("innerPointsKept");
    QTest::newRow("traced") << -1.0f << 0;
    // Each of the three checked edges has 39 points between its corners, so 117 must survive for a
    // drawn polyline.
    QTest::newRow("drawn") << 0.0f << 3 * 39;
}

void TestPictureLayerPainter::tracedPolylinesAreThinned()
{
    QFETCH(float, traceMark);
    QFETCH(int, innerPointsKept);
    // A 40 x 40 square sampled at every pixel, open at its start.
    QVector<QPointF> samples;
    // Each loop stops one step short of the next corner, so the 160 samples hold no point twice.
    // The last is (100, 101), which leaves the path open by one step.
    for (int i = 0; i < 40; ++i)
        samples << QPointF(100 + i, 100);
    for (int i = 0; i < 40; ++i)
        samples << QPointF(140, 100 + i);
    for (int i = 0; i < 40; ++i)
        samples << QPointF(140 - i, 140);
    for (int i = 0; i < 40; ++i)
        samples << QPointF(100, 140 - i);
    PictureItem* polyline = new PictureItem(PictureItem::polyline);
    polyline->traceMark = traceMark;
    polyline->nodes.append(PathNode::figureStart(samples.first()));
    for (int i = 1; i < samples.size(); ++i)
        polyline->nodes.append(PathNode::straight(samples.at(i - 1), samples.at(i)));
    layer()->items.append(polyline);

    QVector<QVector<QVector2D>> outlines;
    editor->collectLayerOutlines(outlines);
    QCOMPARE(outlines.size(), 1);
    const QVector<QVector2D>& outline = outlines.first();
    // Thinning may remove points only along an edge. The corners have to stay in both rows, or the
    // shape itself would change.
    for (const QPointF& corner : {QPointF(140, 100), QPointF(140, 140), QPointF(100, 140)})
        QVERIFY(outline.contains(editor->toMillimetres(corner)));
    // The top, right and bottom edges; the closing edge may be resampled.
    int inner = 0;
    for (int i = 1; i < 40; ++i)
        for (const QPointF& p : {QPointF(100 + i, 100), QPointF(140, 100 + i), QPointF(140 - i, 140)})
            inner += outline.contains(editor->toMillimetres(p));
    // All or nothing: 0 of 117 for the traced outline, 117 for the drawn one.
    QCOMPARE(inner, innerPointsKept);
}

QList<PictureItem*> TestPictureLayerPainter::outlinesOf_(const QString& text, const QPointF& at, int size)
{
    // Draws with the current font into a list of its own, to be compared with what the editor
    // made. The caller owns these items and must delete them.
    QList<PictureItem*> outlines;
    FontGlyphPath::getInstance()->drawText(text, outlines, at, size);
    return outlines;
}

QRectF TestPictureLayerPainter::boundsOf_(const QList<PictureItem*>& items)
{
    // Starts as a null rectangle, which adds nothing when united with another, so the result
    // covers exactly the items; an empty list gives a null rectangle.
    QRectF bounds;
    for (const PictureItem* item : items)
        bounds |= item->bounds;
    return bounds;
}

void TestPictureLayerPainter::textToolClickOpensEntryThere()
{
    PictureLayerListModel* model = PictureLayerListModel::getInstance();
    model->switchDrawTool(QStringLiteral("text"));
    QSignalSpy xSpy(model, &PictureLayerListModel::xPosition_Notify);
    QSignalSpy appendingSpy(model, &PictureLayerListModel::drawTextAppending_Notify);
    QSignalSpy nameSpy(model, &PictureLayerListModel::textObjectName_Notify);
    QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, QPoint(300, 200));
    // The position for the entry field is in window pixels, while textPos holds the same point in
    // canvas units for the outlines.
    QCOMPARE(model->xPosition, 300);
    QCOMPARE(model->yPosition, 200);
    QCOMPARE(model->textPos, editor->toCanvas(QPointF(300, 200)));
    QVERIFY(model->drawTextAppending);
    QCOMPARE(xSpy.count(), 1);
    QCOMPARE(appendingSpy.count(), 1);
    QCOMPARE(nameSpy.count(), 1);
    // Each click names a new text with the next number.
    bool isNumber = false;
    // The counter runs on through the program, so its value is not known here. Only the step to
    // the next number can be checked.
    const int first = model->textObjectName.toInt(&isNumber);
    QVERIFY(isNumber);
    QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, QPoint(300, 200));
    QCOMPARE(model->textObjectName, QString::number(first + 1));
    // The second click is at the same place, yet the notice comes again. An entry field listening
    // to it would otherwise not react to the new click.
    QCOMPARE(xSpy.count(), 2);
    // The click itself draws nothing.
    QVERIFY(layer()->items.isEmpty());
}

// Typing on while entry is open replaces the text's outlines with those of
// the longer text; a new click starts a text of its own.
void TestPictureLayerPainter::appendingRedrawsOneTextObject()
{
    PictureLayerListModel* model = PictureLayerListModel::getInstance();
    model->switchDrawTool(QStringLiteral("text"));
    QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, QPoint(200, 150));
    // Kept from the first click, because the later click at (200, 400) replaces textPos.
    const QPointF at = model->textPos;
    model->drawText(QStringLiteral("AB"));
    model->drawText(QStringLiteral("ABC"));
    const QList<PictureItem*> expected = outlinesOf_(QStringLiteral("ABC"), at, model->pixelSize);
    // If the outlines of "AB" had stayed, there would be more items than "ABC" has alone.
    QCOMPARE(layer()->items.size(), expected.size());
    QCOMPARE(boundsOf_(layer()->items), boundsOf_(expected));
    qDeleteAll(expected);

    // Outlines the user deleted meanwhile are not touched again.
    keyClick_(Qt::Key_A, Qt::ControlModifier);
    keyClick_(Qt::Key_Delete);
    QVERIFY(layer()->items.isEmpty());
    model->drawText(QStringLiteral("ABCD"));
    // The text appears again in full after its earlier outlines were deleted. Their count marks
    // where the next text's items begin.
    const int text = layer()->items.size();
    QVERIFY(text > 0);

    QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, QPoint(200, 400));
    model->drawText(QStringLiteral("E"));
    const QList<PictureItem*> second = outlinesOf_(QStringLiteral("E"), model->textPos, model->pixelSize);
    QCOMPARE(layer()->items.size(), text + second.size());
    // The items from this index on belong to the second text and must lie at the second click.
    QCOMPARE(boundsOf_(layer()->items.mid(text)), boundsOf_(second));
    qDeleteAll(second);
}

void TestPictureLayerPainter::entryEndsOnEscapeAndToolChanges_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("escape") << "escape";
    QTest::newRow("another tool") << "tool";
    QTest::newRow("another shape") << "type";
}

// After entry ends, drawing the text again adds a second copy instead of
// replacing the first.
void TestPictureLayerPainter::entryEndsOnEscapeAndToolChanges()
{
    QFETCH(QString, how);
    PictureLayerListModel* model = PictureLayerListModel::getInstance();
    model->switchDrawTool(QStringLiteral("text"));
    QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, QPoint(250, 250));
    model->drawText(QStringLiteral("O"));
    // The number of outlines for one copy of the text. It depends on the font, so it is measured
    // and not assumed.
    const int once = layer()->items.size();
    const QString name = model->textObjectName;
    if (how == QLatin1String("escape")) {
        keyClick_(Qt::Key_Escape);
        QCOMPARE(model->toolMode, 0);
        // Escape also moves on to the next number, so what is typed next does not carry the
        // finished text's name.
        QCOMPARE(model->textObjectName, QString::number(name.toInt() + 1));
    } else if (how == QLatin1String("tool")) {
        model->switchDrawTool(QStringLiteral("select"));
    } else {
        model->switchDrawType(QStringLiteral("ellipse"));
    }
    QVERIFY(!model->drawTextAppending);
    model->drawText(QStringLiteral("O"));
    // Twice the count proves that the first copy was kept; with entry still open the second call
    // would have replaced it.
    QCOMPARE(layer()->items.size(), 2 * once);
}

// Plug-in packages, settings and models dropped on the designer are not
// opened from there: only pictures and drawings are.
void TestPictureLayerPainter::dropOpensOnlyPicturesAndSvg()
{
    // The mixed list checks more than the types: .PNG in capitals and a name with a space after
    // the suffix have to pass as well. The files need not exist, since nothing opens them here.
    const QStringList dropped{"/tmp/logo.PNG", "/tmp/tool.zip", "/tmp/settings.ini", "/tmp/part.stl",
                              "/tmp/photo.jpeg", "/tmp/shape.svg", "/tmp/old.bmp", "/tmp/anim.gif", "/tmp/pic.jpg",
                              "/tmp/named.png "};
    QList<QUrl> urls;
    for (const QString& path : dropped)
        urls << QUrl::fromLocalFile(path);
    QMimeData data;
    data.setUrls(urls);
    // The files a drop asks to open are taken down, not opened.
    UserFileRequests* requests = UserFileRequests::getInstance();
    ModelFileService* service = ModelFileService::getInstance();
    // The check also proves that the connection existed. Without this step the service would try
    // to load the paths, and connecting it again below restores what was there before.
    QVERIFY(QObject::disconnect(requests, &UserFileRequests::openRequested, service, &ModelFileService::loadFile));
    QSignalSpy opened(requests, &UserFileRequests::openRequested);
    QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // A drop is preceded by an enter event, which the editor has to accept for the drop to be
    // offered to it at all.
    QCoreApplication::sendEvent(editor, &enter);
    QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(editor, &drop);
    // Connected again before the checks, so a failure below does not leave the service cut off
    // from its requests.
    QObject::connect(requests, &UserFileRequests::openRequested, service, &ModelFileService::loadFile);
    QVERIFY(enter.isAccepted());
    QStringList openedPaths;
    // qAsConst keeps the loop from detaching the spy's list.
    for (const QList<QVariant>& call : qAsConst(opened))
        openedPaths << call.at(0).toString();
    // Seven of the ten paths are asked for, in the order in which they were dropped and with their
    // spelling unchanged.
    QCOMPARE(openedPaths, (QStringList{"/tmp/logo.PNG", "/tmp/photo.jpeg", "/tmp/shape.svg", "/tmp/old.bmp",
                                           "/tmp/anim.gif", "/tmp/pic.jpg", "/tmp/named.png "}));
}

QTEST_MAIN(TestPictureLayerPainter)
#include "tst_PictureLayerPainter.moc"
