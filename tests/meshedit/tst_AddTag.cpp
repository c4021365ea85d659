#include <QPainterPath>
#include <QTest>

#include <cmath>
#include <tuple>

#include "common/ScannedMeshes.h"
#include "core/Model.h"
#include "io/PictureItem.h"
#include "meshedit/support/EditScene.h"
#include "picture/FontGlyphPath.h"
#include "picture/PictureLayer.h"
#include "picture/PictureLayerListModel.h"
#include "picture/TagMeshBuilder.h"
#include "support/MeshChecks.h"
#include "tools/ToolsProxy.h"
#include "ui/DialogManage.h"
#include "view/WindowOpPara.h"
#include "scene/WindowOpHub.h"

namespace {

constexpr double kMmPerPixel = 0.1;
constexpr float kDepth = 1.0f;

double loopArea(const QPolygonF& loop)
{
    double twice = 0.0;
    for (int i = 0; i < loop.size(); ++i) {
        const QPointF& a = loop[i];
        const QPointF& b = loop[(i + 1) % loop.size()];
        twice += a.x() * b.y() - b.x() * a.y();
    }
    return twice / 2.0;
}

// The text's glyph contours, flattened and turned into millimetres (y up),
// and the area they enclose by the even-odd rule.
QVector<QVector<QVector2D>> textOutlines(const QString& text, double* area)
{
    QList<PictureItem*> items;
    FontGlyphPath::getInstance()->drawText(text, items, QPointF(0, 0), 100);
    QPainterPath path;
    for (const PictureItem* item : qAsConst(items)) {
        for (const PathNode& node : item->nodes) {
            if (node.type == PathNode::moveTo)
                path.moveTo(node.start);
            else
                path.cubicTo(node.c1, node.c2, node.end);
        }
    }
    qDeleteAll(items);
    QVector<QVector<QVector2D>> outlines;
    *area = 0.0;
    for (const QPolygonF& loop : path.toSubpathPolygons()) {
        QVector<QVector2D> mm;
        for (const QPointF& p : loop)
            mm.append(QVector2D(float(p.x() * kMmPerPixel), float(-p.y() * kMmPerPixel)));
        if (mm.size() > 1 && mm.first() == mm.last())
            mm.removeLast();
        outlines.append(mm);
        // Glyph holes run against their outer contour, so signed areas add up.
        *area += loopArea(loop) * kMmPerPixel * kMmPerPixel;
    }
    *area = std::abs(*area);
    return outlines;
}

float worldTop(Model* model)
{
    float top = -1e9f;
    for (const QVector3D& c : editscene::corners(model))
        top = std::max(top, c.z());
    return top + model->_m_position.z() + model->_m_lift;
}

void hoverTopOf(Model* model, float top)
{
    WindowOpPara* view = WindowOpPara::getInstance();
    view->isHoverModel = true;
    view->hoveredModel = model;
    view->pickPoint = QVector3D(model->_m_position.x(), model->_m_position.y(), top);
    view->pickNormal = QVector3D(0, 0, 1);
    view->viewRotateMatrix.setToIdentity();
}

// The slab's edge faults and the volume it encloses.
struct SlabShape
{
    MeshChecks::EdgeReport edges;
    double volume = 0.0;
};

SlabShape shapeOf(const QVector<QVector3D>& corners)
{
    Model slab{QString()};
    for (int i = 0; i + 2 < corners.size(); i += 3)
        slab._m_mesh.addTriangle(corners[i], corners[i + 1], corners[i + 2]);
    return {MeshChecks::edgeReport(slab._m_mesh), MeshChecks::signedVolume(slab._m_mesh)};
}

const ScannedMeshes::Scan* anyScanNamed(const QString& name)
{
    static const std::vector<ScannedMeshes::Scan> scans = ScannedMeshes::allScans();
    for (const ScannedMeshes::Scan& s : scans)
        if (name == QLatin1String(s.name))
            return &s;
    return nullptr;
}

std::vector<QVector3D> worldCorners(Model* model)
{
    const QVector3D origin = model->_m_position + QVector3D(0, 0, model->_m_lift);
    std::vector<QVector3D> world = editscene::corners(model);
    for (QVector3D& c : world)
        c += origin;
    return world;
}

} // namespace

