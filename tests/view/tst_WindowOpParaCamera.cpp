/*
 * Checks the camera of the WindowOpPara singleton: the matrices it builds, its view presets and
 * button turns, its timed animation and the framing of Home and the four fixed views. Tests write
 * a pose straight into the singleton, trigger a camera call, then compare the pose fields, the
 * count of redraw signals or the matrices from updateViewMatrix(). Animations are stepped by
 * calling switchViewer() by hand, so no test waits for the timer. Because the view, the model set
 * and the installed settings are shared by all tests, init() sets a known viewport and pose and
 * cleanup() takes models, bars and settings away again.
 */
#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

#include <cmath>

#include "common/FrameBeingDrawn.h"
#include "common/PatientWaits.h"

#include "core/Model.h"
#include "core/ModelSet.h"
#include "core/ThemePort.h"
#include "settings/CurrentMachinePara.h"
#include "settings/GlobalParaPort.h"
#include "view/WindowOpPara.h"

namespace {
// Compares by the length of the difference, so the tolerance is absolute and in the units of the
// vectors. Callers pass a wider one where positions of tens of millimetres go through a rotation
// and lose more float precision.
bool near(const QVector3D& a, const QVector3D& b, float tolerance = 1e-5f)
{
    return (a - b).length() <= tolerance;
}

QString text(const QVector3D& v)
{
    return QStringLiteral("(%1, %2, %3)").arg(v.x()).arg(v.y()).arg(v.z());
}

// Settings with only the support mode centring switched on. The test class holds the object as a
// member, so the pointer given to GlobalParaPort::install() stays valid until cleanup() replaces
// it with null.
class CentringSettings : public GlobalParaPort
{
public:
    CentringSettings() { bEnableSupportModelCenter = true; }
};

// The plate's corners and those of the scene's box.
QVector<QVector3D> withSceneBox(QVector<QVector3D> plate)
{
    return plate << WindowOpPara::getInstance()->sceneBoxCorners();
}

// Writes the pose directly, without a redraw signal. The timer is stopped first so that an
// animation left running cannot move the camera away from the new values. The matrices keep their
// old contents until updateViewMatrix() is called.
void placeCamera(WindowOpPara* view, float x, float y, float z, float panX, float panY, float distance)
{
    view->camera.viewAnimTimer.stop();
    view->xRot = x;
    view->yRot = y;
    view->zRot = z;
    view->panX = panX;
    view->panY = panY;
    view->viewDistance = distance;
}
} // namespace

// The matrices the renderers draw with, the view presets and their
// animation, the rotation buttons and the fitted views.
class TestWindowOpParaCamera : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void presetsGiveTheirViewMatrices_data();
    void presetsGiveTheirViewMatrices();
    void nearestTurn_data();
    void nearestTurn();
    void presetAnimationTakesTheShortWayAndLands();
    void presetAlreadyShownStartsNothing();
    void restoreGoesBackToTheViewBeforeThePreset();
    void rotationButtonsTurnByTheirAngle_data();
    void rotationButtonsTurnByTheirAngle();
    void cameraAnimationsDoNotWaitForTheFrame_data();
    void cameraAnimationsDoNotWaitForTheFrame();
    void perspectToggles();
    void orthographicDistanceIsTheHalfWidth();
    void perspectiveProjection();
    void axisViewPlacesGizmoAndLabels();
    void supportModeTurnsAboutTheModel();
    void homeFitsTheBuildArea_data();
    void homeFitsTheBuildArea();
    void homeBeforeTheViewportIsSizedShowsThePlate();
    void unmovedHomeFramesAgainWhenTheViewChanges_data();
    void unmovedHomeFramesAgainWhenTheViewChanges();
    void fourViewsWithoutModelsKeepTheirStart();
    void fourViewsFitTheScene();

private:
    CentringSettings centring;
};

// The 1000 x 500 viewport gives the aspect ratio of 2 that the projection and fitting tests
// calculate with. The perspective flag is set to true here, which perspectToggles() relies on for
// its first check.
void TestWindowOpParaCamera::init()
{
    WindowOpPara* view = WindowOpPara::getInstance();
    view->setViewport(QSize(1000, 500), QSize(1000, 500));
    view->perspectiveFlag = true;
    view->centreOffset = QVector3D();
    view->devicePixelRatio = 1.0f;
    placeCamera(view, -70, 0, 15, 0, -50, -370);
}

