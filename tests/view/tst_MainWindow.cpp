#include <QApplication>
#include <QScopeGuard>
#include <QElapsedTimer>
#include <QMutexLocker>
#include <QTemporaryDir>
#include "common/PatientWaits.h"
#include <QTest>
#include <QThread>
#include <QVector4D>

#include <cmath>

#include <QFile>
#include <QtEndian>

#include <atomic>
#include <thread>

#include "common/FrameBeingDrawn.h"
#include "common/RenderLocked.h"
#include "core/DistanceQueries.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "core/ScreenPicking.h"
#include "io/PrjMesh.h"
#include "scene/CurrentModelPara.h"
#include "scene/LoadedFileListModel.h"
#include "settings/ConfigSet.h"
#include "settings/CurrentMachinePara.h"
#include "slicer/SlicerJob.h"
#include "support/GlScene.h"
#include "support/ViewWindow.h"
#include "tools/ToolsProxy.h"
#include "tools/TransformOp.h"
#include "view/MainWindow.h"
#include "view/Mouse3DInput.h"
#include "view/OpenGLItem.h"
#include "view/WindowOpPara.h"

// The 3D view in a real window: what the user sees and does with the mouse.
class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void loadedModelIsDrawnOnThePlate();
    void hoverPicksModelAndFace_data();
    void hoverPicksModelAndFace();
    void hoverOverBackgroundClearsTheHover();
    void pressPicksWhereItLands();
    void hoverIsAnnouncedOnTheGuiThread();
    void pointerMovesDoNotWaitForTheFrame_data();
    void pointerMovesDoNotWaitForTheFrame();
    void hoverMarksTheModelsRowInTheList();
    void presetScreenshotLeavesTheCameraAsItWas();
    void draggingMoveArrowMovesModel_data();
    void draggingMoveArrowMovesModel();
    void cubeFaceUnderPoint_data();
    void cubeFaceUnderPoint();
    void cubeClickTurnsViewToFace();
    void wheelZoomKeepsPointUnderCursor_data();
    void wheelZoomKeepsPointUnderCursor();
    void wheelRightAfterMouse3DRotationDoesNotZoom();
    void ownMouse3DInputMovesTheCamera();
    void rightDragTurnsTheView_data();
    void rightDragTurnsTheView();
    void projectFileStoresCaptureOfTheView();
    void controlArrowsPanTheView_data();
    void controlArrowsPanTheView();
    void escapeLeavesLayOnFace();
    void heldKeyFlipsItsSwitchOnce_data();
    void heldKeyFlipsItsSwitchOnce();

private:
    // The plate point under a window point, on the plane z = height.
    QVector3D planePoint(const QPointF& at, float height) const;
    // Bounded for a loaded machine, where the view animates a frame at a time.
    bool waitFor(const std::function<bool()>& condition, int ms = kPatientWaitMs);

    ViewWindow window;
};

void TestMainWindow::initTestCase()
{
    QVERIFY(window.open());
}

void TestMainWindow::init()
{
    window.clearScene();
    ViewWindow::defaultCamera();
    CurrentModelPara::getInstance()->setToolVisible(QStringLiteral("none"));
}

void TestMainWindow::cleanup()
{
    // A test that failed mid-drag must not leave a button held.
    window.release(QPointF(1, 1), Qt::LeftButton);
    window.release(QPointF(1, 1), Qt::RightButton);
    window.clearScene();
}

bool TestMainWindow::waitFor(const std::function<bool()>& condition, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < ms)
        QTest::qWait(20);
    return condition();
}

QVector3D TestMainWindow::planePoint(const QPointF& at, float height) const
{
    WindowOpPara* view = WindowOpPara::getInstance();
    QMutexLocker lock(&ViewStatePort::renderMutex());
    view->updateViewMatrix(false);
    const double dpr = view->devicePixelRatio;
    const double x = dpr * at.x() * 2 / view->viewportWidth - 1;
    const double y = (view->viewportHeight - dpr * at.y() - 1) * 2 / view->viewportHeight - 1;
    QVector3D a, b, hit;
    screenToRay(x, y, &a, &b);
    printerHelper::linePlaneIntersection(a, b, QVector3D(0, 0, height), QVector3D(0, 0, 1), hit, 1e-6f);
    return hit;
}