class TestAddTag : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void tagSlabIsClosed_data();
    void tagSlabIsClosed();
    void tagChangesTheVolume_data();
    void tagChangesTheVolume();
    void sideFaceWrapsTheTag();
    void slopedFaceKeepsTheDesignSize_data();
    void slopedFaceKeepsTheDesignSize();
    void turnedModelTakesTheTagWhereShown();
    void clickWithoutATagKeepsTheModel_data();
    void clickWithoutATagKeepsTheModel();
    void designReadsTheRightWayRound_data();
    void designReadsTheRightWayRound();
    void tagOnScans_data();
    void tagOnScans();

private:
    double textArea = 0.0;
};

void TestAddTag::initTestCase()
{
    // The program makes the operations at start-up; the click handler is one of them.
    ToolsProxy::getInstance();
    TagMeshBuilder::getInstance()->setOutlines(textOutlines(QStringLiteral("Tag"), &textArea));
    QVERIFY(textArea > 10.0);
    PictureLayerListModel* designer = PictureLayerListModel::getInstance();
    designer->currLayer();
    designer->set_layerHeight(kDepth);
}

void TestAddTag::tagSlabIsClosed_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("clockwise");
    QTest::newRow("text") << QStringLiteral("Tag") << false;
    QTest::newRow("one letter") << QStringLiteral("B") << false;
    QTest::newRow("letters beyond ASCII") << QStringLiteral("Åßø Ğüç ЖЯ") << false;
    QTest::newRow("letters no font may have") << QStringLiteral("A\u4e2d\u6587\U0001F600") << false;
    QTest::newRow("long text") << QStringLiteral("Prepared for printing on the thirtieth of December, lot 4711-B") << false;
    QTest::newRow("blanks only") << QStringLiteral("   ") << false;
    QTest::newRow("square") << QString() << false;
    QTest::newRow("clockwise square") << QString() << true;
}

void TestAddTag::tagSlabIsClosed()
{
    QFETCH(QString, text);
    QFETCH(bool, clockwise);
    double area = 25.0;
    QVector<QVector<QVector2D>> square{{{0, 0}, {5, 0}, {5, 5}, {0, 5}}};
    if (clockwise)
        std::reverse(square[0].begin(), square[0].end());
    TagMeshBuilder::getInstance()->setOutlines(text.isNull() ? square : textOutlines(text, &area));
    editscene::clear();
    Model* cube = editscene::addModel(MeshGenerators::cube(QVector3D(-15, -15, 0), 30));
    TagMeshBuilder::Placement placement;
    placement.model = cube;
    placement.point = QVector3D(cube->_m_position.x(), cube->_m_position.y(), 5.0f);
    placement.normal = QVector3D(0, 0, 1);
    placement.height = kDepth;
    QVector<QVector3D> corners;
    TagMeshBuilder::getInstance()->buildTagMesh(placement, corners);
    // Blanks draw nothing, so there is no tag to place.
    QCOMPARE(corners.isEmpty(), area == 0.0);
    if (corners.isEmpty())
        return;
    const SlabShape slab = shapeOf(corners);
    QCOMPARE(slab.edges.nonManifold, 0);
    QCOMPARE(slab.edges.border, 0);
    QCOMPARE(slab.edges.misoriented, 0);
    const double volume = slab.volume;
    QVERIFY2(std::abs(volume - 2.0 * kDepth * area) < 0.02 * volume, qPrintable(QString::number(volume)));
}

void TestAddTag::tagChangesTheVolume_data()
{
    QTest::addColumn<bool>("raised");
    QTest::addColumn<bool>("text");
    QTest::newRow("square raised") << true << false;
    QTest::newRow("square engraved") << false << false;
    QTest::newRow("text raised") << true << true;
    QTest::newRow("text engraved") << false << true;
}

