/*
 * Moves the mouse over scanned meshes in a real window and compares each hover pick with a ray
 * cast worked out on the CPU. Every data row places one or two models, sets the camera, waits for
 * a frame and chooses pixels where the surface shows. For each pixel the nearest triangle along
 * the mouse's ray gives the expected model and point, and the view's picked model, point, face and
 * normal are held against them. Tolerances are measured in pixels at the depth of the hit, so one
 * rule serves close and distant cameras.
 */
#include <QMutexLocker>
#include <QTest>

#include <cmath>

#include "common/PatientWaits.h"
#include "common/ScannedMeshes.h"
#include "core/Model.h"
#include "support/ScanViewScene.h"
#include "support/ViewWindow.h"
#include "view/WindowOpPara.h"

using scanview::Camera;
using scanview::Pose;

// Needed for the type to be used as a test data column and fetched back with QFETCH.
Q_DECLARE_METATYPE(scanview::Pose)
Q_DECLARE_METATYPE(scanview::Camera)

// The hover pick on scans, as a user meets it: the point under the mouse on
// the surface shown there, in the model shown there, under every camera and
// in every pose a model takes before anything bakes it.
class TestScanHoverPickWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void hoverPointLiesOnTheSurfaceUnderTheMouse_data();
    void hoverPointLiesOnTheSurfaceUnderTheMouse();

private:
    ViewWindow window;
};

// The hollowed layout uses a built mesh with an inner wall, which the pick must not reach through
// the outer one. The last layout puts two copies one behind the other.
enum class HoverScene { alone, hollowed, behindAnother };
Q_DECLARE_METATYPE(HoverScene)

void TestScanHoverPickWindow::initTestCase()
{
    QVERIFY(window.open());
}

void TestScanHoverPickWindow::cleanup()
{
    // Runs after every data row, so each row starts with an empty scene in the same window.
    window.clearScene();
}

void TestScanHoverPickWindow::hoverPointLiesOnTheSurfaceUnderTheMouse_data()
{
    QTest::addColumn<QString>("scan");
    QTest::addColumn<HoverScene>("layout");
    QTest::addColumn<Pose>("pose");
    QTest::addColumn<Camera>("camera");
    // The typed parameters make every row match the column types. Streamed directly, a plain
    // character pointer would not fit the QString column.
    const auto row = [](const char* name, const char* scan, HoverScene layout, Pose pose, Camera camera) {
        QTest::newRow(name) << QString::fromLatin1(scan) << layout << pose << camera;
    };
    row("wuson from the top", "wuson", HoverScene::alone, Pose::asLoaded, Camera::top);
    row("wuson turned, preset view", "wuson", HoverScene::alone, Pose::turned, Camera::preset);
    row("wuson scaled, from the side", "wuson", HoverScene::alone, Pose::scaled, Camera::side);
    row("wuson mirrored, close up", "wuson", HoverScene::alone, Pose::mirrored, Camera::closeUp);
    row("spider, preset view", "spider", HoverScene::alone, Pose::asLoaded, Camera::preset);
    row("spider scaled, from the top", "spider", HoverScene::alone, Pose::scaled, Camera::top);
    row("3ds max export turned, preset view", "3ds max export", HoverScene::alone, Pose::turned, Camera::preset);
    row("pebble scaled, far off", "pebble", HoverScene::alone, Pose::scaled, Camera::farOff);
    row("3ds max export mirrored, from the side", "3ds max export", HoverScene::alone, Pose::mirrored, Camera::side);
    row("refined wuson scaled, preset view", "wuson refined", HoverScene::alone, Pose::scaled, Camera::preset);
    row("sphere with hole scaled, close up", "sphere with hole", HoverScene::alone, Pose::scaled, Camera::closeUp);
    row("hollowed pebble scaled, from the side", "pebble", HoverScene::hollowed, Pose::scaled, Camera::side);
    row("hollowed pebble turned, close up", "pebble", HoverScene::hollowed, Pose::turned, Camera::closeUp);
    row("pebble behind another, from the side", "pebble", HoverScene::behindAnother, Pose::asLoaded, Camera::side);
    row("pebble behind another scaled, preset view", "pebble", HoverScene::behindAnother, Pose::scaled, Camera::preset);
}