// Also runs after a failed check, which returns from the test early, so shared state is reset here
// rather than at the end of each test. currentModel is cleared before the models are deleted, so
// the view does not keep a pointer to a deleted one.
void TestWindowOpParaCamera::cleanup()
{
    WindowOpPara* view = WindowOpPara::getInstance();
    view->camera.viewAnimTimer.stop();
    view->setViewInsets(0, 0, 0, 0);
    view->isSupportMode = false;
    view->currentModel = nullptr;
    view->setUiMode(QStringLiteral("model"));
    GlobalParaPort::install(nullptr);
    ModelSet::getInstance()->markAllDeleted();
    ModelSet::getInstance()->deleteMarkedModels();
}

// The expected axes follow from turning about Z first and then about X. For "left" the Z turn of
// 90 takes scene X to Y, and the X turn of -90 takes that to (0, 0, -1), away from the eye.
void TestWindowOpParaCamera::presetsGiveTheirViewMatrices_data()
{
    QTest::addColumn<QString>("preset");
    QTest::addColumn<QVector3D>("angles");
    // Where the scene's X, Y and Z axes point in eye coordinates (the eye
    // looks along -Z, Y up on the screen).
    QTest::addColumn<QVector3D>("sceneX");
    QTest::addColumn<QVector3D>("sceneY");
    QTest::addColumn<QVector3D>("sceneZ");
    QTest::newRow("front") << "front" << QVector3D(-90, 0, 0) << QVector3D(1, 0, 0) << QVector3D(0, 0, -1)
                           << QVector3D(0, 1, 0);
    QTest::newRow("front_") << "front_" << QVector3D(-90, 0, 0) << QVector3D(1, 0, 0) << QVector3D(0, 0, -1)
                            << QVector3D(0, 1, 0);
    QTest::newRow("back") << "back" << QVector3D(-90, 0, -180) << QVector3D(-1, 0, 0) << QVector3D(0, 0, 1)
                          << QVector3D(0, 1, 0);
    QTest::newRow("left") << "left" << QVector3D(-90, 0, 90) << QVector3D(0, 0, -1) << QVector3D(-1, 0, 0)
                          << QVector3D(0, 1, 0);
    QTest::newRow("right_") << "right_" << QVector3D(-90, 0, -90) << QVector3D(0, 0, 1) << QVector3D(1, 0, 0)
                            << QVector3D(0, 1, 0);
    QTest::newRow("top") << "top" << QVector3D(0, 0, 0) << QVector3D(1, 0, 0) << QVector3D(0, 1, 0)
                         << QVector3D(0, 0, 1);
    QTest::newRow("bottom") << "bottom" << QVector3D(-180, 0, 0) << QVector3D(1, 0, 0) << QVector3D(0, -1, 0)
                            << QVector3D(0, 0, -1);
}

// Starts from a pose that shares no angle or pan with the presets, so a value left unset shows up.
// A preset replaces the angles and clears the pan but keeps the distance, here -250.
void TestWindowOpParaCamera::presetsGiveTheirViewMatrices()
{
    QFETCH(QString, preset);
    QFETCH(QVector3D, angles);
    QFETCH(QVector3D, sceneX);
    QFETCH(QVector3D, sceneY);
    QFETCH(QVector3D, sceneZ);
    WindowOpPara* view = WindowOpPara::getInstance();
    placeCamera(view, -33, 5, 71, 12, -40, -250);
    QSignalSpy redraw(view, &WindowOpPara::updateRequestSig);
    view->setViewAxis(preset, false);
    // Without animation the pose is set at once and no redraw is requested; the caller has to see
    // to that.
    QCOMPARE(redraw.count(), 0);
    QVERIFY(!view->camera.viewAnimTimer.isActive());
    QCOMPARE(QVector3D(view->xRot, view->yRot, view->zRot), angles);
    QCOMPARE(view->panX, 0.0f);
    QCOMPARE(view->panY, 0.0f);
    QCOMPARE(view->viewDistance, -250.0f);

    view->updateViewMatrix(false);
    const QMatrix4x4& r = view->viewRotateMatrix;
    QVERIFY2(near(r.mapVector(QVector3D(1, 0, 0)), sceneX), qPrintable(text(r.mapVector(QVector3D(1, 0, 0)))));
    QVERIFY2(near(r.mapVector(QVector3D(0, 1, 0)), sceneY), qPrintable(text(r.mapVector(QVector3D(0, 1, 0)))));
    QVERIFY2(near(r.mapVector(QVector3D(0, 0, 1)), sceneZ), qPrintable(text(r.mapVector(QVector3D(0, 0, 1)))));
    // With no pan, the scene's origin lies straight ahead of the eye at the view distance. The
    // distance is negative because the eye looks along -Z.
    QCOMPARE(view->viewTranslateMatrix.map(QVector3D()), QVector3D(0, 0, -250));
    QCOMPARE(view->lightPos, QVector3D(0, 0, 2000));
    // The order matters: a point is rotated about the scene's centre first, then moved by pan and
    // distance, then projected.
    QCOMPARE(view->viewProjectionMatrix, view->projectionMatrix * view->viewTranslateMatrix * view->viewRotateMatrix);
    QCOMPARE(view->qmlXRotate, angles.x());
    QCOMPARE(view->qmlZRotate, angles.z());
}