// The click path: the tag goes onto the top face of the cube under the mouse;
// undo brings the cube back, redo applies the same tag again.
void TestAddTag::tagChangesTheVolume()
{
    QFETCH(bool, raised);
    QFETCH(bool, text);
    double area = 25.0;
    if (text)
        TagMeshBuilder::getInstance()->setOutlines(textOutlines(QStringLiteral("Tag"), &area));
    else
        TagMeshBuilder::getInstance()->setOutlines({{{0, 0}, {5, 0}, {5, 5}, {0, 5}}});
    editscene::clear();
    Model* cube = editscene::addModel(MeshGenerators::cube(QVector3D(-15, -15, 0), 30));
    const double before = editscene::volume(cube);
    const auto cubeCorners = editscene::corners(cube);
    hoverTopOf(cube, worldTop(cube));
    DialogManage* dialogs = DialogManage::getInstance();
    dialogs->setDialogAddTagVisible(true);
    dialogs->setAddTagConvexFlag(raised);

    WindowOpPara::getInstance()->mouseLeftPress_Sig(Qt::LeftButton, Qt::ShiftModifier);
    QCOMPARE(editscene::volume(cube), before);

    WindowOpPara::getInstance()->mouseLeftPress_Sig(Qt::LeftButton, Qt::NoModifier);
    const double expected = before + (raised ? 1.0 : -1.0) * area * kDepth;
    const double after = editscene::volume(cube);
    QVERIFY(editscene::corners(cube) != cubeCorners);
    QVERIFY2(std::abs(after - expected) < 0.02 * area * kDepth,
             qPrintable(QStringLiteral("%1 instead of %2").arg(after).arg(expected)));
    QVERIFY(editscene::closed(cube));
    const auto tagged = editscene::corners(cube);

    editscene::undoAndWait();
    QVERIFY(editscene::corners(cube) == cubeCorners);
    // The mouse has gone elsewhere: redo still gives the first result.
    WindowOpPara::getInstance()->isHoverModel = false;
    editscene::redoAndWait();
    QVERIFY(editscene::corners(cube) == tagged);
    dialogs->setDialogAddTagVisible(false);
}

// A side face bends the design along the cube's section at the hover
// height; on a flat face wider than the design the slab keeps its volume.
void TestAddTag::sideFaceWrapsTheTag()
{
    TagMeshBuilder* builder = TagMeshBuilder::getInstance();
    builder->setOutlines({{{0, 0}, {5, 0}, {5, 5}, {0, 5}}});
    editscene::clear();
    Model* cube = editscene::addModel(MeshGenerators::cube(QVector3D(-15, -15, 0), 30));
    TagMeshBuilder::Placement placement;
    placement.model = cube;
    placement.point = cube->_m_position + QVector3D(15, 2, 1);
    placement.normal = QVector3D(1, 0, 0);
    placement.height = kDepth;
    QVector<QVector3D> corners;
    const int cuts = builder->sectionCuts;
    builder->buildTagMesh(placement, corners);
    QVERIFY(!corners.isEmpty());
    const SlabShape slab = shapeOf(corners);
    QCOMPARE(slab.edges.border, 0);
    QCOMPARE(slab.edges.misoriented, 0);
    const double volume = slab.volume;
    QVERIFY2(std::abs(volume - 2.0 * kDepth * 25.0) < 0.02 * 50.0, qPrintable(QString::number(volume)));
    float xmin = 1e9f, xmax = -1e9f;
    for (const QVector3D& c : corners) {
        xmin = std::min(xmin, c.x());
        xmax = std::max(xmax, c.x());
    }
    QCOMPARE(xmin, 15.0f - kDepth);
    QCOMPARE(xmax, 15.0f + kDepth);

    // The preview asks again every frame: the section is cut once.
    builder->buildTagMesh(placement, corners);
    QCOMPARE(builder->sectionCuts, cuts + 1);
    placement.point += QVector3D(0, 0, 2);
    builder->buildTagMesh(placement, corners);
    QCOMPARE(builder->sectionCuts, cuts + 2);

    // A design wider than the walked section gives no tag.
    builder->setOutlines({{{0, 0}, {200, 0}, {200, 5}, {0, 5}}});
    builder->buildTagMesh(placement, corners);
    QVERIFY(corners.isEmpty());
}

