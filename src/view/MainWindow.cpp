#include "view/MainWindow.h"

#include <QMimeData>
#include <QQuickWindow>
#include <QTime>
#include <QUrl>

#include <algorithm>
#include <cmath>

#include "core/GuiRenderLock.h"
#include "core/HoleMarkerPort.h"
#include "core/Model.h"
#include "core/ModelPanelPort.h"
#include "core/ModelSet.h"
#include "core/ThemePort.h"
#include "core/UnProject.h"
#include "scene/CurrentModelPara.h"
#include "scene/LoadedFileListModel.h"
#include "scene/MoveGizmoShow.h"
#include "scene/QmlSignalProxy.h"
#include "settings/ConfigSet.h"
#include "settings/GlobalParaPort.h"
#include "tools/ToolsBase.h"
#include "tools/ToolsProxy.h"
#include "view/MainWindowRenderer.h"
#include "view/ModelMoveRuler.h"
#include "view/Mouse3DInput.h"
#include "view/render/CursorPickRequest.h"
#include "view/SelectPainter.h"
#include "view/ViewLog.h"
#include "view/WindowOpPara.h"

namespace {

// Equal within 1e-12, relative, or absolute where one side is zero.
bool samePosition(double a, double b)
{
    if (a == 0.0 || b == 0.0)
        return std::abs(a - b) <= 1e-12;
    return std::abs(a - b) <= 1e-12 * std::min(std::abs(a), std::abs(b));
}

int millisecondsOfDay()
{
    const QTime now = QTime::currentTime();
    return now.isValid() ? now.msecsSinceStartOfDay() : 0;
}

bool modelDragBlocked()
{
    return (ThemePort::instance()->disableSpecifyTools & 2) != 0;
}

} // namespace

MainWindow::MainWindow(QQuickItem* parent)
    : QQuickItem(parent)
    , pendingPresses_(this)
{
    setAcceptHoverEvents(true);
    setAcceptedMouseButtons(Qt::AllButtons);
    setFlag(ItemAcceptsInputMethod, true);
    setFlag(ItemAcceptsDrops, true);
    WindowOpPara::getInstance()->mainWindow = this;
    const ConfigSet* settings = ConfigSet::getInstance();
    qCDebug(viewLog) << "currConfigRoot:" << settings->getPath(1, QString());
    qCDebug(viewLog) << "currResouceRoot:" << settings->getPath(0, QString());
    connect(this, &QQuickItem::windowChanged, this, &MainWindow::handleWindowChanged);
}

MainWindow::~MainWindow()
{
    // The window may still be drawing a frame for this item.
    MainWindowRenderer::forgetItem(this);
    WindowOpPara* view = WindowOpPara::getInstance();
    if (view->mainWindow == this)
        view->mainWindow = nullptr;
}

void MainWindow::setMainWindowID(int value)
{
    mainWindowID = value;
    emit mainWindowID_Notify();
}

double MainWindow::getMotionZ() const
{
    return double(WindowOpPara::getInstance()->motionOffset.z());
}

void MainWindow::setMotionZ(double value)
{
    // An animation tick: only this thread reads the offset, so it does not
    // wait for the frame being drawn.
    WindowOpPara* view = WindowOpPara::getInstance();
    view->motionOffset.setZ(float(value));
    emit view->updateRequestSig();
}

void MainWindow::handleWindowChanged(QQuickWindow* win)
{
    if (!win)
        return;
    connect(win, &QQuickWindow::beforeSynchronizing, this, &MainWindow::sync, Qt::DirectConnection);
    connect(win, &QQuickWindow::sceneGraphInvalidated, this, &MainWindow::cleanup, Qt::DirectConnection);
    // The render pass clears the window itself.
    win->setClearBeforeRendering(false);
}