// The result is the angle cut to a whole degree and shifted by full turns until it is within half
// a turn of the target. It is not the target itself: 750 for target 0 gives 750 - 720 = 30, and 10
// for target 350 gives 10 + 360 = 370.
void TestWindowOpParaCamera::nearestTurn_data()
{
    QTest::addColumn<float>("angle");
    QTest::addColumn<float>("target");
    QTest::addColumn<float>("result");
    QTest::newRow("just below a turn") << 350.0f << 0.0f << -10.0f;
    QTest::newRow("already there, truncated") << 12.7f << 12.7f << 12.0f;
    QTest::newRow("negative truncates toward zero") << -12.7f << 0.0f << -12.0f;
    QTest::newRow("two turns away") << 750.0f << 0.0f << 30.0f;
    QTest::newRow("turn upwards") << 10.0f << 350.0f << 370.0f;
    QTest::newRow("near enough") << -80.0f << -90.0f << -80.0f;
}

void TestWindowOpParaCamera::nearestTurn()
{
    QFETCH(float, angle);
    QFETCH(float, target);
    QFETCH(float, result);
    QCOMPARE(WindowOpPara::nearestTurn(angle, target), result);
}

// The start angle is rewritten before the first tick: 350 becomes -10, so the view turns 10
// degrees up to 0 instead of 350 degrees down.
void TestWindowOpParaCamera::presetAnimationTakesTheShortWayAndLands()
{
    WindowOpPara* view = WindowOpPara::getInstance();
    placeCamera(view, -20, 0, 350, 15, 25, -300);
    QSignalSpy redraw(view, &WindowOpPara::updateRequestSig);
    view->setViewAxis(QStringLiteral("top"), true);
    QCOMPARE(view->zRot, -10.0f);
    QVERIFY(view->camera.viewAnimTimer.isActive());
    QCOMPARE(view->camera.viewAnimTimer.interval(), 15);
    QCOMPARE(redraw.count(), 1);
    for (int tick = 1; tick < 30; ++tick)
        view->switchViewer();
    // After 29 ticks the camera is still on its way; the 30th must land exactly on the target,
    // with no rounding left over from the steps.
    QVERIFY(view->zRot < 0.0f && view->panX > 0.0f);
    view->switchViewer();
    QCOMPARE(view->xRot, 0.0f);
    QCOMPARE(view->zRot, 0.0f);
    QCOMPARE(view->panX, 0.0f);
    QCOMPARE(view->panY, 0.0f);
    QCOMPARE(view->viewDistance, -300.0f);
    // The landing tick leaves the timer running, and the next one stops it. That is why the other
    // animation tests step 31 times.
    QVERIFY(view->camera.viewAnimTimer.isActive());
    view->switchViewer();
    QVERIFY(!view->camera.viewAnimTimer.isActive());
    // One request when the animation starts and one for each of the 31 ticks, the stopping tick
    // included.
    QCOMPARE(redraw.count(), 32);
}

// The pose already has the front angles and no pan, and a preset keeps the distance, so start and
// target are equal. In that case neither the timer nor a redraw is started.
void TestWindowOpParaCamera::presetAlreadyShownStartsNothing()
{
    WindowOpPara* view = WindowOpPara::getInstance();
    placeCamera(view, -90, 0, 0, 0, 0, -300);
    QSignalSpy redraw(view, &WindowOpPara::updateRequestSig);
    view->setViewAxis(QStringLiteral("front"));
    QVERIFY(!view->camera.viewAnimTimer.isActive());
    QCOMPARE(redraw.count(), 0);
}

