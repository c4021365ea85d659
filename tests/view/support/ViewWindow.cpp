/*
 * Puts up a small Qt Quick scene and lets tests steer its camera, feed it input and read its
 * pixels. The scene's QML is text in this source, written to a temporary folder and loaded from
 * there; open() must succeed before the item pointers, frames, screenshots or events are of use.
 * Camera and projection go through the WindowOpPara singleton under the render mutex, so every
 * window in the process shares one camera. Models likewise live in the global ModelSet and outlast
 * a window unless clearScene() is called.
 */
#include "ViewWindow.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QMutexLocker>
#include "common/FrameWait.h"
#include "common/PatientWaits.h"
#include <QTemporaryDir>
#include <QTest>
#include <QVector4D>

#include <algorithm>
#include <cstdlib>

#include "core/ElementMesh.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "startup/QmlSingletons.h"
#include "view/MainWindow.h"
#include "view/MeasurePainter.h"
#include "view/SelectPainter.h"
#include "view/OpenGLItem.h"
#include "view/WindowOpPara.h"
#include "view/render/TemplateSpheres.h"

namespace {

// The objectName values are the keys open() looks the items up by, so a rename must be made in
// both places. Both painters start hidden and sit at z 2, above the scene and the cube. Each
// motionZChangeSig restarts the drop from startMotionZ to 0. In an 800 pixel wide window the
// cube's x is 800 - 120 - 10 = 670.
const char kSceneQml[] = R"(import QtQuick 2.15
import QtQuick.Window 2.15
import Vexil 1.0

Item {
    id: root
    MainWindow {
        id: scene
        objectName: "scene"
        anchors.fill: parent
        NumberAnimation {
            id: drop
            target: scene
            property: "motionZ"
            from: WindowOpPara.startMotionZ
            to: 0
            duration: 1000
            easing.type: Easing.OutElastic
            easing.amplitude: 0.2
            easing.period: 0.6
        }
        onMotionZChangeSig: drop.restart()
    }
    MeasurePainter {
        objectName: "measurer"
        anchors.fill: parent
        visible: false
        z: 2
    }
    SelectPainter {
        objectName: "selector"
        anchors.fill: parent
        visible: false
        z: 2
    }
    OpenGLItem {
        id: cube
        objectName: "cube"
        x: parent.width - width - 10
        y: 10
        width: 120
        height: 120
        isCanRender: visible
        screenRatio: Screen.devicePixelRatio
    }
}
)";

void registerOnce()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    registerQmlSingletons();
    registerQmlTypes();
    loadTemplateSpheres();
}

} // namespace

ViewWindow::ViewWindow() = default;

// Defined here because the header only forward-declares QTemporaryDir, and unique_ptr needs the
// complete type to delete it.
ViewWindow::~ViewWindow() = default;