void TestAddTag::slopedFaceKeepsTheDesignSize_data()
{
    QTest::addColumn<float>("lean");
    QTest::newRow("upright face") << 0.0f;
    QTest::newRow("face at 45 degrees") << 1.0f;
    QTest::newRow("face nearly level") << 6.0f;
}

// The design's y runs up the face in millimetres however the face leans:
// a 5 mm square stays 5 mm along the slope and keeps its volume.
void TestAddTag::slopedFaceKeepsTheDesignSize()
{
    QFETCH(float, lean);
    TagMeshBuilder* builder = TagMeshBuilder::getInstance();
    builder->setOutlines({{{0, 0}, {5, 0}, {5, 5}, {0, 5}}});
    editscene::clear();
    // A cube sheared so that its +x side leans back by `lean` per height.
    editscene::TriangleList sheared = MeshGenerators::cube(QVector3D(-15, -15, 0), 30);
    for (QVector3D& p : sheared)
        p.setX(p.x() - lean * p.z());
    Model* block = editscene::addModel(sheared);
    const QVector3D normal = QVector3D(1, 0, lean).normalized();
    TagMeshBuilder::Placement placement;
    placement.model = block;
    // The middle of the leaning face; the model keeps the place it was made at.
    placement.point = QVector3D(15 - lean * 15, 0, 15);
    placement.normal = normal;
    placement.height = kDepth;
    QVector<QVector3D> corners;
    builder->buildTagMesh(placement, corners);
    QVERIFY(!corners.isEmpty());
    const double volume = shapeOf(corners).volume;
    QVERIFY2(std::abs(volume - 2.0 * kDepth * 25.0) < 0.02 * 50.0, qPrintable(QString::number(volume)));
    const QVector3D upSlope = QVector3D::crossProduct(QVector3D::crossProduct(normal, QVector3D(0, 0, 1)), normal).normalized();
    float low = 1e9f, high = -1e9f;
    for (const QVector3D& c : corners) {
        low = std::min(low, QVector3D::dotProduct(c, upSlope));
        high = std::max(high, QVector3D::dotProduct(c, upSlope));
    }
    QVERIFY2(std::abs(high - low - 5.0f) < 0.01f, qPrintable(QString::number(high - low)));
}

// A turn the user gave the model is drawn at once but baked into its
// vertices only by a later edit: the tag must wrap the model as shown.
void TestAddTag::turnedModelTakesTheTagWhereShown()
{
    TagMeshBuilder* builder = TagMeshBuilder::getInstance();
    builder->setOutlines({{{0, 0}, {5, 0}, {5, 5}, {0, 5}}});
    editscene::clear();
    Model* cube = editscene::addModel(MeshGenerators::cube(QVector3D(-15, -15, 0), 30));
    cube->addRotationStep(2, 30.0f);
    QMatrix4x4 shown;
    cube->getModelMatrix(shown);
    // The middle of the side face that faced +x before the turn.
    const QVector3D normal = shown.mapVector(QVector3D(1, 0, 0)).normalized();
    const QVector3D centre = shown.map(QVector3D(0, 0, 0));
    TagMeshBuilder::Placement placement;
    placement.model = cube;
    placement.point = centre + 15.0f * normal;
    placement.normal = normal;
    placement.height = kDepth;
    QVector<QVector3D> corners;
    builder->buildTagMesh(placement, corners);
    QVERIFY(!corners.isEmpty());
    const QVector3D origin = cube->_m_position + QVector3D(0, 0, cube->_m_lift);
    for (const QVector3D& c : corners) {
        const float out = QVector3D::dotProduct(c + origin - placement.point, normal);
        QVERIFY2(std::abs(out) <= kDepth + 1e-3f, qPrintable(QString::number(out)));
        QVERIFY((c + origin).distanceToPoint(placement.point) < 5.0f);
    }
    QVERIFY(std::abs(shapeOf(corners).volume - 2.0 * kDepth * 25.0) < 0.02 * 50.0);

    // The click bakes the turn and raises the tag there.
    WindowOpPara* view = WindowOpPara::getInstance();
    view->isHoverModel = true;
    view->hoveredModel = cube;
    view->pickPoint = placement.point;
    view->pickNormal = normal;
    PictureLayerListModel::getInstance()->set_layerHeight(kDepth);
    DialogManage* dialogs = DialogManage::getInstance();
    dialogs->setDialogAddTagVisible(true);
    dialogs->setAddTagConvexFlag(true);
    const double before = editscene::volume(cube);
    view->mouseLeftPress_Sig(Qt::LeftButton, Qt::NoModifier);
    dialogs->setDialogAddTagVisible(false);
    QVERIFY(editscene::closed(cube));
    const double grown = editscene::volume(cube) - before;
    QVERIFY2(std::abs(grown - 25.0 * kDepth) < 0.02 * 25.0, qPrintable(QString::number(grown)));
}