// setViewAxis() saves the pose it leaves even when it does not animate, and restoreViewAxia()
// brings back all six values, including the pan that the preset cleared.
void TestWindowOpParaCamera::restoreGoesBackToTheViewBeforeThePreset()
{
    WindowOpPara* view = WindowOpPara::getInstance();
    placeCamera(view, -60, 0, 30, 5, -20, -280);
    view->setViewAxis(QStringLiteral("right"), false);
    QCOMPARE(view->zRot, -90.0f);
    view->restoreViewAxia(false);
    QCOMPARE(QVector3D(view->xRot, view->yRot, view->zRot), QVector3D(-60, 0, 30));
    QCOMPARE(view->panX, 5.0f);
    QCOMPARE(view->panY, -20.0f);
    QCOMPARE(view->viewDistance, -280.0f);
}

// The column holds the angles after the turn, not the turn itself. The plain call and the right
// button add 90 to zRot, 30 + 90 = 120, and the left one subtracts it, 30 - 90 = -60.
void TestWindowOpParaCamera::rotationButtonsTurnByTheirAngle_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QVector3D>("angles");
    // From (-60, 0, 30).
    QTest::newRow("default step") << "angle" << QVector3D(-60, 0, 120);
    QTest::newRow("left") << "left" << QVector3D(-60, 0, -60);
    QTest::newRow("right") << "right" << QVector3D(-60, 0, 120);
    // The second argument of qmlViewCtrlAngle() picks the axis, 1 for X and 2 for Y, and the first
    // is added to that angle: -60 + 45 = -15.
    QTest::newRow("about x") << "x45" << QVector3D(-15, 0, 30);
    QTest::newRow("about y") << "y-30" << QVector3D(-60, -30, 30);
}

void TestWindowOpParaCamera::rotationButtonsTurnByTheirAngle()
{
    QFETCH(QString, button);
    QFETCH(QVector3D, angles);
    WindowOpPara* view = WindowOpPara::getInstance();
    placeCamera(view, -60, 0, 30, 0, 0, -300);
    QSignalSpy redraw(view, &WindowOpPara::updateRequestSig);
    if (button == QLatin1String("angle"))
        view->qmlViewCtrlAngle();
    else if (button == QLatin1String("left"))
        view->qmlViewCtrlLeftClick();
    else if (button == QLatin1String("right"))
        view->qmlViewCtrlRightClick();
    else if (button == QLatin1String("x45"))
        view->qmlViewCtrlAngle(45, 1);
    else
        view->qmlViewCtrlAngle(-30, 2);
    // Pressing the button only starts the animation and asks for one frame; the angles are reached
    // by the ticks below.
    QCOMPARE(redraw.count(), 1);
    QVERIFY(view->camera.viewAnimTimer.isActive());
    for (int tick = 0; tick < 31; ++tick)
        view->switchViewer();
    QVERIFY(!view->camera.viewAnimTimer.isActive());
    QCOMPARE(QVector3D(view->xRot, view->yRot, view->zRot), angles);
}

void TestWindowOpParaCamera::cameraAnimationsDoNotWaitForTheFrame_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QVector3D>("angles");
    // From (-60, 0, 30); the preset starts before the frame, the others
    // while it is drawn.
    QTest::newRow("preset ticks") << "preset" << QVector3D(0, 0, 0);
    QTest::newRow("cube angle") << "angle" << QVector3D(-15, 0, 30);
    QTest::newRow("turn left") << "left" << QVector3D(-60, 0, -60);
    QTest::newRow("turn right") << "right" << QVector3D(-60, 0, 120);
    QTest::newRow("back to the saved view") << "restore" << QVector3D(-90, 0, 0);
}

// A starved machine draws a frame in far longer than a tick lasts: the
// ticks go on meanwhile, and the frame after them shows where they got.
void TestWindowOpParaCamera::cameraAnimationsDoNotWaitForTheFrame()
{
    QFETCH(QString, start);
    QFETCH(QVector3D, angles);
    WindowOpPara* view = WindowOpPara::getInstance();
    placeCamera(view, -60, 0, 30, 0, 0, -300);
    if (start == QLatin1String("preset"))
        view->setViewAxis(QStringLiteral("top"), true);
    else if (start == QLatin1String("restore"))
        view->camera.savedView = {-90, 0, 0, 0, 0, -300};
    FrameBeingDrawn frame;
    if (start == QLatin1String("angle"))
        view->qmlViewCtrlAngle(45, 1);
    else if (start == QLatin1String("left"))
        view->qmlViewCtrlLeftClick();
    else if (start == QLatin1String("right"))
        view->qmlViewCtrlRightClick();
    else if (start == QLatin1String("restore"))
        view->restoreViewAxia(true);
    for (int tick = 0; tick < 31; ++tick)
        view->switchViewer();
    // finish() is called before the other checks, so the frame has ended by the time one of them
    // can leave the test.
    QVERIFY2(frame.finish(), "a tick of the camera waited for the frame being drawn");
    QVERIFY(!view->camera.viewAnimTimer.isActive());
    QCOMPARE(QVector3D(view->xRot, view->yRot, view->zRot), angles);
}