bool ViewWindow::open(const QSize& size)
{
    // Has to precede setSource(), since the scene's Vexil import resolves only once its types are
    // registered.
    registerOnce();
    // Kept as a member because QTemporaryDir removes its directory when destroyed.
    folder_ = std::make_unique<QTemporaryDir>();
    const QString qmlPath = folder_->filePath(QStringLiteral("scene.qml"));
    QFile file(qmlPath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(kSceneQml);
    // Flushes the text to disk before the view reads the same path.
    file.close();
    // Tests share one X server: the real pointer, and windows of other tests
    // mapped over this one, must not send their own enter, leave and move
    // events. The test's synthetic events still arrive.
    view.setFlag(Qt::WindowTransparentForInput, true);
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(size);
    view.setSource(QUrl::fromLocalFile(qmlPath));
    if (view.status() != QQuickView::Ready)
        return false;
    scene = view.rootObject()->findChild<MainWindow*>(QStringLiteral("scene"));
    cube = view.rootObject()->findChild<OpenGLItem*>(QStringLiteral("cube"));
    selector = view.rootObject()->findChild<SelectPainter*>(QStringLiteral("selector"));
    measurer = view.rootObject()->findChild<MeasurePainter*>(QStringLiteral("measurer"));
    view.show();
    if (!QTest::qWaitForWindowExposed(&view, kPatientWaitMs))
        return false;
    QElapsedTimer clock;
    clock.start();
    // qWait() runs the event loop between checks, so the window can go on rendering while this
    // waits.
    while (!WindowOpPara::getInstance()->firstFramePainted && clock.elapsed() < kPatientWaitMs)
        QTest::qWait(20);
    return scene && WindowOpPara::getInstance()->firstFramePainted && nextFrame();
}

bool ViewWindow::nextFrame()
{
    // A software-rendered frame on a loaded machine can take many seconds.
    return FrameWait::nextFrame(&view, kPatientWaitMs);
}

QImage ViewWindow::grab()
{
    // RGB32 drops alpha, leaving plain colours to compare. The image is in device pixels: at a
    // ratio of 2, window point (100, 50) is image pixel (200, 100).
    return view.grabWindow().convertToFormat(QImage::Format_RGB32);
}

QPointF ViewWindow::toWindow(const QVector3D& world) const
{
    WindowOpPara* state = WindowOpPara::getInstance();
    QMutexLocker lock(&ViewStatePort::renderMutex());
    // Brings the matrix up to date with the camera fields before it is read below.
    state->updateViewMatrix(false);
    const QVector4D clip = state->viewProjectionMatrix * QVector4D(world, 1.0f);
    const QVector3D ndc = clip.toVector3DAffine();
    // The view's own pixel convention: NDC y = (h - y - 1) * 2 / h - 1.
    const float dpr = state->devicePixelRatio;
    const double x = (ndc.x() + 1) / 2 * state->viewportWidth / dpr;
    // Solves that formula for y, then divides by the ratio to get logical pixels. With an 800 by
    // 600 viewport at ratio 1, NDC (0, 0) gives (400, 299).
    const double y = ((1 - ndc.y()) / 2 * state->viewportHeight - 1) / dpr;
    return QPointF(x, y);
}

void ViewWindow::topCamera(float halfWidth)
{
    WindowOpPara* state = WindowOpPara::getInstance();
    QMutexLocker lock(&ViewStatePort::renderMutex());
    state->xRot = state->yRot = state->zRot = 0;
    state->panX = state->panY = 0;
    state->viewDistance = -halfWidth;
    state->perspectiveFlag = false;
    state->centreOffset = QVector3D();
    // Comes last, so the matrix is built from all the values set above, still under the lock.
    state->updateViewMatrix(false);
}

void ViewWindow::defaultCamera()
{
    WindowOpPara* state = WindowOpPara::getInstance();
    QMutexLocker lock(&ViewStatePort::renderMutex());
    state->xRot = -70;
    state->yRot = 0;
    state->zRot = 15;
    state->panX = 0;
    state->panY = -50;
    state->viewDistance = -370;
    state->perspectiveFlag = true;
    state->centreOffset = QVector3D();
    state->updateViewMatrix(false);
}

void ViewWindow::clearScene()
{
    // Models are only marked here and freed while frames are drawn, so pointers from addBox() must
    // not be used after this call.
    for (Model* model : ModelSet::getInstance()->models())
        model->_m_deleted = true;
    nextFrame();
    nextFrame();
}

// An item under a newly entered point gets a hover-enter first: the second
// move is the one that hovers.
void ViewWindow::hover(const QPointF& at)
{
    QTest::mouseMove(&view, at.toPoint() + QPoint(1, 1));
    QTest::mouseMove(&view, at.toPoint());
    QTest::qWait(10);
}

void ViewWindow::press(const QPointF& at, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    held_ |= button;
    QTest::mousePress(&view, button, modifiers, at.toPoint());
}

void ViewWindow::drag(const QPointF& to, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    // Built by hand so the caller states which buttons are held; a move has no button of its own,
    // hence NoButton. sendEvent() delivers it before returning. The position keeps its fractions,
    // whereas press() and release() round to whole pixels.
    QMouseEvent move(QEvent::MouseMove, to, to, view.mapToGlobal(to.toPoint()), Qt::NoButton, buttons, modifiers);
    QGuiApplication::sendEvent(&view, &move);
}

void ViewWindow::release(const QPointF& at, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    held_ &= ~Qt::MouseButtons(button);
    QTest::mouseRelease(&view, button, modifiers, at.toPoint());
}

void ViewWindow::doubleClick(const QPointF& at, Qt::KeyboardModifiers modifiers)
{
    QTest::mouseDClick(&view, Qt::LeftButton, modifiers, at.toPoint());
}

void ViewWindow::wheel(const QPointF& at, int delta, Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons)
{
    // The empty point is the pixel delta; `delta` is the vertical angle delta, where 120 is one
    // notch of a common wheel.
    QWheelEvent event(at, view.mapToGlobal(at.toPoint()), QPoint(), QPoint(0, delta), buttons, modifiers,
                      Qt::NoScrollPhase, false);
    QGuiApplication::sendEvent(&view, &event);
}

Model* windowScene::addBox(float x, float y, float size, float height)
{
    auto* model = new Model(QStringLiteral("box"));
    const float h = size / 2;
    // Corners 0 to 3 run counter-clockwise round the bottom seen from above, and 4 to 7 lie over
    // them in the same order.
    const QVector3D c[8] = {{-h, -h, 0}, {h, -h, 0}, {h, h, 0}, {-h, h, 0},
                            {-h, -h, height}, {h, -h, height}, {h, h, height}, {-h, h, height}};
    // Each triangle is wound counter-clockwise seen from outside, so normals point outwards; keep
    // that order when editing.
    const int faces[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                              {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    for (const auto& f : faces)
        model->_m_mesh.addTriangle(c[f[0]], c[f[1]], c[f[2]]);
    model->_m_mesh.finishBuilding();
    model->updateBoundingBox();
    // The mesh is centred on its own origin and only the position moves it: size 20 at x = 30
    // spans 20 to 40.
    model->_m_position = QVector3D(x, y, 0);
    model->setBufferDirty(true);
    ModelSet::getInstance()->addModel(model);
    return model;
}

int windowScene::pixelsUnlike(const QImage& image, QRgb colour, int tolerance, const QRect& within)
{
    int count = 0;
    // Clipping keeps pixel() within the image; a rectangle wholly outside gives an empty area and
    // a count of 0.
    const QRect area = within.intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            // The comparison is strict: with tolerance 10, a channel off by 10 still matches and
            // one off by 11 counts.
            if (std::abs(qRed(p) - qRed(colour)) > tolerance || std::abs(qGreen(p) - qGreen(colour)) > tolerance ||
                std::abs(qBlue(p) - qBlue(colour)) > tolerance)
                ++count;
        }
    }
    return count;
}

QRect windowScene::changedBox(const QImage& before, const QImage& after, int tolerance)
{
    QRect box;
    // Images of unequal size are compared only over their common top-left part.
    const int w = std::min(before.width(), after.width()), h = std::min(before.height(), after.height());
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const QRgb a = before.pixel(x, y), b = after.pixel(x, y);
            if (std::abs(qRed(a) - qRed(b)) > tolerance || std::abs(qGreen(a) - qGreen(b)) > tolerance ||
                std::abs(qBlue(a) - qBlue(b)) > tolerance)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}
