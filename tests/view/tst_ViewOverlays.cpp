#include <QApplication>
#include <QMatrix4x4>
#include <QMutexLocker>
#include <QTemporaryDir>
#include <QTest>
#include <QVector4D>

#include <array>
#include <cmath>
#include <map>
#include <set>

#include "common/PatientWaits.h"
#include "common/RenderLocked.h"
#include "core/MeshElement.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "jobs/JobSequence.h"
#include "picture/DynGenerateQmlCtrl.h"
#include "scene/AreaSelectData.h"
#include "scene/LoadedFileListModel.h"
#include "support/GlScene.h"
#include "support/ScanViewScene.h"
#include "support/ViewWindow.h"
#include "view/MainWindow.h"
#include "view/MeasurePainter.h"
#include "view/SelectPainter.h"
#include "view/WindowOpPara.h"

// The overlays over the 3D view in a real window: shapes drawn with the
// selection overlay select what lies under them, and the measuring overlay
// measures between picked points and planes.
class TestViewOverlays : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void rectangleSelectsTrianglesUnderIt();
    void altRectangleTakesTrianglesBack();
    void rectangleSelectsWholeModelsWhenAsked();
    void rightClickDropsTheShape();
    void rectangleSelectsTheFacesAScanShowsInIt_data();
    void rectangleSelectsTheFacesAScanShowsInIt();
    void twoPointsAreMeasured();
    void pickedPointsOfACubeAreMeasuredExactly_data();
    void pickedPointsOfACubeAreMeasuredExactly();
    void parallelPlanesAreMeasured();
    void planesAtAnAngleAreRefused();
    void pickedPointsOfAScanAreMeasured_data();
    void pickedPointsOfAScanAreMeasured();

private:
    // Draws a rectangle from a to b with the selection overlay.
    void drawRectangle(const QPointF& a, const QPointF& b, Qt::KeyboardModifiers modifiers);
    // The mouse goes there, the frame picks, and the left button clicks.
    void clickOnScene(const QPointF& at);
    static int trianglesIn(const Model* model, int element);
    static int elementCount(const Model* model);

    ViewWindow window;
};

void TestViewOverlays::initTestCase()
{
    QVERIFY(window.open());
    QVERIFY(window.selector && window.measurer);
}

void TestViewOverlays::init()
{
    window.clearScene();
    ViewWindow::topCamera(100);
    AreaSelectData::getInstance()->reset();
    AreaSelectData::getInstance()->selectModelOnly = false;
}

void TestViewOverlays::cleanup()
{
    window.measurer->switchMode(QStringLiteral("none"));
    window.selector->setVisible(false);
    // A selection's job (the missed triangles) still works on the selection
    // data and the meshes until it has ended.
    QTRY_VERIFY(JobSequence::getInstance()->isIdle());
    AreaSelectData::getInstance()->reset();
    window.clearScene();
}

// The selection's pick pass rewrites the elements on the render thread.
int TestViewOverlays::trianglesIn(const Model* model, int element)
{
    return renderLocked([model, element] {
        const QVector<MeshElement*>& elements = model->_m_mesh.elements;
        return element < elements.size() ? elements[element]->indexCount() / 3 : 0;
    });
}

int TestViewOverlays::elementCount(const Model* model)
{
    return renderLocked([model] { return model->_m_mesh.elements.size(); });
}

void TestViewOverlays::drawRectangle(const QPointF& a, const QPointF& b, Qt::KeyboardModifiers modifiers)
{
    window.selector->doOperation(QStringLiteral("start"), QStringLiteral("selectByRect"));
    QVERIFY(window.selector->isVisible());
    window.press(a, Qt::LeftButton);
    window.release(a, Qt::LeftButton);
    window.hover(b);
    window.doubleClick(b, modifiers);
    QVERIFY(!window.selector->isVisible());
    QVERIFY(window.nextFrame());
}

void TestViewOverlays::clickOnScene(const QPointF& at)
{
    window.hover(at);
    QVERIFY(window.nextFrame());
    QVERIFY(window.nextFrame());
    window.press(at, Qt::LeftButton);
    window.release(at, Qt::LeftButton);
}