// "perspect" goes through setViewAxis() like a preset but flips the projection instead of turning
// the camera. It and switchPerspective() each request one redraw.
void TestWindowOpParaCamera::perspectToggles()
{
    WindowOpPara* view = WindowOpPara::getInstance();
    QSignalSpy redraw(view, &WindowOpPara::updateRequestSig);
    view->setViewAxis(QStringLiteral("perspect"));
    QVERIFY(!view->get_perspective());
    view->switchPerspective();
    QVERIFY(view->get_perspective());
    QCOMPARE(redraw.count(), 2);
}

// At distance -370 the view spans 370 to either side, and with the aspect ratio of 2 half of that,
// 185, up and down. The point (370, 185) must therefore land on the corner (1, 1).
void TestWindowOpParaCamera::orthographicDistanceIsTheHalfWidth()
{
    WindowOpPara* view = WindowOpPara::getInstance();
    view->perspectiveFlag = false;
    placeCamera(view, 0, 0, 0, 0, 0, -370);
    view->updateViewMatrix(false);
    const QMatrix4x4& p = view->projectionMatrix;
    // The expected z is taken from the result itself, so only x and y are really compared.
    QVERIFY(near(p.map(QVector3D(370, 185, 0)), QVector3D(1, 1, p.map(QVector3D(370, 185, 0)).z())));
    QVERIFY(near(p.map(QVector3D(-370, -185, 0)), QVector3D(-1, -1, p.map(QVector3D(-370, -185, 0)).z())));
}

void TestWindowOpParaCamera::perspectiveProjection()
{
    WindowOpPara* view = WindowOpPara::getInstance();
    view->updateViewMatrix(false);
    QMatrix4x4 expected;
    // A vertical angle of 45 degrees, the aspect ratio 1000 / 500 = 2, and the near and far planes
    // at 1 and 6000.
    expected.perspective(45.0f, 2.0f, 1.0f, 6000.0f);
    QCOMPARE(view->projectionMatrix, expected);
}

// Passing true to updateViewMatrix() builds the matrices for the axis gizmo instead of the scene,
// and moves the axis labels with it.
void TestWindowOpParaCamera::axisViewPlacesGizmoAndLabels()
{
    WindowOpPara* view = WindowOpPara::getInstance();
    placeCamera(view, 0, 0, 90, 0, 0, -370);
    view->devicePixelRatio = 2.0f;
    QSignalSpy label(view, &WindowOpPara::zAxialY_Notify);
    view->updateViewMatrix(true);
    const float r = float(ThemePort::instance()->r);
    const QVector3D origin = view->viewTranslateMatrix.map(QVector3D());
    // The projection below is 2 units wide for 1000 pixels, so 500 pixels make one unit. The
    // offsets are counted from the left and bottom edges at -1 and -0.5 and doubled by the pixel
    // ratio: with r at 1, x is 80 / 500 - 1 = -0.84 and y is 160 / 500 - 0.5 = -0.18.
    QVERIFY(near(origin, QVector3D(r * 40 * 2 / 500.0f - 1, r * 80 * 2 / 500.0f - 0.5f, 800)));
    QMatrix4x4 ortho;
    ortho.ortho(-1, 1, -0.5f, 0.5f, -1000, 2000);
    QCOMPARE(view->projectionMatrix, ortho);
    // Turned 90 degrees about Z: scene X points up the screen, Y to the left.
    const int length = int(40 * r);
    QCOMPARE(view->getXAxialX(), 0);
    QCOMPARE(view->getXAxialY(), -length);
    QCOMPARE(view->getYAxialX(), -length);
    QCOMPARE(view->getYAxialY(), 0);
    QCOMPARE(view->getZAxialX(), 0);
    QCOMPARE(view->getZAxialY(), 0);
    QCOMPARE(label.count(), 1);
}