void TestScanHoverPickWindow::hoverPointLiesOnTheSurfaceUnderTheMouse()
{
    QFETCH(QString, scan);
    QFETCH(HoverScene, layout);
    QFETCH(Pose, pose);
    QFETCH(Camera, camera);
    constexpr float kSize = 40.0f;
    scanview::TriangleList triangles;
    // This layout builds its own mesh and ignores the scan name; "pebble" in those rows is a
    // label.
    if (layout == HoverScene::hollowed) {
        triangles = scanview::hollowPebble(kSize, 3.0f);
    } else {
        triangles = scanview::scanNamed(scan, kSize);
    }
    // Scans come from outside the program, so a missing one skips the row and does not fail it.
    if (triangles.empty())
        QSKIP("the scan is not installed");

    std::vector<const Model*> scene;
    Model* target = nullptr;
    if (layout == HoverScene::behindAnother) {
        // Seen from the front (low y), the far one shows only where the near
        // one leaves it uncovered.
        scene.push_back(scanview::addScan(triangles, 12, 30, pose, QStringLiteral("far")));
        // The far model was added first and so stays at the front of the list, which the extra
        // probes below rely on.
        target = scanview::addScan(triangles, -8, -20, pose, QStringLiteral("near"));
        scene.push_back(target);
    } else {
        target = scanview::addScan(triangles, 0, 0, pose);
        scene.push_back(target);
    }
    scanview::setCamera(camera, QVector3D(0, 0, kSize / 3));
    // A frame has to be drawn with the new models and camera before pixels are chosen from what it
    // shows.
    QVERIFY(window.nextFrame());

    std::vector<QPointF> probes = scanview::surfaceProbes(window, target, scene, 5);
    if (layout == HoverScene::behindAnother) {
        // The near model hides much of the far one, so the far one gets probes of its own.
        // Otherwise a row could pass without hovering it once.
        const std::vector<QPointF> far = scanview::surfaceProbes(window, scene.front(), scene, 3);
        QVERIFY2(!far.empty(), "the far model shows nowhere");
        probes.insert(probes.end(), far.begin(), far.end());
    }
    // Keeps a row from passing with hardly anything tested, for instance when the model lies
    // mostly out of view.
    QVERIFY2(probes.size() >= 3, qPrintable(QStringLiteral("%1 probes").arg(probes.size())));

    scanview::TriangleList all;
    // The models' triangles are joined in scene order, so that one ray cast settles which surface
    // is in front and the index of the hit can be traced back to its model.
    for (const Model* m : scene) {
        const scanview::TriangleList t = scanview::worldTriangles(m);
        all.insert(all.end(), t.begin(), t.end());
    }
    const WindowOpPara* view = WindowOpPara::getInstance();
    for (const QPointF& at : probes) {
        const scanview::Ray ray = scanview::rayAt(at);
        const std::optional<scanview::Hit> hit = scanview::nearestHit(ray, all);
        QVERIFY(hit);
        const QVector3D expected = ray.origin + hit->distance * ray.direction;
        const Model* expectedModel = nullptr;
        // Each model owns a run of indices as long as its triangle count. With two models of 1000
        // triangles, a hit on triangle 1500 lies from 1000 up to 2000 and so belongs to the
        // second. This needs the same order and counts as in the joined list.
        size_t first = 0;
        for (const Model* m : scene) {
            const size_t count = m->_m_mesh.triangleCount();
            if (hit->triangle >= first && hit->triangle < first + count)
                expectedModel = m;
            first += count;
        }
        // The size of one pixel at the depth of the hit: the same pick error in pixels is a larger
        // distance under a far camera than close up.
        const float pixel = scanview::pixelSizeAt(expected);

        QVERIFY(scanview::hoverPicked(window, at));
        // Taken after the pick has finished, because the view's fields are shared with the
        // rendering side, and released at the end of each pass so that the next hover can be
        // processed.
        QMutexLocker lock(&ViewStatePort::renderMutex());
        const QString where = QStringLiteral("at %1,%2").arg(at.x()).arg(at.y());
        QVERIFY2(view->isHoverModel, qPrintable(where));
        QVERIFY2(view->hoveredModel == expectedModel, qPrintable(where + QStringLiteral(": another model")));
        const float off = view->pickPoint.distanceToPoint(expected);
        QVERIFY2(off <= pixel, qPrintable(where + QStringLiteral(": %1 mm off the surface, a pixel is %2 mm")
                                                      .arg(off)
                                                      .arg(pixel)));
        // The face it names is the one under the mouse: the one drawn at the
        // pixel's centre, which lies up to a pixel's diagonal from the mouse's
        // ray through its corner.
        const scanview::TriangleList own = scanview::worldTriangles(view->hoveredModel);
        const size_t face = size_t(view->hoveredFaceIndex);
        // The list holds three corners for each face, so the last corner must exist. With 12
        // entries, face 3 needs entry 11 and fits, while face 4 would need entry 14.
        QVERIFY(view->hoveredFaceIndex >= 0 && 3 * face + 2 < own.size());
        const QVector3D a = own[3 * face], b = own[3 * face + 1], c = own[3 * face + 2];
        const float fromFace = scanview::distanceToTriangle(view->pickPoint, a, b, c);
        // The pixel diagonal is about 1.41 pixels, so 1.5 covers it with a little room for
        // rounding.
        QVERIFY2(fromFace <= 1.5f * pixel, qPrintable(where + QStringLiteral(": %1 mm from the named face").arg(fromFace)));
        // Tools lay faces, dig holes and measure planes along the normal: it
        // is that face's own, outwards, as the view shows it.
        const QVector3D faceNormal = QVector3D::crossProduct(b - a, c - a).normalized();
        // Rounding can lift the dot product of two unit vectors slightly above 1, where acos()
        // gives NaN and the comparison below would fail for a correct normal.
        const float turn = std::acos(std::min(1.0f, QVector3D::dotProduct(view->pickNormal.normalized(), faceNormal)));
        QVERIFY2(turn < 1e-3f, qPrintable(where + QStringLiteral(": normal %1 rad off").arg(turn)));
        // Checked on its own, because the angle above is taken from a normalised copy and would
        // not notice a wrong length.
        QVERIFY2(std::abs(view->pickNormal.length() - 1.0f) < 1e-4f, qPrintable(where));
    }
}

QTEST_MAIN(TestScanHoverPickWindow)
#include "tst_ScanHoverPickWindow.moc"