// Opened like a file the user chose: it drops onto the plate and shows there.
void TestMainWindow::loadedModelIsDrawnOnThePlate()
{
    const QImage empty = window.grab();
    WindowOpPara::getInstance()->loadFile(QStringLiteral(VOLMIRAX_FIXTURES "/sample.stl"));
    QVERIFY(waitFor([] { return ModelSet::getInstance()->count() == 1; }));
    // The drop animation ends on the plate.
    QVERIFY(waitFor([] { return WindowOpPara::getInstance()->motionOffset.z() == 0.0f; }));
    QVERIFY(window.nextFrame());
    const QImage loaded = window.grab();
    scene::saveSnapshot(loaded, QStringLiteral("mainwindow-loaded.png"));

    const QRect changed = windowScene::changedBox(empty, loaded, 12);
    QVERIFY2(changed.isValid(), "the model changed no pixel");
    const CurrentMachinePara* machine = CurrentMachinePara::getInstance();
    const float halfW = float(machine->machineWidth) / 2, halfD = float(machine->machineDepth) / 2;
    QRectF plate;
    for (const QVector3D& corner : {QVector3D(-halfW, -halfD, 0), QVector3D(halfW, -halfD, 0),
                                    QVector3D(halfW, halfD, 0), QVector3D(-halfW, halfD, 0)}) {
        const QPointF p = window.toWindow(corner);
        plate = plate.isNull() ? QRectF(p, QSizeF(1, 1)) : plate.united(QRectF(p, QSizeF(1, 1)));
    }
    const Model* model = ModelSet::getInstance()->modelAt(0);
    QVERIFY(model->_m_visible);
    // The model's foot lies inside the plate as the camera shows it.
    const QPointF foot = window.toWindow(model->_m_position);
    QVERIFY2(plate.contains(foot), qPrintable(QStringLiteral("foot %1,%2").arg(foot.x()).arg(foot.y())));
    QVERIFY2(changed.intersects(plate.toAlignedRect()), "nothing was drawn over the plate");
    QVERIFY(plate.toAlignedRect().adjusted(-4, -40, 4, 4).contains(changed.center()));
}

void TestMainWindow::hoverPicksModelAndFace_data()
{
    QTest::addColumn<int>("models");
    QTest::addColumn<int>("target");
    QTest::newRow("one model") << 1 << 0;
    QTest::newRow("second of two") << 2 << 1;
}

// Two 12-triangle boxes: the second one's top face is found in the second
// model, with its own face numbers.
void TestMainWindow::hoverPicksModelAndFace()
{
    QFETCH(int, models);
    QFETCH(int, target);
    ViewWindow::topCamera(100);
    std::vector<Model*> boxes;
    for (int i = 0; i < models; ++i)
        boxes.push_back(windowScene::addBox(-40.0f + 60.0f * i, 0, 30, 10));
    QVERIFY(window.nextFrame());
    const QVector3D onTop(boxes[size_t(target)]->_m_position.x() + 5, 5, 10);
    const QPointF at = window.toWindow(onTop);
    const QImage before = window.grab();
    window.hover(at);
    QVERIFY(window.nextFrame());
    QVERIFY(window.nextFrame());
    WindowOpPara* view = WindowOpPara::getInstance();
    {
        QMutexLocker lock(&ViewStatePort::renderMutex());
        QVERIFY(view->isHoverModel);
        QCOMPARE(view->hoveredModel, boxes[size_t(target)]);
        QCOMPARE(view->hoveredModelIndex, target);
        // The top face is triangles 2 and 3 of the box.
        QVERIFY2(view->hoveredFaceIndex == 2 || view->hoveredFaceIndex == 3,
                 qPrintable(QString::number(view->hoveredFaceIndex)));
        QVERIFY(std::abs(view->pickNormal.z() - 1.0f) < 1e-4f);
        QVERIFY2(view->pickPoint.distanceToPoint(onTop) < 0.6f,
                 qPrintable(QStringLiteral("%1 %2 %3").arg(view->pickPoint.x()).arg(view->pickPoint.y()).arg(view->pickPoint.z())));
    }
    // The hovered model is drawn lighter.
    const QImage after = window.grab();
    scene::saveSnapshot(after, QStringLiteral("mainwindow-hovered.png"));
    const QPoint probe = window.toWindow(onTop + QVector3D(-8, -8, 0)).toPoint();
    QVERIFY(qGray(after.pixel(probe)) > qGray(before.pixel(probe)));
}