// The turning centre shows as the point that viewRotateMatrix maps to the origin. The model's
// position must not be that point while support mode is off, and must be once it is on, given the
// centring setting.
void TestWindowOpParaCamera::supportModeTurnsAboutTheModel()
{
    GlobalParaPort::install(&centring);
    auto* model = new Model("centre.stl");
    model->_m_position = QVector3D(20, -10, 0);
    ModelSet::getInstance()->addModel(model);
    WindowOpPara* view = WindowOpPara::getInstance();
    placeCamera(view, -45, 0, 30, 0, 0, -300);
    view->currentModel = model;
    view->updateViewMatrix(false);
    QVERIFY(!near(view->viewRotateMatrix.map(model->_m_position), QVector3D()));
    view->isSupportMode = true;
    view->updateViewMatrix(false);
    QVERIFY(near(view->viewRotateMatrix.map(model->_m_position), QVector3D(), 1e-4f));
    // The centre's own offset still applies on top.
    view->centreOffset = QVector3D(5, 0, 0);
    view->updateViewMatrix(false);
    // The offset moves the centre against its own sign: with (5, 0, 0) and the model at (20, -10,
    // 0), the view turns about (15, -10, 0).
    QVERIFY(near(view->viewRotateMatrix.map(model->_m_position - QVector3D(5, 0, 0)), QVector3D(), 1e-4f));
    view->centreOffset = QVector3D();
}

// A null box size stands for a scene without a model, in which the plate alone is framed.
void TestWindowOpParaCamera::homeFitsTheBuildArea_data()
{
    QTest::addColumn<bool>("perspective");
    QTest::addColumn<QVector3D>("boxSize");
    // Bars over the top and the bottom of an 800 x 800 view.
    QTest::addColumn<int>("topBar");
    QTest::addColumn<int>("bottomBar");
    const QVector3D none;
    QTest::newRow("plate, orthographic") << false << none << 0 << 0;
    QTest::newRow("plate, perspective") << true << none << 0 << 0;
    QTest::newRow("plate under bars, perspective") << true << none << 120 << 30;
    // Its top is much nearer the eye than its foot: in perspective it looks
    // wider there.
    QTest::newRow("tall box, perspective") << true << QVector3D(30, 30, 180) << 120 << 30;
    QTest::newRow("tall box, orthographic") << false << QVector3D(30, 30, 180) << 120 << 30;
    QTest::newRow("small cube, perspective") << true << QVector3D(10, 10, 10) << 120 << 30;
}