// The top face's two triangles under the rectangle move into a highlighted
// element of their own; the model itself is no longer selected.
void TestViewOverlays::rectangleSelectsTrianglesUnderIt()
{
    Model* box = windowScene::addBox(0, 0, 40, 10);
    // Selected as the user selects it: through the model list.
    LoadedFileListModel* list = LoadedFileListModel::getInstance();
    list->doSyncWithModelset();
    list->selectModel(box, true);
    QVERIFY(box->_m_selected);
    WindowOpPara::getInstance()->setCurrentModel(true, box);
    QVERIFY(window.nextFrame());
    drawRectangle(window.toWindow({-10, 10, 10}), window.toWindow({10, -10, 10}), Qt::NoModifier);
    QCOMPARE(elementCount(box), 2);
    QCOMPARE(trianglesIn(box, 1), 2);
    QCOMPARE(box->_m_mesh.elements[1]->_m_highlightColor, QVector3D(0.0f, 0.6f, 0.6f));
    QCOMPARE(AreaSelectData::getInstance()->currentModel, box);
    QTRY_VERIFY(!box->_m_selected);
    scene::saveSnapshot(window.grab(), QStringLiteral("overlays-selected.png"));
}

void TestViewOverlays::altRectangleTakesTrianglesBack()
{
    Model* box = windowScene::addBox(0, 0, 40, 10);
    WindowOpPara::getInstance()->setCurrentModel(true, box);
    QVERIFY(window.nextFrame());
    const QPointF a = window.toWindow({-10, 10, 10}), b = window.toWindow({10, -10, 10});
    drawRectangle(a, b, Qt::NoModifier);
    QCOMPARE(trianglesIn(box, 1), 2);
    drawRectangle(a, b, Qt::AltModifier);
    // Nothing is left selected: the mesh is back to one element.
    QCOMPARE(elementCount(box), 1);
    QCOMPARE(trianglesIn(box, 0), 12);
}

void TestViewOverlays::rectangleSelectsWholeModelsWhenAsked()
{
    Model* left = windowScene::addBox(-40, 0, 20, 10);
    Model* right = windowScene::addBox(40, 0, 20, 10);
    Model* outside = windowScene::addBox(0, 40, 10, 10);
    AreaSelectData::getInstance()->selectModelOnly = true;
    QVERIFY(window.nextFrame());
    drawRectangle(window.toWindow({-60, 15, 0}), window.toWindow({60, -15, 0}), Qt::NoModifier);
    QVERIFY(left->_m_selected);
    QVERIFY(right->_m_selected);
    QVERIFY(!outside->_m_selected);
    QCOMPARE(elementCount(left), 1);
}

void TestViewOverlays::rightClickDropsTheShape()
{
    Model* box = windowScene::addBox(0, 0, 40, 10);
    WindowOpPara::getInstance()->setCurrentModel(true, box);
    QVERIFY(window.nextFrame());
    window.selector->doOperation(QStringLiteral("start"), QStringLiteral("selectByPolygon"));
    const QPointF a = window.toWindow({-10, 10, 10});
    window.press(a, Qt::LeftButton);
    window.release(a, Qt::LeftButton);
    window.hover(window.toWindow({10, -10, 10}));
    window.press(a, Qt::RightButton);
    window.release(a, Qt::RightButton);
    QVERIFY(!window.selector->isVisible());
    QVERIFY(window.nextFrame());
    QCOMPARE(elementCount(box), 1);
    QVERIFY(!AreaSelectData::getInstance()->maskReady);
}