void TestMainWindow::hoverOverBackgroundClearsTheHover()
{
    ViewWindow::topCamera(100);
    Model* box = windowScene::addBox(0, 0, 30, 10);
    QVERIFY(window.nextFrame());
    window.hover(window.toWindow({0, 0, 10}));
    QVERIFY(window.nextFrame());
    QVERIFY(window.nextFrame());
    QCOMPARE(renderLocked([] { return WindowOpPara::getInstance()->hoveredModel; }), box);
    // Far outside the plate only the background is under the mouse.
    window.hover(QPointF(20, 580));
    QVERIFY(window.nextFrame());
    QVERIFY(window.nextFrame());
    QMutexLocker lock(&ViewStatePort::renderMutex());
    QVERIFY(!WindowOpPara::getInstance()->isHoverModel);
    QCOMPARE(WindowOpPara::getInstance()->hoveredModel, static_cast<Model*>(nullptr));
}

// A click where the last hover pick did not look (the pointer jumped, or the
// machine is too slow to have drawn a frame since the move) acts on what lies
// under the click, not on what the old pick found.
void TestMainWindow::pressPicksWhereItLands()
{
    ViewWindow::topCamera(100);
    Model* left = windowScene::addBox(-40, 0, 30, 10);
    Model* right = windowScene::addBox(20, 0, 30, 10);
    QVERIFY(window.nextFrame());
    WindowOpPara* view = WindowOpPara::getInstance();
    window.hover(window.toWindow({-40, 0, 10}));
    QTRY_VERIFY(window.nextFrame() && renderLocked([&] { return view->isHoverModel && view->hoveredModel == left; }));
    // No move of its own: the press comes straight after the pick of the
    // other box.
    const QPointF onRight = window.toWindow({20, 0, 10});
    window.press(onRight, Qt::LeftButton);
    window.release(onRight, Qt::LeftButton);
    QTRY_COMPARE(view->currentModel, right);
    QCOMPARE(renderLocked([&] { return view->hoveredModel; }), right);
}

// The text beside the cursor follows the hover pick; its bindings live on
// the GUI thread, so the render pass announces the pick there.
void TestMainWindow::hoverIsAnnouncedOnTheGuiThread()
{
    ViewWindow::topCamera(100);
    windowScene::addBox(0, 0, 30, 10);
    QVERIFY(window.nextFrame());
    WindowOpPara* view = WindowOpPara::getInstance();
    std::atomic<int> announced{0};
    std::atomic<int> elsewhere{0};
    const QThread* gui = QThread::currentThread();
    auto count = [&] {
        ++announced;
        if (QThread::currentThread() != gui)
            ++elsewhere;
    };
    auto hoverNotify = connect(view, &WindowOpPara::isHoverModel_Notify, this, count, Qt::DirectConnection);
    auto positionNotify =
        connect(view, &WindowOpPara::s_currPickPosition_Notify, this, count, Qt::DirectConnection);
    auto hovered = [view] {
        QMutexLocker lock(&ViewStatePort::renderMutex());
        return view->isHoverModel;
    };
    window.hover(window.toWindow({0, 0, 10}));
    QTRY_VERIFY(window.nextFrame() && hovered() && announced >= 2);
    window.hover(QPointF(20, 580));
    QTRY_VERIFY(window.nextFrame() && !hovered());
    disconnect(hoverNotify);
    disconnect(positionNotify);
    QCOMPARE(elsewhere.load(), 0);
}

void TestMainWindow::pointerMovesDoNotWaitForTheFrame_data()
{
    QTest::addColumn<QString>("move");
    QTest::newRow("hover onto a model") << "hover";
    QTest::newRow("turn with the right button") << "turn";
    QTest::newRow("wheel zoom") << "wheel";
}