void TestAddTag::clickWithoutATagKeepsTheModel_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("side");
    QTest::newRow("blanks only on the top") << QStringLiteral("   ") << false;
    QTest::newRow("blanks only on a side") << QStringLiteral("   ") << true;
    QTest::newRow("wider than the model") << QStringLiteral("A rather long line of text that will not fit") << true;
}

// A click that has no tag to press leaves the model as it was, closed and
// in its place, and its undo changes nothing.
void TestAddTag::clickWithoutATagKeepsTheModel()
{
    QFETCH(QString, text);
    QFETCH(bool, side);
    double area = 0.0;
    TagMeshBuilder::getInstance()->setOutlines(textOutlines(text, &area));
    editscene::clear();
    Model* cube = editscene::addModel(MeshGenerators::cube(QVector3D(-15, -15, 0), 30));
    const std::vector<QVector3D> world = worldCorners(cube);
    WindowOpPara* view = WindowOpPara::getInstance();
    view->isHoverModel = true;
    view->hoveredModel = cube;
    view->pickPoint = side ? QVector3D(15, 2, 10) : QVector3D(2, 2, 30);
    view->pickNormal = side ? QVector3D(1, 0, 0) : QVector3D(0, 0, 1);
    view->viewRotateMatrix.setToIdentity();
    DialogManage* dialogs = DialogManage::getInstance();
    dialogs->setDialogAddTagVisible(true);
    dialogs->setAddTagConvexFlag(true);
    view->mouseLeftPress_Sig(Qt::LeftButton, Qt::NoModifier);
    dialogs->setDialogAddTagVisible(false);
    QVERIFY(editscene::closed(cube));
    std::vector<QVector3D> after = worldCorners(cube), expected = world;
    const auto less = [](const QVector3D& a, const QVector3D& b) {
        return std::make_tuple(a.x(), a.y(), a.z()) < std::make_tuple(b.x(), b.y(), b.z());
    };
    std::sort(after.begin(), after.end(), less);
    std::sort(expected.begin(), expected.end(), less);
    QCOMPARE(after, expected);
    editscene::undoAndWait();
    QCOMPARE(worldCorners(cube), world);
}

void TestAddTag::designReadsTheRightWayRound_data()
{
    QTest::addColumn<QVector3D>("point");
    QTest::addColumn<QVector3D>("normal");
    QTest::addColumn<QVector3D>("right");
    QTest::addColumn<QVector3D>("up");
    QTest::newRow("top face") << QVector3D(0, 0, 30) << QVector3D(0, 0, 1) << QVector3D(1, 0, 0) << QVector3D(0, 1, 0);
    QTest::newRow("side face") << QVector3D(15, 0, 15) << QVector3D(1, 0, 0) << QVector3D(0, 1, 0) << QVector3D(0, 0, 1);
    QTest::newRow("back face") << QVector3D(0, 15, 15) << QVector3D(0, 1, 0) << QVector3D(-1, 0, 0) << QVector3D(0, 0, 1);
    // The wall of a cavity, seen from inside it.
    QTest::newRow("cavity wall") << QVector3D(-10, 0, 15) << QVector3D(1, 0, 0) << QVector3D(0, 1, 0) << QVector3D(0, 0, 1);
}