namespace {

using scanview::Camera;
using scanview::Pose;

// The window corners of a world triangle in normalised device coordinates.
std::array<QPointF, 3> ndcCorners(const QVector3D* corners)
{
    QMutexLocker lock(&ViewStatePort::renderMutex());
    const QMatrix4x4 m = WindowOpPara::getInstance()->viewProjectionMatrix;
    std::array<QPointF, 3> out;
    for (int k = 0; k < 3; ++k)
        out[size_t(k)] = (m * QVector4D(corners[k], 1.0f)).toVector3DAffine().toPointF();
    return out;
}

// Twice the signed area in device coordinates: positive when the triangle
// turns its outside to the camera.
double facingArea(const std::array<QPointF, 3>& p)
{
    return (p[1].x() - p[0].x()) * (p[2].y() - p[0].y()) - (p[2].x() - p[0].x()) * (p[1].y() - p[0].y());
}

using CornerKey = std::array<float, 9>;

CornerKey keyOf(const QVector3D* corners)
{
    return {corners[0].x(), corners[0].y(), corners[0].z(), corners[1].x(), corners[1].y(),
            corners[1].z(), corners[2].x(), corners[2].y(), corners[2].z()};
}

// The triangles the selection moved into its highlighted elements (from
// element `firstHighlighted` on), as indices of the model's triangle list
// before it; a triangle keeps its corners when it is moved.
std::set<size_t> selectedTriangles(const Model* model, int firstHighlighted, const scanview::TriangleList& before)
{
    std::map<CornerKey, size_t> index;
    for (size_t i = 0; i + 2 < before.size(); i += 3)
        index[keyOf(&before[i])] = i / 3;
    std::set<size_t> selected;
    QMutexLocker lock(&ViewStatePort::renderMutex());
    const QVector<MeshElement*>& elements = model->_m_mesh.elements;
    for (int e = firstHighlighted; e < elements.size(); ++e) {
        for (int t = 0; t < elements[e]->indexCount() / 3; ++t) {
            QVector3D corners[3];
            elements[e]->triangle(t, corners, nullptr, nullptr);
            const auto found = index.find(keyOf(corners));
            selected.insert(found == index.end() ? SIZE_MAX : found->second);
        }
    }
    return selected;
}

} // namespace

void TestViewOverlays::rectangleSelectsTheFacesAScanShowsInIt_data()
{
    QTest::addColumn<QString>("scan");
    QTest::addColumn<bool>("hollowed");
    QTest::addColumn<int>("pose");
    QTest::addColumn<int>("camera");
    QTest::newRow("wuson from the top") << "wuson" << false << int(Pose::asLoaded) << int(Camera::top);
    QTest::newRow("wuson mirrored, preset view") << "wuson" << false << int(Pose::mirrored) << int(Camera::preset);
    QTest::newRow("spider scaled, preset view") << "spider" << false << int(Pose::scaled) << int(Camera::preset);
    QTest::newRow("3ds max export turned, from the side") << "3ds max export" << false << int(Pose::turned)
                                                          << int(Camera::side);
    QTest::newRow("hollowed pebble mirrored, from the side") << "pebble" << true << int(Pose::mirrored)
                                                             << int(Camera::side);
    QTest::newRow("hollowed pebble scaled, close up") << "pebble" << true << int(Pose::scaled) << int(Camera::closeUp);
    QTest::newRow("hollowed pebble turned, preset view") << "pebble" << true << int(Pose::turned)
                                                         << int(Camera::preset);
}