// A starved machine draws a frame in far longer than the mouse takes to
// move: moves, turns and zooms go on meanwhile, and the frame after them
// picks where the pointer got.
void TestMainWindow::pointerMovesDoNotWaitForTheFrame()
{
    QFETCH(QString, move);
    ViewWindow::topCamera(100);
    Model* box = windowScene::addBox(0, 0, 30, 10);
    QVERIFY(window.nextFrame());
    WindowOpPara* view = WindowOpPara::getInstance();
    // Whole pixels, as the pointer moves.
    const QPointF onBox = window.toWindow({0, 0, 10}).toPoint();
    const QPointF from = window.toWindow({-60, 0, 0}).toPoint();
    window.hover(from);
    QTRY_VERIFY(window.nextFrame() && view->hover.position == from);
    if (move == QLatin1String("turn")) {
        window.press(from, Qt::RightButton);
        QTRY_VERIFY(window.scene->pressed);
    }
    const float xRot = view->xRot, distance = view->viewDistance;
    // The wheel zooms about the pointer, which stays where it is.
    const QPointF to = move == QLatin1String("wheel") ? from : onBox;
    {
        FrameBeingDrawn frame;
        if (move == QLatin1String("wheel"))
            window.wheel(to, 120);
        else
            window.drag(to, move == QLatin1String("turn") ? Qt::RightButton : Qt::NoButton);
        QVERIFY2(frame.finish(), "the mouse waited for the frame being drawn");
    }
    if (move == QLatin1String("turn"))
        QCOMPARE(view->xRot, xRot + float(onBox.y() - from.y()) * 0.5f);
    else if (move == QLatin1String("wheel"))
        QVERIFY(std::abs(view->viewDistance) < std::abs(distance));
    if (move == QLatin1String("turn"))
        window.release(to, Qt::RightButton);
    // The next frames pick where the pointer is now.
    QTRY_VERIFY(window.nextFrame() && view->hover.position == to);
    if (move == QLatin1String("hover")) {
        QVERIFY(view->getIsHoverModel());
        QCOMPARE(view->hover.modelSerial, box->_m_serial);
    }
}

// The side list marks the row of the model under the mouse; the render pass
// hands the pick over to the GUI thread by the model's serial.
void TestMainWindow::hoverMarksTheModelsRowInTheList()
{
    ViewWindow::topCamera(100);
    Model* left = windowScene::addBox(-40, 0, 30, 10);
    Model* right = windowScene::addBox(20, 0, 30, 10);
    left->_m_displayName = QStringLiteral("left");
    right->_m_displayName = QStringLiteral("right");
    LoadedFileListModel* list = LoadedFileListModel::getInstance();
    list->doSyncWithModelset();
    auto forgetRows = qScopeGuard([&] {
        window.clearScene();
        list->doSyncWithModelset();
        list->setHoverIndex(-1);
    });
    QVERIFY(window.nextFrame());
    window.hover(window.toWindow({20, 0, 10}));
    QTRY_COMPARE(list->getHoverIndex(), list->rowOfModel(right));
    window.hover(window.toWindow({-40, 0, 10}));
    QTRY_COMPARE(list->getHoverIndex(), list->rowOfModel(left));
}

// The slicer's picture from a preset view (here the front) is drawn with that
// preset's camera, and the user's camera, which the GUI thread reads and
// moves meanwhile, stays exactly where it was.
void TestMainWindow::presetScreenshotLeavesTheCameraAsItWas()
{
    windowScene::addBox(0, 0, 30, 10);
    WindowOpPara* view = WindowOpPara::getInstance();
    {
        QMutexLocker lock(&ViewStatePort::renderMutex());
        view->xRot = -63.5f;
        view->yRot = 0.0f;
        view->zRot = 21.25f;
        view->panX = 3.5f;
        view->panY = -12.25f;
        view->viewDistance = -301.5f;
        view->perspectiveFlag = true;
        view->updateViewMatrix(false);
    }
    QVERIFY(window.nextFrame());
    ConfigSet::getInstance()->setGlobalConfParaF(QStringLiteral("slicerScreenshotView"), 2);
    SlicerJob* slicer = SlicerJob::getInstance();
    slicer->setScreenshot(QImage());
    slicer->screenshotRequested = true;
    QTRY_VERIFY(window.nextFrame() && !slicer->screenshotRequested);
    ConfigSet::getInstance()->setGlobalConfParaF(QStringLiteral("slicerScreenshotView"), 0);
    const QImage picture = slicer->result()->scenePicture;
    QVERIFY(!picture.isNull());
    QVERIFY(window.nextFrame());
    QMutexLocker lock(&ViewStatePort::renderMutex());
    QCOMPARE(view->xRot, -63.5f);
    QCOMPARE(view->zRot, 21.25f);
    QCOMPARE(view->panX, 3.5f);
    QCOMPARE(view->panY, -12.25f);
    QCOMPARE(view->viewDistance, -301.5f);
    // The frames after the picture draw from the user's camera again.
    const QMatrix4x4 drawn = view->viewProjectionMatrix;
    view->updateViewMatrix(false);
    QCOMPARE(drawn, view->viewProjectionMatrix);
}