// An L whose foot points right: seen from outside the face it reads as
// drawn, never mirrored or upside down.
void TestAddTag::designReadsTheRightWayRound()
{
    QFETCH(QVector3D, point);
    QFETCH(QVector3D, normal);
    QFETCH(QVector3D, right);
    QFETCH(QVector3D, up);
    TagMeshBuilder* builder = TagMeshBuilder::getInstance();
    builder->setOutlines({{{0, 0}, {6, 0}, {6, 2}, {2, 2}, {2, 6}, {0, 6}}});
    editscene::clear();
    const editscene::TriangleList hollowBox = MeshGenerators::joined(
        MeshGenerators::cube(QVector3D(-15, -15, 0), 30),
        MeshGenerators::insideOut(MeshGenerators::cube(QVector3D(-10, -10, 5), 20)));
    Model* box = editscene::addModel(hollowBox);
    TagMeshBuilder::Placement placement;
    placement.model = box;
    placement.point = point;
    placement.normal = normal;
    placement.height = kDepth;
    QVector<QVector3D> corners;
    builder->buildTagMesh(placement, corners);
    QVERIFY(!corners.isEmpty());
    // The foot, the lowest 2 mm of the design, reaches 3 mm right of the
    // middle; the stem above it only 1 mm left of it.
    const QVector3D origin = box->_m_position + QVector3D(0, 0, box->_m_lift);
    float footRight = -1e9f, stemRight = -1e9f;
    for (const QVector3D& c : corners) {
        const QVector3D d = c + origin - point;
        const float across = QVector3D::dotProduct(d, right), height = QVector3D::dotProduct(d, up);
        if (height < -1.5f)
            footRight = std::max(footRight, across);
        else if (height > 0.5f)
            stemRight = std::max(stemRight, across);
    }
    QVERIFY2(std::abs(footRight - 3.0f) < 0.05f && std::abs(stemRight + 1.0f) < 0.05f,
             qPrintable(QStringLiteral("foot to %1, stem to %2").arg(footRight).arg(stemRight)));
}

void TestAddTag::tagOnScans_data()
{
    QTest::addColumn<QString>("scan");
    QTest::addColumn<QVector3D>("towards");
    QTest::addColumn<bool>("raised");
    // Steep faces of closed scans always take the tag; on a nearly level
    // face the wrapped design may fold over itself near the summit, and an
    // open scan may not close round it: then the model stays as it was.
    QTest::addColumn<bool>("mustTake");
    const struct
    {
        const char* scan;
        const char* side;
        QVector3D towards;
        bool mustTake;
    } clicks[] = {
        {"duck refined", "front", {1, 0, 0}, true},
        {"duck refined", "back", {-1, 0.2f, 0.3f}, true},
        {"duck refined", "top", {0, 0, 1}, true},
        {"ogre thing refined", "flank", {0, -1, 0.2f}, true},
        {"ogre thing refined", "top", {0, 0, 1}, false},
        {"pebble", "side", {1, 1, 0}, true},
        {"pebble", "slope", {0.3f, -1, 0.8f}, true},
        {"pebble", "top", {0, 0, 1}, false},
        {"wuson", "side", {1, 0, 0.1f}, false},
        {"wuson", "top", {0, 0, 1}, false},
    };
    for (const auto& c : clicks) {
        for (bool raised : {true, false})
            QTest::addRow("%s %s %s", c.scan, c.side, raised ? "raised" : "engraved")
                << QString::fromLatin1(c.scan) << c.towards << raised << c.mustTake;
    }
}