// Render thread; the GUI thread waits meanwhile.
void MainWindow::sync()
{
    QQuickWindow* win = window();
    if (!win)
        return;
    WindowOpPara* view = WindowOpPara::getInstance();
    if (!renderer) {
        renderer = MainWindowRenderer::getInstance();
        connect(win, &QQuickWindow::beforeRendering, renderer, &MainWindowRenderer::paint, Qt::DirectConnection);
        connect(view, &ViewStatePort::updateRequestSig, win, &QQuickWindow::update, Qt::UniqueConnection);
        view->devicePixelRatio = float(win->effectiveDevicePixelRatio());
        setFlag(ItemHasContents, true);
        QMetaObject::invokeMethod(this, &MainWindow::startMouse3D_, Qt::QueuedConnection);
    }
    const qreal ratio = win->effectiveDevicePixelRatio();
    view->devicePixelRatio = float(ratio);
    renderer->setViewportSize(QSize(int(width()), int(height())));
    renderer->setItem(this, win);
    const QSize windowPixels(qRound(win->width() * ratio), qRound(win->height() * ratio));
    const QSize viewPixels(qRound(width() * ratio), qRound(height() * ratio));
    view->setViewport(viewPixels, windowPixels);
    renderer->synchronize(hovering);
}

void MainWindow::cleanup()
{
    MainWindowRenderer::destroyInstance();
    renderer = nullptr;
}

void MainWindow::hoverEnterEvent(QHoverEvent* event)
{
    hovering = true;
    QQuickItem::hoverEnterEvent(event);
    // The pointer may come in from a panel and rest on a model: the hover
    // pick follows it in, not only once it moves again. A press waiting for
    // its pick keeps the place it is picked at.
    if (!pendingPresses_.holding())
        followPointer_(event->posF());
}

void MainWindow::hoverLeaveEvent(QHoverEvent* event)
{
    hovering = false;
    QQuickItem::hoverLeaveEvent(event);
}

void MainWindow::pressPickArrived()
{
    pendingPresses_.pickArrived();
}

void MainWindow::hoverMoveEvent(QHoverEvent* event)
{
    if (pendingPresses_.hold(event))
        return;
    QQuickItem::hoverMoveEvent(event);
    followPointer_(event->posF());
}

void MainWindow::followPointer_(const QPointF& position)
{
    WindowOpPara* view = WindowOpPara::getInstance();
    const QPointF previous = view->pointer.position;
    if (samePosition(position.x(), previous.x()) && samePosition(position.y(), previous.y()))
        return;
    view->movePointer(position, position.toPoint());
    if (view->isSupportMode) {
        // The support editor queues the move at the frames' mouse position
        // and acts on it inside a frame.
        GuiRenderLock lock;
        takePointerToFrames_();
        emit view->mouseLeftReleaseMove_Sig();
    }
    if (window())
        window()->update();
}

void MainWindow::takePointerToFrames_()
{
    WindowOpPara* view = WindowOpPara::getInstance();
    view->mousePos = view->pointer.position;
    view->lastMousePos = view->pointer.last;
}

MainWindow::Grab MainWindow::grabHandle_()
{
    ToolsProxy* tools = ToolsProxy::getInstance();
    const QString rotate = QStringLiteral("rotate"), scale = QStringLiteral("scale"),
                  transform = QStringLiteral("transform");
    if (tools->isToolActive(rotate) && tools->getTool(rotate)->grabHandle())
        return Grab::rotate;
    if (tools->isToolActive(scale) && tools->getTool(scale)->grabHandle())
        return Grab::scale;
    if (tools->isToolActive(transform) && tools->getTool(transform)->grabHandle() && !modelDragBlocked())
        return Grab::move;
    return Grab::none;
}