void TestMainWindow::draggingMoveArrowMovesModel_data()
{
    QTest::addColumn<int>("handle");
    QTest::addColumn<QPointF>("direction");
    QTest::newRow("x arrow") << 0 << QPointF(1, 0);
    QTest::newRow("y arrow") << 1 << QPointF(0, -1);
}

// An arrow of the move tool, grabbed and dragged, moves the model along its
// axis by the distance dragged on the plate.
void TestMainWindow::draggingMoveArrowMovesModel()
{
    QFETCH(int, handle);
    QFETCH(QPointF, direction);
    const float halfWidth = 100;
    ViewWindow::topCamera(halfWidth);
    Model* box = windowScene::addBox(0, 0, 10, 5);
    WindowOpPara* view = WindowOpPara::getInstance();
    view->setCurrentModel(true, box);
    ToolsProxy::getInstance()->setToolsActive(QStringLiteral("transform"), true);
    CurrentModelPara::getInstance()->setToolVisible(QStringLiteral("transform"));
    QVERIFY(window.nextFrame());
    const QImage shown = window.grab();
    scene::saveSnapshot(shown, QStringLiteral("mainwindow-arrows.png"));

    // A pixel of the arrow in its colour, away from the model.
    const QPoint centre = window.toWindow(box->_m_position).toPoint();
    QPoint onArrow(-1, -1);
    for (int step = 12; step < 200 && onArrow.x() < 0; ++step) {
        const QPoint p = centre + (direction * step).toPoint();
        const QRgb c = shown.pixel(p);
        const bool red = qRed(c) > 180 && qGreen(c) < 90 && qBlue(c) < 90;
        const bool green = qGreen(c) > 150 && qRed(c) < 90 && qBlue(c) < 90;
        if ((handle == 0 && red) || (handle == 1 && green))
            onArrow = p;
    }
    QVERIFY2(onArrow.x() >= 0, "no arrow pixel found");
    window.hover(onArrow);
    QVERIFY(window.nextFrame());
    QVERIFY(window.nextFrame());
    auto* arrows = static_cast<TransformOp*>(ToolsProxy::getInstance()->getTool(QStringLiteral("transform")));
    QCOMPARE(renderLocked([arrows] { return arrows->hoverHandle; }), handle);

    const QPointF start = box->_m_position.toPointF();
    const float dragPixels = 60;
    // A sideways wobble does not leave the arrow's axis.
    const QPointF wobble(direction.y() * 7, direction.x() * 7);
    window.press(onArrow, Qt::LeftButton);
    window.drag(onArrow + direction * dragPixels / 2, Qt::LeftButton);
    window.drag(onArrow + direction * dragPixels + wobble, Qt::LeftButton);
    window.release(onArrow + direction * dragPixels + wobble, Qt::LeftButton);
    QVERIFY(window.nextFrame());

    const float dpr = view->devicePixelRatio;
    const float millimetresPerPixel = 2 * halfWidth / (view->viewportWidth / dpr);
    const QPointF expected = start + QPointF(direction.x(), -direction.y()) * dragPixels * millimetresPerPixel;
    QVERIFY2(std::abs(box->_m_position.x() - expected.x()) < 0.6 && std::abs(box->_m_position.y() - expected.y()) < 0.6,
             qPrintable(QStringLiteral("at %1,%2, expected %3,%4")
                            .arg(box->_m_position.x()).arg(box->_m_position.y()).arg(expected.x()).arg(expected.y())));
    ToolsProxy::getInstance()->undoOperation();
    QVERIFY(std::abs(box->_m_position.x() - start.x()) < 1e-4 && std::abs(box->_m_position.y() - start.y()) < 1e-4);
}

void TestMainWindow::cubeFaceUnderPoint_data()
{
    QTest::addColumn<float>("xRot");
    QTest::addColumn<float>("zRot");
    QTest::addColumn<int>("face");
    QTest::newRow("from above: top") << 0.0f << 0.0f << 0;
    QTest::newRow("front view: front") << -90.0f << 0.0f << 4;
    QTest::newRow("right view: right") << -90.0f << -90.0f << 1;
    QTest::newRow("back view: back") << -90.0f << -180.0f << 5;
    QTest::newRow("left view: left") << -90.0f << 90.0f << 3;
    QTest::newRow("from below: bottom") << -180.0f << 0.0f << 2;
}