// Through the pick image a rectangle selects the faces it shows, and the
// completion after it adds the faces joined to them by an edge with a
// corner in the rectangle: every face seen clearly inside it is taken, none
// that lies outside it, no wall of a cavity hidden behind the outer one, and
// a face turned away from the camera only with a corner in the rectangle.
void TestViewOverlays::rectangleSelectsTheFacesAScanShowsInIt()
{
    QFETCH(QString, scan);
    QFETCH(bool, hollowed);
    QFETCH(int, pose);
    QFETCH(int, camera);
    constexpr float kSize = 40.0f;
    const scanview::TriangleList triangles =
        hollowed ? scanview::hollowPebble(kSize, 3.0f) : scanview::scanNamed(scan, kSize);
    if (triangles.empty())
        QSKIP("the scan is not installed");
    const size_t outerTriangles = hollowed ? triangles.size() / 6 : triangles.size() / 3;
    Model* model = scanview::addScan(triangles, 0, 0, Pose(pose));
    WindowOpPara::getInstance()->setCurrentModel(true, model);
    scanview::setCamera(Camera(camera), QVector3D(0, 0, kSize / 3));
    QVERIFY(window.nextFrame());
    const int elementsBefore = elementCount(model);
    const scanview::TriangleList own = ScannedMeshes::trianglesOf(model->_m_mesh);
    const scanview::TriangleList world = scanview::worldTriangles(model);

    const QPointF centre = window.toWindow(QVector3D(0, 0, kSize / 3)) + QPointF(7, -5);
    const QRectF area(centre - QPointF(70, 45), centre + QPointF(70, 45));
    drawRectangle(area.topLeft(), area.bottomRight(), Qt::NoModifier);
    QTRY_VERIFY(window.nextFrame() && elementCount(model) > elementsBefore);
    const std::set<size_t> selected = selectedTriangles(model, elementsBefore, own);
    QVERIFY(!selected.count(SIZE_MAX));

    const QRectF around = area.adjusted(-1.5, -1.5, 1.5, 1.5);
    for (size_t t : selected) {
        const QString which = QStringLiteral("triangle %1").arg(t);
        QVERIFY2(t < outerTriangles, qPrintable(which + QStringLiteral(" is a wall of the hidden cavity")));
        QPointF lo(1e9, 1e9), hi(-1e9, -1e9);
        bool cornerInside = false;
        for (int k = 0; k < 3; ++k) {
            const QPointF p = window.toWindow(world[3 * t + size_t(k)]);
            lo = QPointF(std::min(lo.x(), p.x()), std::min(lo.y(), p.y()));
            hi = QPointF(std::max(hi.x(), p.x()), std::max(hi.y(), p.y()));
            cornerInside = cornerInside || around.contains(p);
        }
        QVERIFY2(QRectF(lo, hi).adjusted(0, 0, 0.001, 0.001).intersects(around),
                 qPrintable(which + QStringLiteral(" lies outside the rectangle")));
        // The pick never shows a back face; the completion takes one only
        // with a corner in the rectangle.
        if (facingArea(ndcCorners(&world[3 * t])) < 0)
            QVERIFY2(cornerInside, qPrintable(which + QStringLiteral(" turns its back to the camera")));
    }
    // A face is seen clearly where the ray through a pixel's centre meets it
    // first, clear of its edges by more than the rasteriser's rounding.
    int clearlySeen = 0;
    const QRectF inner = area.adjusted(2, 2, -2, -2);
    for (size_t t = 0; t < world.size() / 3; ++t) {
        const QVector3D* corners = &world[3 * t];
        const QPointF at = window.toWindow((corners[0] + corners[1] + corners[2]) / 3);
        if (!inner.contains(at) || facingArea(ndcCorners(corners)) <= 0)
            continue;
        const QPointF pixelCentre(std::floor(at.x()) + 0.5, std::floor(at.y()) - 0.5);
        const scanview::Ray ray = scanview::rayAt(pixelCentre);
        const std::optional<scanview::Hit> hit = scanview::nearestHit(ray, world);
        if (!hit || hit->triangle != t)
            continue;
        const QVector3D p = ray.origin + hit->distance * ray.direction;
        const float pixel = scanview::pixelSizeAt(p);
        bool wellInside = true;
        for (int k = 0; k < 3; ++k) {
            const QVector3D a = corners[k], b = corners[(k + 1) % 3];
            const QVector3D along = (b - a).normalized();
            const QVector3D off = (p - a) - QVector3D::dotProduct(p - a, along) * along;
            wellInside = wellInside && off.length() >= 0.1f * pixel;
        }
        if (!wellInside)
            continue;
        ++clearlySeen;
        QVERIFY2(selected.count(t), qPrintable(QStringLiteral("triangle %1, seen at %2,%3, is not selected")
                                                   .arg(t)
                                                   .arg(pixelCentre.x())
                                                   .arg(pixelCentre.y())));
    }
    QVERIFY2(clearlySeen >= 5, qPrintable(QStringLiteral("%1 faces seen clearly").arg(clearlySeen)));
}

void TestViewOverlays::twoPointsAreMeasured()
{
    windowScene::addBox(0, 0, 60, 10);
    window.measurer->switchMode(QStringLiteral("twoPointDistance"));
    QVERIFY(window.measurer->isVisible());
    clickOnScene(window.toWindow({-15, -15, 10}));
    QCOMPARE(window.measurer->segments.size(), 1);
    QVERIFY(window.measurer->segments[0].open);
    // The pass lets the segment's end follow the cursor until the second click.
    clickOnScene(window.toWindow({15, 25, 10}));
    QVERIFY(window.nextFrame());
    QMutexLocker lock(&ViewStatePort::renderMutex());
    const MeasureSegment& segment = window.measurer->segments.at(0);
    QVERIFY(!segment.open);
    QVERIFY2(std::abs(segment.length - 50.0f) < 1.0f, qPrintable(QString::number(segment.length)));
}

void TestViewOverlays::pickedPointsOfACubeAreMeasuredExactly_data()
{
    QTest::addColumn<QPointF>("from");
    QTest::addColumn<QPointF>("to");
    QTest::newRow("along x") << QPointF(-8, 1) << QPointF(8, 1);
    QTest::newRow("along y") << QPointF(2, -9) << QPointF(2, 7);
    QTest::newRow("across the face") << QPointF(-7, -6) << QPointF(8, 5);
    QTest::newRow("a short step") << QPointF(0.3, 0.2) << QPointF(1.1, 0.9);
}