// Which model the press works on, and the start of a model drag.
void MainWindow::pressSelectsTarget_(QMouseEvent* event, Grab grab)
{
    WindowOpPara* view = WindowOpPara::getInstance();
    ToolsProxy* tools = ToolsProxy::getInstance();
    const bool rotateOrScaleActive =
        tools->isToolActive(QStringLiteral("rotate")) || tools->isToolActive(QStringLiteral("scale"));
    if (grab == Grab::none && (!view->isHoverModel || !rotateOrScaleActive))
        tools->setToolsActive(QStringLiteral("transform"), true);
    Model* target = grab == Grab::move ? view->currentModel : view->hoveredModel;
    const Model* panelModel = ModelPanelPort::instance()->shownModel();
    const float panelLift = panelModel ? panelModel->_m_lift : 0.0f;
    if (view->isHoverModel) {
        view->dragOnModel = true;
        if (target) {
            view->pressTargetPos = QVector3D(target->_m_position.x(), target->_m_position.y(), panelLift);
            QmlSignalProxy::getInstance()->modelPressFlag = true;
            view->setCurrentModel(true, target);
            LoadedFileListModel::getInstance()->setCurrentIndexByName(target->_m_displayName);
        }
    } else {
        view->dragOnModel = false;
        if (grab == Grab::move) {
            // An arrow grabbed beside the model drags it from where it stands.
            if (Model* current = view->currentModel)
                view->pressTargetPos = QVector3D(current->_m_position.x(), current->_m_position.y(), panelLift);
            view->setCurrentModel(false, view->currentModel);
        } else {
            // A press beside the model is often a handle just missed: the
            // open panel and the current model stay.
            view->setCurrentModel(false, view->hoveredModel);
        }
    }
    if (event->button() == Qt::LeftButton && !tools->isToolActive(QStringLiteral("rotate")) && view->currentModel) {
        const Model* current = view->currentModel;
        ModelMoveRuler::getInstance()->start(current->_m_position + QVector3D(0, 0, current->_m_lift));
    }
}

// Lay-on-face, drilling and mesh editing act on the press.
void MainWindow::pressRunsTools_(QMouseEvent* event, Grab grab)
{
    if (event->button() != Qt::LeftButton || grab == Grab::rotate || grab == Grab::move)
        return;
    WindowOpPara* view = WindowOpPara::getInstance();
    ToolsProxy* tools = ToolsProxy::getInstance();
    HoleMarkerPort* drill = HoleMarkerPort::instance();
    if (ModelPanelPort::instance()->bSetAsBottom && view->isHoverModel && view->hoveredFaceIndex >= 0) {
        tools->doOperation(QStringLiteral("setAsBottom"), QString(), QString::number(3 * view->hoveredFaceIndex), true);
    } else if (drill->isHolePending()) {
        if (view->isHoverModel && !view->isSupportMode && view->hoveredFaceIndex >= 0)
            tools->doOperation(QStringLiteral("digHole"), QString(), QString(), true);
        if (!GlobalParaPort::instance()->getDigHoleConsecutive())
            drill->clearDigHoldAppending();
    }
    if (view->isHoverModel && view->bModelEditModel)
        tools->doOperation(QStringLiteral("MeshEdit"), QString(), QString(), true);
    setLayOnFace_(false);
    CursorPickRequest::getInstance()->mousePressed();
}

void MainWindow::pressSelectsInList_(QMouseEvent* event, Grab grab)
{
    WindowOpPara* view = WindowOpPara::getInstance();
    Model* hovered = view->hoveredModel;
    if (!view->isHoverModel || !hovered)
        return;
    LoadedFileListModel* list = LoadedFileListModel::getInstance();
    const int row = list->rowOfModel(hovered);
    const bool left = event->button() == Qt::LeftButton;
    if ((event->modifiers() & Qt::ControlModifier) && left && !view->isSupportMode)
        list->reverseModelSelected(row);
    else if (!hovered->_m_selected && left && !view->isSupportMode && grab == Grab::none)
        list->onlyCurrModelSelected(row);
}