// The face at the middle of the cube is the one the view looks at.
void TestMainWindow::cubeFaceUnderPoint()
{
    QFETCH(float, xRot);
    QFETCH(float, zRot);
    QFETCH(int, face);
    QVERIFY(window.cube);
    WindowOpPara* view = WindowOpPara::getInstance();
    {
        QMutexLocker lock(&ViewStatePort::renderMutex());
        view->xRot = xRot;
        view->yRot = 0;
        view->zRot = zRot;
    }
    QCOMPARE(window.cube->faceAt(0.0f, 0.0f), face);
    // Faces turned away from the viewer never count: beside the cube, none.
    QCOMPARE(window.cube->faceAt(0.98f, 0.98f), -1);
}

void TestMainWindow::cubeClickTurnsViewToFace()
{
    QVERIFY(window.cube);
    WindowOpPara* view = WindowOpPara::getInstance();
    view->xRot = -60;
    view->yRot = 0;
    view->zRot = 20;
    QVERIFY(window.nextFrame());
    // Seen from the front and above, the lower middle of the cube is its front.
    const QPointF cubeOrigin = window.cube->mapToScene(QPointF(0, 0));
    const QPointF at = cubeOrigin + QPointF(window.cube->width() / 2, window.cube->height() * 0.72);
    window.hover(at);
    QVERIFY(window.nextFrame());
    QCOMPARE(window.cube->hoveredFace, 4);
    const QImage hovered = window.grab();
    scene::saveSnapshot(hovered, QStringLiteral("mainwindow-cube-hover.png"));
    // The hovered face is lit in the highlight colour.
    const QRgb lit = hovered.pixel(at.toPoint() + QPoint(0, 6));
    QVERIFY2(qBlue(lit) > qRed(lit) + 60, qPrintable(QString::number(lit, 16)));

    window.press(at, Qt::LeftButton);
    window.release(at, Qt::LeftButton);
    QVERIFY(waitFor([view] { return view->xRot == -90.0f && view->yRot == 0.0f && view->zRot == 0.0f; }));
}

void TestMainWindow::wheelZoomKeepsPointUnderCursor_data()
{
    QTest::addColumn<bool>("perspective");
    QTest::addColumn<int>("delta");
    QTest::newRow("perspective, in") << true << 120;
    QTest::newRow("perspective, out") << true << -120;
    QTest::newRow("orthographic, in") << false << 120;
    QTest::newRow("orthographic, out") << false << -120;
}

// The scene point under the cursor stays under it while the view zooms.
void TestMainWindow::wheelZoomKeepsPointUnderCursor()
{
    QFETCH(bool, perspective);
    QFETCH(int, delta);
    WindowOpPara* view = WindowOpPara::getInstance();
    if (perspective)
        ViewWindow::defaultCamera();
    else
        ViewWindow::topCamera(120);
    const QPointF cursor(520, 230);
    window.hover(cursor);
    QVERIFY(window.nextFrame());
    const QVector3D under = planePoint(cursor, 0);
    const float distanceBefore = view->viewDistance;
    window.wheel(cursor, delta);
    const QPointF after = window.toWindow(under);
    QVERIFY2(QLineF(after, cursor).length() < 1.0,
             qPrintable(QStringLiteral("%1,%2").arg(after.x()).arg(after.y())));
    // Zooming in brings the camera nearer, out takes it away.
    if (delta > 0)
        QVERIFY(std::abs(view->viewDistance) < std::abs(distanceBefore));
    else
        QVERIFY(std::abs(view->viewDistance) > std::abs(distanceBefore));
    QVERIFY(window.nextFrame());
}