// A 20 mm cube seen straight down without perspective: every window pixel
// on its top face stands for the same square of millimetres, so the picked
// pixels alone say how far apart the picked points are.
void TestViewOverlays::pickedPointsOfACubeAreMeasuredExactly()
{
    QFETCH(QPointF, from);
    QFETCH(QPointF, to);
    const float top = 20;
    windowScene::addBox(0, 0, 20, top);
    window.measurer->switchMode(QStringLiteral("twoPointDistance"));
    const QPointF origin = window.toWindow({0, 0, top});
    const double pixelsPerMmX = window.toWindow({1, 0, top}).x() - origin.x();
    const double pixelsPerMmY = window.toWindow({0, 1, top}).y() - origin.y();
    // The mouse lands on whole pixels.
    const QPoint a = window.toWindow({float(from.x()), float(from.y()), top}).toPoint();
    const QPoint b = window.toWindow({float(to.x()), float(to.y()), top}).toPoint();
    const double expected = std::hypot((b.x() - a.x()) / pixelsPerMmX, (b.y() - a.y()) / pixelsPerMmY);
    clickOnScene(a);
    clickOnScene(b);
    QVERIFY(window.nextFrame());
    QMutexLocker lock(&ViewStatePort::renderMutex());
    QCOMPARE(window.measurer->segments.size(), 1);
    const MeasureSegment& segment = window.measurer->segments.at(0);
    QVERIFY(!segment.open);
    QVERIFY2(std::abs(segment.length - expected) < 0.01,
             qPrintable(QStringLiteral("%1 against %2").arg(segment.length).arg(expected)));
    QVERIFY(std::abs(segment.start.z() - top) < 1e-4f && std::abs(segment.end.z() - top) < 1e-4f);
}

// Two tops 5 apart: the segment ends on the second plane, a guide joins
// the clicked point to that foot.
void TestViewOverlays::parallelPlanesAreMeasured()
{
    windowScene::addBox(-30, 0, 30, 10);
    windowScene::addBox(30, 0, 30, 15);
    window.measurer->switchMode(QStringLiteral("parallelPlaneDistance"));
    clickOnScene(window.toWindow({-30, 0, 10}));
    clickOnScene(window.toWindow({30, 0, 15}));
    QVERIFY(window.nextFrame());
    scene::saveSnapshot(window.grab(), QStringLiteral("overlays-measured.png"));
    // One label, the measured segment's; the guide has none.
    DynGenerateQmlCtrl* labels = DynGenerateQmlCtrl::getInstance();
    QCOMPARE(labels->rowCount(), 1);
    QVERIFY(labels->bVisible);
    QCOMPARE(labels->labels.front()->index, 0);
    QTRY_COMPARE(labels->getShowStr(0), QStringLiteral("5.00"));
    QMutexLocker lock(&ViewStatePort::renderMutex());
    QCOMPARE(window.measurer->segments.size(), 2);
    QVERIFY2(std::abs(window.measurer->segments[0].length - 5.0f) < 1e-3f,
             qPrintable(QString::number(window.measurer->segments[0].length)));
    QVERIFY(window.measurer->auxiliarySegments.contains(1));
}

void TestViewOverlays::planesAtAnAngleAreRefused()
{
    // A top face and a side face.
    windowScene::addBox(0, 0, 30, 10);
    ViewWindow::defaultCamera();
    window.measurer->switchMode(QStringLiteral("parallelPlaneDistance"));
    clickOnScene(window.toWindow({0, 0, 10}));
    QCOMPARE(window.measurer->segments.size(), 1);
    DynGenerateQmlCtrl* labels = DynGenerateQmlCtrl::getInstance();
    QCOMPARE(labels->rowCount(), 1);
    clickOnScene(window.toWindow({0, -15, 5}));
    QCOMPARE(window.measurer->segments.size(), 0);
    // The refused pair takes its label along.
    QCOMPARE(labels->rowCount(), 0);
    QCOMPARE(labels->listSize, 0);
    QCOMPARE(WindowOpPara::getInstance()->progressText, QStringLiteral("Warn : The two planes are not parallel!"));
}