void MainWindow::mousePressEvent(QMouseEvent* event)
{
    if (pendingPresses_.hold(event))
        return;
    // The press reads the pick the last frame left and changes what the
    // frames draw (the selection, the tools): all of it under the lock.
    GuiRenderLock lock;
    WindowOpPara* view = WindowOpPara::getInstance();
    QmlSignalProxy::getInstance()->setSomeToolsHideFlag(true);
    forceActiveFocus();
    pressed = true;
    // The pick the press acts on looked here (see PendingPressEvents), and
    // the render pass goes on picking here until the mouse moves. The drag
    // that follows measures from here, not from wherever the mouse last
    // moved over the view.
    view->movePointer(event->localPos(), event->pos());
    takePointerToFrames_();
    view->pressPos = event->pos();
    view->pressPickPoint = view->pickPoint;
    view->pressPickNormal = view->pickNormal;

    const Grab grab = grabHandle_();
    pressBesideModels = event->button() == Qt::LeftButton && grab == Grab::none && !view->isHoverModel;
    if (grab != Grab::rotate && grab != Grab::scale)
        pressSelectsTarget_(event, grab);
    pressRunsTools_(event, grab);
    if (event->button() == Qt::LeftButton) {
        GlobalParaPort::instance()->projectModified = true;
        const bool overSupport =
            view->hoveredModelIndex >= 0 && view->hoveredSupportIndex >= 0 && view->hoveredFaceIndex == -1;
        SelectPainter* painter = SelectPainter::getInstance();
        if (painter && event->modifiers() == Qt::ControlModifier && view->isSupportMode && !overSupport)
            painter->doOperation(QStringLiteral("start"), QStringLiteral("selectByRect"), event);
        emit view->mouseLeftPress_Sig(event->button(), event->modifiers());
    }
    pressSelectsInList_(event, grab);
    if (window())
        window()->update();
}

void MainWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (pendingPresses_.hold(event))
        return;
    WindowOpPara* view = WindowOpPara::getInstance();
    const QPointF position = event->localPos();
    if (event->buttons() & Qt::RightButton) {
        // The camera's pose is this thread's: the turn never waits for the
        // frame being drawn.
        view->xRot += float(position.y() - view->pointer.last.y()) * view->rotateSpeed * 0.5f;
        view->zRot += float(position.x() - view->pointer.last.x()) * view->rotateSpeed * 0.5f;
    } else {
        routeDrag_(event);
    }
    view->movePointer(position, event->pos());
    if (window())
        window()->update();
}

// The drag moves models, supports or the cursor pick's target, which the
// frames draw: under the lock, with the tools measuring the move from the
// pointer's last pixel.
void MainWindow::routeDrag_(QMouseEvent* event)
{
    GuiRenderLock lock;
    WindowOpPara* view = WindowOpPara::getInstance();
    takePointerToFrames_();
    view->mousePos = event->localPos();
    if (CursorPickRequest::getInstance()->mouseDragged()) {
        // The cursor pick queue took the drag.
    } else if (view->isSupportMode && (event->buttons() & Qt::LeftButton) &&
               (event->modifiers() & Qt::ShiftModifier) &&
               (view->dragOnModel || MoveGizmoShow::getInstance()->visible)) {
        if (pressed)
            emit view->mouseLeftPressMove_Sig(event->buttons(), event->modifiers());
    } else {
        ToolsProxy::getInstance()->routeMouseEvent(event);
    }
    view->lastMousePos = event->pos();
}

void MainWindow::mouseReleaseEvent(QMouseEvent* event)
{
    if (pendingPresses_.hold(event))
        return;
    GuiRenderLock lock;
    WindowOpPara* view = WindowOpPara::getInstance();
    pressed = false;
    if (!view->isSupportMode)
        view->dragOnModel = false;
    QmlSignalProxy* hub = QmlSignalProxy::getInstance();
    if (event->button() == Qt::LeftButton) {
        emit view->mouseLeftRelease_Sig(Qt::LeftButton, event->modifiers());
        CursorPickRequest::getInstance()->mouseReleased();
        hub->modelPressFlag = false;
        releaseBesideModelsDeselects_(event);
    }
    hub->setSomeToolsHideFlag(false);
    if (window())
        window()->update();
}