void TestMainWindow::wheelRightAfterMouse3DRotationDoesNotZoom()
{
    WindowOpPara* view = WindowOpPara::getInstance();
    std::vector<float> turn{0, 0, 0, 0.01f, 0, 0};
    // The wheel is ignored for 30 ms after a turn. On a busy machine the wheel
    // may come later than that, so the pair is tried again until one wheel
    // lands within that time.
    bool landedWithin = false;
    float distance = view->viewDistance;
    for (int attempt = 0; attempt < 100 && !landedWithin; ++attempt) {
        QElapsedTimer clock;
        clock.start();
        window.scene->onMouse3DMove(turn);
        distance = view->viewDistance;
        window.wheel(QPointF(400, 300), 120);
        if (clock.elapsed() >= 28)
            continue;
        landedWithin = true;
        QCOMPARE(view->viewDistance, distance);
    }
    QVERIFY2(landedWithin, "no wheel came within 30 ms of a turn");
    QTest::qWait(40);
    window.wheel(QPointF(400, 300), 120);
    QVERIFY(view->viewDistance != distance);
    // With the right button held the wheel turns the view about y instead.
    const float yRot = view->yRot;
    window.wheel(QPointF(400, 300), 120, Qt::NoModifier, Qt::RightButton);
    QCOMPARE(view->yRot, yRot + 4.0f);
}

// The view makes its 3D-mouse input once it is shown; a complete motion
// report then pans, zooms and turns the camera.
void TestMainWindow::ownMouse3DInputMovesTheCamera()
{
    QTRY_VERIFY(window.scene->mouse3DInput);
    Mouse3DInput* input = window.scene->mouse3DInput;
    QCOMPARE(Mouse3DInput::current(), input);
    WindowOpPara* view = WindowOpPara::getInstance();
    const float panX = view->panX, distance = view->viewDistance, panY = view->panY, xRot = view->xRot;
    Mouse3DReport report;
    report.device = 42;
    report.identified = true;
    report.vendorId = Mouse3DInput::supportedVendorId;
    // Translation (100, 50, -25), rotation (10, 0, 0), low speed, 10 ms.
    report.data = QByteArray::fromHex("01" "6400" "3200" "e7ff" "0a00" "0000" "0000");
    QVERIFY(input->translateRawInput(0, report));
    input->processMotion(1000, true);
    QVERIFY(std::abs(view->panX - (panX + 0.2f)) < 1e-4f);
    QVERIFY(std::abs(view->viewDistance - (distance + 0.1f)) < 1e-4f);
    QVERIFY(std::abs(view->panY - (panY + 0.05f)) < 1e-4f);
    QVERIFY(std::abs(view->xRot - (xRot + view->rotateSpeed * 0.02f)) < 1e-4f);
    // Coming to rest sends one zero motion and forgets the device.
    report.data = QByteArray::fromHex("01" "0000" "0000" "0000" "0000" "0000" "0000");
    input->translateRawInput(0, report);
    input->processMotion(1010, true);
    QVERIFY(input->devices.empty());
}

void TestMainWindow::rightDragTurnsTheView_data()
{
    QTest::addColumn<bool>("fine");
    QTest::newRow("plain") << false;
    QTest::newRow("with Control held") << true;
}

void TestMainWindow::rightDragTurnsTheView()
{
    QFETCH(bool, fine);
    WindowOpPara* view = WindowOpPara::getInstance();
    if (fine)
        QTest::keyPress(&window.view, Qt::Key_Control);
    const QPointF from(300, 300);
    window.hover(from);
    const float xRot = view->xRot, zRot = view->zRot;
    const Qt::KeyboardModifiers modifiers = fine ? Qt::ControlModifier : Qt::NoModifier;
    window.press(from, Qt::RightButton, modifiers);
    window.drag(from + QPointF(20, 10), Qt::RightButton, modifiers);
    window.release(from + QPointF(20, 10), Qt::RightButton, modifiers);
    const float speed = fine ? 0.15f : 1.0f;
    // A press waits for the pick of its own position, the drag behind it.
    QTRY_VERIFY(std::abs(view->xRot - (xRot + 10 * speed * 0.5f)) < 1e-4f);
    QTRY_VERIFY(std::abs(view->zRot - (zRot + 20 * speed * 0.5f)) < 1e-4f);
    if (fine)
        QTest::keyRelease(&window.view, Qt::Key_Control);
    QCOMPARE(view->rotateSpeed, 1.0f);
}