void TestViewOverlays::pickedPointsOfAScanAreMeasured_data()
{
    QTest::addColumn<QString>("scan");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("pose");
    QTest::addColumn<int>("camera");
    QTest::newRow("two points on wuson, from the top") << "wuson" << "twoPointDistance" << int(Pose::asLoaded)
                                                       << int(Camera::top);
    QTest::newRow("two points on the pebble scaled, preset view")
        << "pebble" << "twoPointDistance" << int(Pose::scaled) << int(Camera::preset);
    QTest::newRow("point to plane on wuson turned, preset view")
        << "wuson" << "pointToPlaneDistance" << int(Pose::turned) << int(Camera::preset);
    QTest::newRow("point to plane on wuson scaled, from the side")
        << "wuson" << "pointToPlaneDistance" << int(Pose::scaled) << int(Camera::side);
    QTest::newRow("point to plane on the pebble scaled, close up")
        << "pebble" << "pointToPlaneDistance" << int(Pose::scaled) << int(Camera::closeUp);
    QTest::newRow("point to plane on the spider mirrored, from the top")
        << "spider" << "pointToPlaneDistance" << int(Pose::mirrored) << int(Camera::top);
}

// Two clicks on a scan measure what the surface under them gives: the
// distance between the points under the mouse, or from the first point to
// the plane of the face under the second, in millimetres of the plate.
void TestViewOverlays::pickedPointsOfAScanAreMeasured()
{
    QFETCH(QString, scan);
    QFETCH(QString, mode);
    QFETCH(int, pose);
    QFETCH(int, camera);
    constexpr float kSize = 40.0f;
    const scanview::TriangleList triangles = scanview::scanNamed(scan, kSize);
    if (triangles.empty())
        QSKIP("the scan is not installed");
    Model* model = scanview::addScan(triangles, 0, 0, Pose(pose));
    scanview::setCamera(Camera(camera), QVector3D(0, 0, kSize / 3));
    QVERIFY(window.nextFrame());
    const std::vector<QPointF> probes = scanview::surfaceProbes(window, model, {model}, 4);
    QVERIFY2(probes.size() >= 2, qPrintable(QStringLiteral("%1 probes").arg(probes.size())));
    const QPointF first = probes.front(), second = probes.back();

    const scanview::TriangleList world = scanview::worldTriangles(model);
    const auto surfaceAt = [&](const QPointF& at, QVector3D* normal) {
        const scanview::Ray ray = scanview::rayAt(at);
        const scanview::Hit hit = *scanview::nearestHit(ray, world);
        const QVector3D* c = &world[3 * hit.triangle];
        *normal = QVector3D::crossProduct(c[1] - c[0], c[2] - c[0]).normalized();
        return ray.origin + hit.distance * ray.direction;
    };
    QVector3D firstNormal, secondNormal;
    const QVector3D p = surfaceAt(first, &firstNormal);
    const QVector3D q = surfaceAt(second, &secondNormal);
    const float expected = mode == QLatin1String("twoPointDistance")
                               ? p.distanceToPoint(q)
                               : std::abs(QVector3D::dotProduct(p - q, secondNormal));
    const float tolerance = scanview::pixelSizeAt(p) + scanview::pixelSizeAt(q);

    window.measurer->switchMode(mode);
    clickOnScene(first);
    QTRY_COMPARE(renderLocked([this] { return window.measurer->segments.size(); }), 1);
    clickOnScene(second);
    QTRY_VERIFY(renderLocked([this] { return !window.measurer->segments.front().open; }));
    QVERIFY(window.nextFrame());
    QMutexLocker lock(&ViewStatePort::renderMutex());
    const MeasureSegment& segment = window.measurer->segments.front();
    QVERIFY2(std::abs(segment.length - expected) <= tolerance,
             qPrintable(QStringLiteral("%1 mm measured, the surface gives %2 mm").arg(segment.length).arg(expected)));
    QVERIFY2(segment.start.distanceToPoint(p) <= 2 * tolerance, "the first point is not the one clicked");
}

static int viewOverlaysMain(int argc, char** argv)
{
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    qputenv("XDG_CACHE_HOME", home.path().toUtf8());
    QCoreApplication::setAttribute(Qt::AA_DisableShaderDiskCache);
    QApplication app(argc, argv);
    TestViewOverlays test;
    return QTest::qExec(&test, argc, argv);
}
VOLMIRAX_TEST_ENTRY(viewOverlaysMain)

#include "tst_ViewOverlays.moc"