// A plain click on the empty view, in the model view: a drag turns or pans,
// a modifier or a tool waiting for a click on the plate means something else.
void MainWindow::releaseBesideModelsDeselects_(QMouseEvent* event)
{
    WindowOpPara* view = WindowOpPara::getInstance();
    // The bars lie over the view: a click on them (one that closes a menu
    // over the status bar) is not meant for the plate.
    const bool betweenBars = event->pos().y() > view->viewInsets.top() &&
                             event->pos().y() < height() - view->viewInsets.bottom();
    const bool click =
        pressBesideModels && betweenBars && (event->pos() - view->pressPos).manhattanLength() <= 3;
    pressBesideModels = false;
    if (!click || event->modifiers() != Qt::NoModifier || view->isSupportMode ||
        view->uiMode != QLatin1String("model") || HoleMarkerPort::instance()->isHolePending() || view->bModelEditModel)
        return;
    LoadedFileListModel::getInstance()->deselectAll();
}

void MainWindow::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (pendingPresses_.hold(event))
        return;
    GuiRenderLock lock;
    WindowOpPara* view = WindowOpPara::getInstance();
    // The support editor acts on the pick of the click's own position.
    view->movePointer(event->localPos(), view->pointer.last);
    takePointerToFrames_();
    if (view->isHoverModel && view->uiMode == QLatin1String("model") && !view->bModelEditModel) {
        if (view->isSupportMode) {
            emit view->mouseDoubleClick_Sig();
            return;
        }
        if (view->modelViewCurrIndex != 2 && !modelDragBlocked()) {
            ToolsProxy::getInstance()->setToolsActive(QStringLiteral("rotate"), true);
            showToolPanel_(QStringLiteral("rotate"));
            return;
        }
    }
    if (view->isSupportMode)
        emit view->mouseDoubleClick_Sig();
    else
        HoleMarkerPort::instance()->clearDigHoldAppending();
}

void MainWindow::wheelEvent(QWheelEvent* event)
{
    if (pendingPresses_.hold(event))
        return;
    // The wheel moves only the camera's pose, which is this thread's: it
    // never waits for the frame being drawn.
    WindowOpPara* view = WindowOpPara::getInstance();
    if (firstWheel) {
        firstWheel = false;
        view->movePointer(event->position(), view->pointer.last);
    }
    const int delta = event->angleDelta().y();
    if (event->buttons() & Qt::RightButton) {
        view->yRot += float(delta / 30);
    } else if (millisecondsOfDay() - lastMouse3DRotateMs > 30) {
        zoom_(view->pointer.position, delta, event->modifiers() & Qt::ControlModifier);
    }
    if (window())
        window()->update();
}

// Zooms towards the point under the cursor: the camera moves along the ray
// through it (perspective) or the scale changes about it (orthographic).
void MainWindow::zoom_(const QPointF& position, int delta, bool fine)
{
    WindowOpPara* view = WindowOpPara::getInstance();
    if (view->viewportWidth <= 0 || view->viewportHeight <= 0)
        return;
    const float m = view->perspectiveFlag ? std::min(view->maxVisibleHeight + 50.0f, 250.0f) : 0.0f;
    const float c = view->perspectiveFlag ? m : 80.0f;
    const float ratio = view->viewDistance - m < -c ? 1.0f : std::abs(view->viewDistance - m) / c;
    const float s = float(delta) * (fine ? 0.15f : 1.0f) * 0.1f * ratio;
    const double dpr = view->devicePixelRatio;
    const double w = view->viewportWidth, h = view->viewportHeight;
    const double x = dpr * position.x() * 2 / w - 1;
    const double y = (h - dpr * position.y() - 1) * 2 / h - 1;
    // Of the pose as it is now, which the frames' matrices follow only at
    // the next synchronisation.
    const QMatrix4x4 eyeAligned = view->camera.eyeAlignedMatrix();
    QVector3D p0, p1;
    UnProject::unProject(x, y, 0.999802, eyeAligned, &p0);
    if (view->perspectiveFlag) {
        UnProject::unProject(x, y, 0.999873, eyeAligned, &p1);
        const QVector3D dir = (p1 - p0).normalized();
        view->panX -= s * dir.x();
        view->panY -= s * dir.y();
        view->viewDistance -= s * dir.z();
    } else {
        const float half = -(view->viewDistance + s);
        const float vertical = float(h) * half / float(w);
        QMatrix4x4 zoomed;
        zoomed.ortho(-half, half, -vertical, vertical, -1000.0f, 2000.0f);
        QMatrix4x4 translation;
        translation.translate(view->panX, view->panY, view->viewDistance);
        UnProject::unProject(x, y, 0.999873, zoomed * translation, &p1);
        view->panX += p1.x() - p0.x();
        view->panY += p1.y() - p0.y();
        view->viewDistance += s;
    }
}