// The plate and the models fill three quarters of the view between the bars
// in one direction and are centred there in both.
void TestWindowOpParaCamera::homeFitsTheBuildArea()
{
    QFETCH(bool, perspective);
    QFETCH(QVector3D, boxSize);
    QFETCH(int, topBar);
    QFETCH(int, bottomBar);
    CurrentMachinePara* m = CurrentMachinePara::getInstance();
    m->machineWidth = 100;
    m->machineDepth = 100;
    // With the offset disabled the plate is centred on the scene's origin, which the corner
    // coordinates below depend on.
    m->bBuildAreaOffsetEnable = false;
    QVector<QVector3D> points = {{-50, -50, 0}, {50, -50, 0}, {50, 50, 0}, {-50, 50, 0}};
    if (!boxSize.isNull()) {
        auto* model = new Model("framed.stl");
        model->_m_boxSize = boxSize;
        // The position is the centre of the box, so half the height sets its foot on the plate at
        // z 0.
        model->_m_position = QVector3D(0, 0, boxSize.z() / 2);
        ModelSet::getInstance()->addModel(model);
        points = withSceneBox(points);
    }
    WindowOpPara* view = WindowOpPara::getInstance();
    view->setViewport(QSize(800, 800), QSize(800, 800));
    // The second inset is the top bar and the fourth the bottom one. Size, bars and projection all
    // have to be in place before Home is asked for, since the fit depends on them.
    view->setViewInsets(0, topBar, 0, bottomBar);
    view->perspectiveFlag = perspective;
    view->setViewAxis(QStringLiteral("home"), false);
    QCOMPARE(QVector3D(view->xRot, view->yRot, view->zRot), QVector3D(-50, 0, 40));
    view->updateViewMatrix(false);
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (const QVector3D& p : qAsConst(points)) {
        // map() divides by w, so in perspective these are the final positions on the screen and
        // the extremes below include the widening of near parts.
        const QVector3D ndc = view->viewProjectionMatrix.map(p);
        // Window pixels, y down.
        const float x = (ndc.x() + 1) * 400, y = (1 - ndc.y()) * 400;
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    const float freeWidth = 800, freeHeight = float(800 - topBar - bottomBar);
    const QString seen = QStringLiteral("x %1..%2, y %3..%4").arg(minX).arg(maxX).arg(minY).arg(maxY);
    QVERIFY2(std::fabs((minX + maxX) / 2 - freeWidth / 2) < 0.5f, qPrintable(seen));
    // The centre is that of the free strip, not of the window: bars of 120 and 30 leave 650
    // pixels, with the middle at 120 + 325 = 445.
    QVERIFY2(std::fabs((minY + maxY) / 2 - (float(topBar) + freeHeight / 2)) < 0.5f, qPrintable(seen));
    // The larger share decides, since only the tighter direction can reach three quarters; the
    // other one stays below it.
    const float share = std::max((maxX - minX) / freeWidth, (maxY - minY) / freeHeight);
    QVERIFY2(std::fabs(share - 0.75f) < 0.002f, qPrintable(seen));
    // A 100 x 100 mm plate turned by 40 degrees about Z spans 140.88 mm
    // across: half of it over 0.75 is 93.92.
    if (!perspective && boxSize.isNull())
        QVERIFY2(std::fabs(view->viewDistance + 93.922f) < 0.01f, qPrintable(QString::number(view->viewDistance)));
}

// The window asks for Home as it opens, when the bars already know their
// height but the view has no size yet: the plate still lands in the view.
void TestWindowOpParaCamera::homeBeforeTheViewportIsSizedShowsThePlate()
{
    CurrentMachinePara* m = CurrentMachinePara::getInstance();
    m->machineWidth = 100;
    m->machineDepth = 100;
    m->bBuildAreaOffsetEnable = false;
    WindowOpPara* view = WindowOpPara::getInstance();
    view->setViewport(QSize(0, 0), QSize(0, 0));
    view->setViewInsets(0, 91, 0, 24);
    view->setViewAxis(QStringLiteral("home"), false);
    view->setViewInsets(0, 0, 0, 0);
    view->setViewport(QSize(1000, 600), QSize(1000, 600));
    view->updateViewMatrix(false);
    for (const QVector3D& corner : {QVector3D(-50, -50, 0), QVector3D(50, 50, 0)}) {
        const QVector3D ndc = view->viewProjectionMatrix.map(corner);
        // The z check matters too: a corner beyond the near or far plane would be cut off even
        // with x and y inside the view.
        QVERIFY2(std::fabs(ndc.x()) < 1 && std::fabs(ndc.y()) < 1 && std::fabs(ndc.z()) < 1,
                 qPrintable(QStringLiteral("%1, %2, %3").arg(ndc.x()).arg(ndc.y()).arg(ndc.z())));
    }
}

void TestWindowOpParaCamera::unmovedHomeFramesAgainWhenTheViewChanges_data()
{
    QTest::addColumn<bool>("moved");
    QTest::newRow("camera where Home left it") << false;
    QTest::newRow("camera moved since") << true;
}

// The first Home comes before the view has its size and its bars: while
// the camera stands where Home put it, the view's new size or bars frame
// the scene again, as a Home then would; a camera the user moved stays.
void TestWindowOpParaCamera::unmovedHomeFramesAgainWhenTheViewChanges()
{
    QFETCH(bool, moved);
    CurrentMachinePara* m = CurrentMachinePara::getInstance();
    m->machineWidth = 100;
    m->machineDepth = 100;
    m->bBuildAreaOffsetEnable = false;
    WindowOpPara* view = WindowOpPara::getInstance();
    view->setViewport(QSize(1000, 600), QSize(1000, 600));
    view->setViewInsets(0, 91, 0, 24);
    view->setViewAxis(QStringLiteral("home"), false);
    // The pose to expect: Home with the final size and bars already known. It is a copy, so the
    // second Home below cannot change it.
    const WindowOpPara::CameraPose wanted = view->camera.viewTarget;

    view->setViewport(QSize(0, 0), QSize(0, 0));
    view->setViewInsets(0, 0, 0, 0);
    view->setViewAxis(QStringLiteral("home"), false);
    if (moved)
        view->viewDistance -= 5;
    const WindowOpPara::CameraPose left{view->xRot, view->yRot, view->zRot, view->panX, view->panY,
                                        view->viewDistance};
    view->setViewport(QSize(1000, 600), QSize(1000, 600));
    view->setViewInsets(0, 91, 0, 24);
    // The new size reaches the framing on the GUI thread's next turn.
    QCoreApplication::processEvents();
    // The angles are recorded but not compared, because framing again changes only pan and
    // distance.
    const WindowOpPara::CameraPose now{view->xRot, view->yRot, view->zRot, view->panX, view->panY,
                                       view->viewDistance};
    const WindowOpPara::CameraPose& expected = moved ? left : wanted;
    const QString seen = QStringLiteral("distance %1, pan %2, %3; expected %4, %5, %6")
                             .arg(now.viewDistance).arg(now.panX).arg(now.panY)
                             .arg(expected.viewDistance).arg(expected.panX).arg(expected.panY);
    QVERIFY2(std::fabs(now.viewDistance - expected.viewDistance) < 0.01f
                 && std::fabs(now.panX - expected.panX) < 0.01f && std::fabs(now.panY - expected.panY) < 0.01f,
             qPrintable(seen));
}

// With an empty scene there is nothing to fit, so the fixed views take distance -200 and no pan,
// with their own angles. The main camera must not move at all, hence the odd pan of 3 as a marker.
void TestWindowOpParaCamera::fourViewsWithoutModelsKeepTheirStart()
{
    WindowOpPara* view = WindowOpPara::getInstance();
    placeCamera(view, -70, 0, 15, 3, -50, -370);
    view->resetFourViewPos();
    const ViewCamera& camera = view->camera;
    for (const WindowOpPara::FixedView* record : {&camera.topView, &camera.frontView, &camera.leftView}) {
        QCOMPARE(record->viewDistance, -200.0f);
        QCOMPARE(record->panX, 0.0f);
        QCOMPARE(record->panY, 0.0f);
    }
    QCOMPARE(view->camera.frontView.xRot, -90.0f);
    QCOMPARE(view->camera.leftView.zRot, 90.0f);
    QCOMPARE(view->panX, 3.0f);
    QCOMPARE(view->viewDistance, -370.0f);
}

// Each fixed view pans by minus the box's centre and takes the larger of the box's width and twice
// its height on the screen, twice because the view is 2:1. From the top that is 40 x 20, so 40;
// from the left it is 20 x 10, so 20.
void TestWindowOpParaCamera::fourViewsFitTheScene()
{
    auto* model = new Model("fitted.stl");
    model->_m_boxSize = QVector3D(40, 20, 10);
    model->_m_position = QVector3D(10, 30, 5);
    ModelSet::getInstance()->addModel(model);
    WindowOpPara* view = WindowOpPara::getInstance();
    view->resetFourViewPos();
    // The box spans x -10..30, y 20..40, z 0..10 in a 1000 x 500 view.
    QCOMPARE(view->camera.topView.panX, -10.0f);
    QCOMPARE(view->camera.topView.panY, -30.0f);
    QCOMPARE(view->camera.topView.viewDistance, -40.0f);
    QCOMPARE(view->camera.frontView.panY, -5.0f);
    QCOMPARE(view->camera.frontView.viewDistance, -40.0f);
    // Positive, unlike the top view's pan: seen from the left, scene Y points to the left of the
    // screen, so the centre at y 30 lies at -30 and needs +30 to reach the middle.
    QCOMPARE(view->camera.leftView.panX, 30.0f);
    QCOMPARE(view->camera.leftView.viewDistance, -20.0f);
    // The main camera, in perspective: the width decides.
    QCOMPARE(view->panX, -10.0f);
    // Works out to -100: the width of 40 over a share of 0.8 is 50, and 2000 / 1000 doubles it.
    QVERIFY(std::fabs(view->viewDistance - (-40.0f / 0.8f / 1000.0f * 2000.0f)) < 1e-3f);
    // A model in its drop animation counts where it is drawn.
    view->motionModel = model;
    view->motionOffset = QVector3D(0, 0, 300);
    // The first corner is one at the top of the box, at z 10, raised by the offset of 300.
    QCOMPARE(view->sceneBoxCorners().first().z(), 310.0f);
    // cleanup() does not reset this pointer but deletes the model, so it has to be cleared here.
    view->motionModel = nullptr;
}

// Supplies main() with the application object and runs the class. The moc include after it is
// needed because a class with Q_OBJECT is defined in a source file, and it has to come after the
// class definition that its code uses.
QTEST_MAIN(TestWindowOpParaCamera)
#include "tst_WindowOpParaCamera.moc"