// A project saved (on the job thread, as the program saves) carries the
// view's picture of the scene, 400 x 300.
void TestMainWindow::projectFileStoresCaptureOfTheView()
{
    windowScene::addBox(0, 0, 20, 15);
    QVERIFY(window.nextFrame());
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("scene.volmirax"));
    std::atomic<bool> done{false};
    int code = -100;
    std::thread saver([&] {
        code = PrjMesh::getInstance()->save(path);
        done = true;
    });
    QVERIFY(waitFor([&done] { return done.load(); }));
    saver.join();
    QCOMPARE(code, 0);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.size() > PrjMesh::headSize + 16);
    const char* block = bytes.constData() + PrjMesh::headSize;
    QCOMPARE(qFromLittleEndian<quint32>(block), 400u);
    QCOMPARE(qFromLittleEndian<quint32>(block + 4), 300u);
    QVERIFY(qFromLittleEndian<quint32>(block + 12) > 0u);
}

void TestMainWindow::controlArrowsPanTheView_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QPointF>("direction");
    QTest::newRow("left") << int(Qt::Key_Left) << QPointF(-1, 0);
    QTest::newRow("right") << int(Qt::Key_Right) << QPointF(1, 0);
    QTest::newRow("up") << int(Qt::Key_Up) << QPointF(0, 1);
    QTest::newRow("down") << int(Qt::Key_Down) << QPointF(0, -1);
}

// One step is the camera distance / 370, so a step looks the same at any zoom.
void TestMainWindow::controlArrowsPanTheView()
{
    QFETCH(int, key);
    QFETCH(QPointF, direction);
    WindowOpPara* view = WindowOpPara::getInstance();
    window.scene->forceActiveFocus();
    const QPointF before(view->panX, view->panY);
    QTest::keyClick(&window.view, Qt::Key(key), Qt::ControlModifier);
    const QPointF moved = QPointF(view->panX, view->panY) - before;
    const double step = std::abs(view->viewDistance) / 370.0;
    QVERIFY(QLineF(moved, direction * step).length() < 1e-4);
}

void TestMainWindow::escapeLeavesLayOnFace()
{
    CurrentModelPara* panel = CurrentModelPara::getInstance();
    panel->setBSetAsBottom(true);
    window.scene->forceActiveFocus();
    QTest::keyClick(&window.view, Qt::Key_Escape);
    QVERIFY(!panel->bSetAsBottom);
}

void TestMainWindow::heldKeyFlipsItsSwitchOnce_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Space, the layer animation") << int(Qt::Key_Space) << int(Qt::NoModifier);
    QTest::newRow("Ctrl+A, every model chosen") << int(Qt::Key_A) << int(Qt::ControlModifier);
}

// Held down, the key repeats its press (and, as X11 sends them, a release
// before each repeat); the switch it flips flips once.
void TestMainWindow::heldKeyFlipsItsSwitchOnce()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    WindowOpPara* view = WindowOpPara::getInstance();
    LoadedFileListModel* list = LoadedFileListModel::getInstance();
    // A paused animation that Space resumes. Its command steps no plane, so
    // that once resumed it runs until it is stopped, however slow the
    // machine is.
    view->startLayerViewAnimotion(QStringLiteral("stop"), -1);
    view->layerPlanes.layerStepCommand = QStringLiteral("T_still");
    list->setSelectAll(false);
    const auto leaveAsFound = qScopeGuard([view, list] {
        view->startLayerViewAnimotion(QStringLiteral("stop"), -1);
        list->setSelectAll(false);
    });
    const auto flipped = [view, list, key] {
        return key == Qt::Key_Space ? view->layerPlanes.layerViewTimer.isActive() : bool(list->bSelectAll);
    };
    QVERIFY(!flipped());
    window.scene->forceActiveFocus();
    const Qt::KeyboardModifiers held(modifiers);
    const QString text = key == Qt::Key_Space ? QStringLiteral(" ") : QString();
    QTest::simulateEvent(&window.view, true, key, held, text, false);
    for (int repeat = 0; repeat < 3; ++repeat) {
        QTest::simulateEvent(&window.view, false, key, held, text, true);
        QTest::simulateEvent(&window.view, true, key, held, text, true);
    }
    QTest::simulateEvent(&window.view, false, key, held, text, false);
    QVERIFY(flipped());
}

static int mainWindowMain(int argc, char** argv)
{
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    qputenv("XDG_CACHE_HOME", home.path().toUtf8());
    QCoreApplication::setAttribute(Qt::AA_DisableShaderDiskCache);
    QApplication app(argc, argv);
    TestMainWindow test;
    return QTest::qExec(&test, argc, argv);
}
VOLMIRAX_TEST_ENTRY(mainWindowMain)

#include "tst_MainWindow.moc"