void MainWindow::startMouse3D_()
{
    QQuickWindow* win = window();
    if (mouse3DInput || !win)
        return;
    mouse3DInput = new Mouse3DInput(win->winId());
    connect(mouse3DInput, &Mouse3DInput::Move3d, this, &MainWindow::onMouse3DMove);
}

void MainWindow::onMouse3DMove(std::vector<float>& vec)
{
    if (vec.size() < 6)
        return;
    WindowOpPara* view = WindowOpPara::getInstance();
    underRenderLock_([this, view, &vec] {
        view->panX += vec[0] * 100;
        view->viewDistance += vec[1] * 100;
        view->panY -= vec[2] * 100;
        if (vec[3] != 0.0f) {
            view->xRot += view->rotateSpeed * 100 * vec[3];
            lastMouse3DRotateMs = millisecondsOfDay();
        }
        view->yRot -= view->rotateSpeed * 100 * vec[4];
        view->zRot -= view->rotateSpeed * 100 * vec[5];
    });
    emit view->updateRequestSig();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    const WindowOpPara* view = WindowOpPara::getInstance();
    if (event->mimeData()->hasFormat(QStringLiteral("text/uri-list")) && view->uiMode == QLatin1String("model") &&
        !view->isSupportMode)
        event->acceptProposedAction();
}

void MainWindow::dragMoveEvent(QDragMoveEvent* event)
{
    event->acceptProposedAction();
}

// A slice file opens alone: the files dropped after it are not opened.
void MainWindow::dropEvent(QDropEvent* event)
{
    static const char* const sliceSuffixes[] = {".vxr", ".zeldlp", ".lumora", ".gf",  ".phz", ".lumoras",
                                                ".zip", ".slc",    ".fhd",    ".fdg", ".svgx", ".wow"};
    WindowOpPara* view = WindowOpPara::getInstance();
    for (const QUrl& url : event->mimeData()->urls()) {
        const QString path = url.toLocalFile();
        qCDebug(viewLog) << "dropEvent url:" << path;
        view->loadFile(path);
        const bool sliceFile = std::any_of(std::begin(sliceSuffixes), std::end(sliceSuffixes),
                                           [&path](const char* suffix) { return path.endsWith(QLatin1String(suffix)); });
        if (sliceFile)
            break;
    }
}

void MainWindow::underRenderLock_(const std::function<void()>& write)
{
    GuiRenderLock lock;
    write();
}

void MainWindow::showToolPanel_(const QString& name)
{
    CurrentModelPara::getInstance()->setToolVisible(name);
}

void MainWindow::makeToolActive_(const QString& name)
{
    ToolsProxy::getInstance()->setToolsActive(name, true);
    showToolPanel_(name);
}

void MainWindow::setLayOnFace_(bool on)
{
    CurrentModelPara::getInstance()->setBSetAsBottom(on);
}