// Scans are curved and rough where cubes are flat: the tag goes where the
// user clicked and the model stays there, a closed scan stays closed, an
// open one gains no open edge, a tag the model cannot take is refused with
// a message, and undo and redo give back each mesh bit for bit.
void TestAddTag::tagOnScans()
{
    QFETCH(QString, scan);
    QFETCH(QVector3D, towards);
    QFETCH(bool, raised);
    QFETCH(bool, mustTake);
    const ScannedMeshes::Scan* source = anyScanNamed(scan);
    QVERIFY(source);
    const ScannedMeshes::TriangleList triangles = ScannedMeshes::load(*source, 40.0f);
    if (triangles.empty())
        QSKIP("scan not installed");
    double area = 0.0;
    TagMeshBuilder::getInstance()->setOutlines(textOutlines(QStringLiteral("Tag"), &area));
    editscene::clear();
    Model* model = editscene::addModel(triangles);
    const std::vector<QVector3D> world = worldCorners(model);
    QVector3D lo = world.front(), hi = lo;
    for (const QVector3D& p : world)
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], p[k]);
            hi[k] = std::max(hi[k], p[k]);
        }
    QVector3D point, normal;
    QVERIFY(editscene::outermostCrossing(world, (lo + hi) / 2, towards.normalized(), point, normal));
    WindowOpPara* view = WindowOpPara::getInstance();
    view->isHoverModel = true;
    view->hoveredModel = model;
    view->pickPoint = point;
    view->pickNormal = normal;
    view->viewRotateMatrix.setToIdentity();
    const MeshChecks::EdgeReport edgesBefore = MeshChecks::edgeReport(model->_m_mesh);
    const double before = editscene::volume(model);
    const auto original = editscene::corners(model);
    DialogManage* dialogs = DialogManage::getInstance();
    dialogs->setDialogAddTagVisible(true);
    dialogs->setAddTagConvexFlag(raised);
    WindowOpHub::getInstance()->progressText.clear();

    view->mouseLeftPress_Sig(Qt::LeftButton, Qt::NoModifier);
    dialogs->setDialogAddTagVisible(false);
    const auto tagged = editscene::corners(model);
    if (tagged == original) {
        QVERIFY2(!mustTake, "no tag was added");
        QVERIFY(WindowOpHub::getInstance()->progressText.contains(QStringLiteral("nothing was changed")));
        QCOMPARE(worldCorners(model), world);
    } else {
        const MeshChecks::EdgeReport edges = MeshChecks::edgeReport(model->_m_mesh);
        QVERIFY2(edges.border <= edgesBefore.border && edges.nonManifold <= edgesBefore.nonManifold
                     && edges.misoriented <= edgesBefore.misoriented,
                 qPrintable(QStringLiteral("%1 open, %2 non-manifold, %3 misoriented edges")
                                .arg(edges.border).arg(edges.nonManifold).arg(edges.misoriented)));
        const double change = (editscene::volume(model) - before) * (raised ? 1.0 : -1.0);
        // The design bends along the section only: where the surface also
        // curves up and down, the slab stands out of it at its top and
        // bottom, and more of it is outside than inside. Where the surface
        // is thinner than the tag is deep (an open scan's ear), less is cut.
        const double least = mustTake ? 0.3 : 0.1;
        QVERIFY2(change > least * area * kDepth && change < 1.7 * area * kDepth, qPrintable(QString::number(change)));
        // Away from the click the surface is the scan's own, in the same
        // place (the boolean rounds the corners it rewrites to its grid).
        std::vector<QVector3D> byX = world;
        std::sort(byX.begin(), byX.end(), [](const QVector3D& a, const QVector3D& b) { return a.x() < b.x(); });
        const auto isOld = [&byX](const QVector3D& c) {
            auto it = std::lower_bound(byX.begin(), byX.end(), c.x() - 2e-3f,
                                       [](const QVector3D& a, float x) { return a.x() < x; });
            for (; it != byX.end() && it->x() <= c.x() + 2e-3f; ++it)
                if (it->distanceToPoint(c) < 4e-3f)
                    return true;
            return false;
        };
        const float reach = float(TagMeshBuilder::getInstance()->halfWidth) + 3.0f * kDepth + 5.0f;
        for (const QVector3D& c : worldCorners(model))
            QVERIFY2(c.distanceToPoint(point) < reach || isOld(c),
                     qPrintable(QStringLiteral("new corner %1 mm from the click").arg(c.distanceToPoint(point))));
    }

    editscene::undoAndWait();
    QVERIFY(editscene::corners(model) == original);
    QCOMPARE(worldCorners(model), world);
    editscene::redoAndWait();
    QVERIFY(editscene::corners(model) == tagged);
}

QTEST_MAIN(TestAddTag)
#include "tst_AddTag.moc"
