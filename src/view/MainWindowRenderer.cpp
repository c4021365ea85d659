#include "view/MainWindowRenderer.h"

#include <QMetaObject>
#include <QMutexLocker>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QVector4D>

#include <cmath>

#include "core/DebugLineList.h"
#include "core/GlReleaseQueue.h"
#include "core/HoleMarkerPort.h"
#include "core/Model.h"
#include "core/ModelPanelPort.h"
#include "core/ModelSet.h"
#include "core/SupportSetPort.h"
#include "io/MeshFaceSet.h"
#include "scene/AreaSelectData.h"
#include "scene/AreaSelectPnts.h"
#include "scene/BadEdgeShow.h"
#include "scene/BadTriShow.h"
#include "scene/LoadedFileListModel.h"
#include "scene/ModelHintData.h"
#include "scene/MoveGizmoShow.h"
#include "scene/SymmetryPreviewData.h"
#include "settings/ConfigSet.h"
#include "settings/CrashReportPort.h"
#include "settings/GlobalParaPort.h"
#include "settings/MultiProfileSwitchPort.h"
#include "slicer/SlicerJob.h"
#include "slicer/ToolDialogsPort.h"
#include "support/UnsupportedPoints.h"
#include "tools/ToolsProxy.h"
#include "view/MainWindow.h"
#include "view/OpenGLEnv.h"
#include "view/ViewLog.h"
#include "view/render/ApointFacesShow.h"
#include "view/render/AreaSelectPick.h"
#include "view/render/HighlightPasses.h"
#include "view/render/HoverPick.h"
#include "view/render/LayerPasses.h"
#include "view/render/MeasureLines.h"
#include "view/render/ModelEditBall.h"
#include "view/render/PlatformPasses.h"
#include "view/render/RenderBase.h"
#include "view/render/RenderProxy.h"
#include "view/render/RenderViewState.h"
#include "view/render/ScenePasses.h"
#include "view/render/TagPreviewPass.h"
#include "view/WindowOpPara.h"

namespace {

MainWindowRenderer* instance_ = nullptr;

// The GUI thread's readers of the pick get it as a value. A slot is posted
// by name, not a functor calling it: a functor's last reference may be
// dropped here after the GUI thread ran it, ordered only by a counter inside
// Qt that ThreadSanitizer cannot see.
void handOverHover(WindowOpPara* view, const HoverAnswer& answer)
{
    QMetaObject::invokeMethod(view, "takeHoverAnswer", Qt::QueuedConnection, Q_ARG(HoverAnswer, answer));
}

// The side list's hover row follows the pick (0: no model). The model goes
// by its serial, looked up when the GUI thread takes the post.
void showHoverInList(quint64 serial)
{
    QMetaObject::invokeMethod(LoadedFileListModel::getInstance(), "setHoverModelBySerial", Qt::QueuedConnection,
                              Q_ARG(quint64, serial));
}

const char kBackgroundKey[] = "windowBGColor";
const char kBackgroundDefault[] = "#5a5a5a";

// The view preset a screenshot is taken from: 1 home, 2 front, 3 left;
// 0 keeps the user's view.
int screenshotViewCode()
{
    const int code = int(ConfigSet::getInstance()->getGlobalConfParaF(QStringLiteral("slicerScreenshotView"), 0));
    return code >= 1 && code <= 3 ? code : 0;
}

// Makes the next frame's matrices from a preset view for the slicer's
// picture and leaves the user's camera (pose, animation target, the view a
// preset left) as it was; the synchronisation after that frame makes the
// matrices from the user's pose again. The GUI thread waits meanwhile.
void usePresetForOneFrame(WindowOpPara* view, const QString& preset)
{
    const WindowOpPara::CameraPose pose{view->xRot, view->yRot, view->zRot, view->panX, view->panY,
                                        view->viewDistance};
    const WindowOpPara::CameraPose target = view->camera.viewTarget;
    const WindowOpPara::CameraPose saved = view->camera.savedView;
    view->setViewAxis(preset, false);
    view->updateViewMatrix(false);
    view->xRot = pose.xRot;
    view->yRot = pose.yRot;
    view->zRot = pose.zRot;
    view->panX = pose.panX;
    view->panY = pose.panY;
    view->viewDistance = pose.viewDistance;
    view->camera.viewTarget = target;
    view->camera.savedView = saved;
}

void drawLinesOnce(const QVector<float>& floats)
{
    RenderBase* line = RenderProxy::getInstance()->getRenderByName("line");
    if (!line || floats.isEmpty())
        return;
    const float width = 1.0f;
    line->bind(&width);
    line->setDat(5, floats.constData(), floats.size());
    line->draw();
    line->release();
}

// Position and colour of both ends of every strip segment.
QVector<float> debugLineVertices(const QVector<DebugLineList::Strip>& strips)
{
    QVector<float> floats;
    for (const DebugLineList::Strip& strip : strips) {
        const QVector3D colour(((strip.value >> 16) & 0xff) / 255.0f, ((strip.value >> 8) & 0xff) / 255.0f,
                               (strip.value & 0xff) / 255.0f);
        for (int i = 0; i + 1 < strip.points.size(); ++i)
            for (const QVector3D& p : {strip.points[i], strip.points[i + 1]})
                floats << p.x() << p.y() << p.z() << colour.x() << colour.y() << colour.z();
    }
    return floats;
}

// The strips analysis jobs left in the scene, coloured by their value. The
// vertex data is built again only after the list changed.
void paintDebugLines()
{
    static QVector<float> floats;
    static quint64 builtRevision = ~quint64(0);
    DebugLineList* list = DebugLineList::getInstance();
    const quint64 revision = list->revision();
    if (revision != builtRevision) {
        builtRevision = revision;
        floats = debugLineVertices(list->strips());
    }
    drawLinesOnce(floats);
}

// A cross over each support point that the automatic run could not
// support, in a colour no other line of the scene has. The points follow
// their models, so they are looked at every frame; there are only a few.
void paintUnsupportedPoints()
{
    static QVector<float> floats;
    static std::vector<QVector3D> built;
    std::vector<QVector3D> points = UnsupportedPoints::getInstance()->all();
    if (points != built) {
        built = std::move(points);
        floats.clear();
        const float arm = 1.5f;
        const QVector3D axes[3] = {{arm, 0.0f, 0.0f}, {0.0f, arm, 0.0f}, {0.0f, 0.0f, arm}};
        for (const QVector3D& p : built)
            for (const QVector3D& axis : axes)
                for (const QVector3D& end : {p - axis, p + axis})
                    floats << end.x() << end.y() << end.z() << 1.0f << 0.2f << 0.8f;
    }
    drawLinesOnce(floats);
}

} // namespace

MainWindowRenderer* MainWindowRenderer::getInstance()
{
    if (!instance_)
        instance_ = new MainWindowRenderer();
    return instance_;
}

void MainWindowRenderer::destroyInstance()
{
    QMutexLocker lock(&ViewStatePort::renderMutex());
    delete instance_;
    instance_ = nullptr;
    WindowOpPara::getInstance()->hoverPickRunning = false;
}

void MainWindowRenderer::forgetItem(MainWindow* item)
{
    QMutexLocker lock(&ViewStatePort::renderMutex());
    if (instance_ && instance_->mainWindow == item) {
        instance_->mainWindow = nullptr;
        instance_->window = nullptr;
    }
}

void MainWindowRenderer::setItem(MainWindow* item, QQuickWindow* itemWindow)
{
    mainWindow = item;
    window = itemWindow;
}

MainWindowRenderer::~MainWindowRenderer() = default;

bool MainWindowRenderer::prepareEnvironment_()
{
    OpenGLEnv* env = OpenGLEnv::getInstance();
    if (!env->isUsable())
        return false;
    if (!environmentReady_) {
        environmentReady_ = true;
        if (QOpenGLContext* context = QOpenGLContext::currentContext())
            GlReleaseQueue::setRenderGroup(context->shareGroup());
        const QStringList errors = RenderProxy::getInstance()->shaderErrors();
        if (!errors.isEmpty()) {
            qCWarning(viewLog).noquote() << "renderers that cannot draw:" << errors.join(QLatin1Char('\n'));
            const QString text = errors.join(QLatin1Char('\n'));
            QMetaObject::invokeMethod(
                WindowOpPara::getInstance(), [text] { CrashReportPort::instance()->show(text, 0); },
                Qt::QueuedConnection);
        }
    }
    // Buffers of meshes dropped on other threads go now that the context is current.
    GlReleaseQueue::drain();
    return true;
}

void MainWindowRenderer::synchronize(bool itemHovered)
{
    WindowOpPara* view = WindowOpPara::getInstance();
    RenderViewState* state = RenderViewState::getInstance();
    itemHovered_ = itemHovered;
    listHovered_ = LoadedFileListModel::getInstance()->getHoverIndex() >= 0;
    // The frames pick where the pointer was now; the GUI thread moved it
    // since the last frame without waiting for that one.
    view->mousePos = view->pointer.position;
    view->lastMousePos = view->pointer.last;
    pointerMoves_ = view->pointer.moves;
    view->refreshXRayFlag();
    state->visibleAxialIndex = view->visibleAxialIndex;
    state->hideMinX = view->hideMinX;
    state->hideMaxX = view->hideMaxX;
    state->hideMinY = view->hideMinY;
    state->hideMaxY = view->hideMaxY;
    state->windowWidth = view->applicationWidth;
    state->topVisibleHeight = view->topVisibleHeight;
    state->bottomVisibleHeight = view->bottomVisibleHeight;
    state->topVisibleRatio = view->topVisibleHeight_Ratio;
    state->bottomVisibleRatio = view->bottomVisibleHeight_Ratio;
    state->lastMovedTop = view->layerPlanes.lastMovedTop;
    copyGuiInputs_(*view, state);
    // The camera's matrices are the GUI's too: they are made here, not
    // while the GUI thread may read them; so are the axis indicator's, and
    // the axis letters QML places by them.
    view->updateViewMatrix(true);
    state->axisCamera = {view->projectionMatrix, view->viewTranslateMatrix * view->viewRotateMatrix};
    view->updateViewMatrix(false);
    // A screenshot is answered by the frame after the synchronisation that
    // saw the request, drawn from the preset the setting names.
    screenshotFrame_ = SlicerJob::getInstance()->screenshotRequested;
    state->screenshotFrame = screenshotFrame_;
    screenshotView_ = screenshotFrame_ ? screenshotViewCode() : 0;
    if (screenshotView_ != 0) {
        static const char* const presets[] = {"", "home", "front", "left"};
        usePresetForOneFrame(view, QString::fromLatin1(presets[screenshotView_]));
    }
}

void MainWindowRenderer::copyGuiInputs_(const WindowOpPara& view, RenderViewState* state)
{
    state->copyPrinter();
    state->currentModel = view.currentModel;
    state->pose = {view.xRot, view.yRot, view.zRot, view.viewDistance};
    state->heldKeys = {view.shiftHeld, view.ctrlHeld, view.uHeld, view.rHeld};
    const ToolDialogsPort* dialogs = ToolDialogsPort::instance();
    state->cutPlane = {dialogs->getDialogCutVisible(), int(dialogs->getCutFaceAxis()), dialogs->getCutFaceValue()};
    const MultiProfileSwitchPort* profiles = MultiProfileSwitchPort::instance();
    state->profileBandPlanes = profiles->getEnabled() && profiles->getMode() == 0;
    state->machineOutline = view.showMachineOutline;
    state->fullSupports = view.bShowFullSupport;
    state->modelViewIndex = view.modelViewCurrIndex;
    state->sculpting = view.bModelEditModel;
    const GlobalParaPort* settings = GlobalParaPort::instance();
    state->settings = {settings->getEditBrushSize(), settings->getSupportHiddenAngle(),
                       settings->getHideMidAndBottomSupportFlag()};
}

void MainWindowRenderer::syncRenderState_()
{
    const WindowOpPara* view = WindowOpPara::getInstance();
    RenderViewState* state = RenderViewState::getInstance();
    state->seeThrough = view->xRayView;
    state->keepDepth = false;
}

void MainWindowRenderer::clear_()
{
    QOpenGLFunctions* gl = OpenGLEnv::getInstance()->functions;
    const QVector3D background =
        ConfigSet::getInstance()->getGlobalConfParaColorF(QString::fromLatin1(kBackgroundKey),
                                                          QString::fromLatin1(kBackgroundDefault));
    const WindowOpPara* view = WindowOpPara::getInstance();
    gl->glViewport(0, 0, view->viewportWidth, view->viewportHeight);
    gl->glClearColor(background.x(), background.y(), background.z(), 1.0f);
    gl->glClearDepthf(1.0f);
    gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void MainWindowRenderer::clearHover_()
{
    WindowOpPara* view = WindowOpPara::getInstance();
    // A model hovered in the side list (the mouse elsewhere) stays hovered.
    const bool overView = mainWindow && itemHovered_;
    if (overView) {
        view->hoveredModel = nullptr;
        if (listHovered_)
            showHoverInList(0);
    } else if (!listHovered_) {
        view->hoveredModel = nullptr;
    }
    setHoverModel_(false);
}

void MainWindowRenderer::setHoverModel_(bool hovered)
{
    WindowOpPara::getInstance()->isHoverModel = hovered;
}

void MainWindowRenderer::answerHover_()
{
    const WindowOpPara* view = WindowOpPara::getInstance();
    HoverAnswer answer;
    answer.pointerMoves = pointerMoves_;
    answer.position = view->hoverPickedAt;
    answer.hovered = view->isHoverModel;
    answer.modelSerial = view->isHoverModel && view->hoveredModel ? view->hoveredModel->_m_serial : 0;
    answer.faceIndex = view->hoveredFaceIndex;
    answer.supportIndex = view->hoveredSupportIndex;
    answer.point = view->pickPoint;
    answer.normal = view->pickNormal;
    handOverHover(WindowOpPara::getInstance(), answer);
}

void MainWindowRenderer::hoverPick_()
{
    WindowOpPara* view = WindowOpPara::getInstance();
    view->hoverPickRunning = true;
    view->hoverPickedAt = view->mousePos;
    view->pickDepth = 0.0f;
    float pixel[3] = {0.0f, 0.0f, 0.0f};
    if (!view->isSupportMode) {
        const float dpr = view->devicePixelRatio;
        const int x = int(dpr * view->mousePos.x());
        const int y = int(dpr * (viewportSize.height() - view->mousePos.y() - 1));
        OpenGLEnv::getInstance()->functions->glReadPixels(x, y, 1, 1, GL_RGB, GL_FLOAT, pixel);
    }
    const QVector3D background =
        ConfigSet::getInstance()->getGlobalConfParaColorF(QString::fromLatin1(kBackgroundKey),
                                                          QString::fromLatin1(kBackgroundDefault));
    // One plain pixel read decides first: over the background no pick pass runs.
    if (pixel[0] == background.x() && pixel[1] == background.y() && pixel[2] == background.z()) {
        clearHover_();
        return;
    }
    renderHoverPickBuffer();
    if (!decodeHoverPick()) {
        clearHover_();
        return;
    }
    const std::vector<Model*> scene = ModelSet::getInstance()->models();
    Model* model = view->hoveredModelIndex >= 0 && size_t(view->hoveredModelIndex) < scene.size()
                       ? scene[size_t(view->hoveredModelIndex)]
                       : nullptr;
    view->hoveredModel = model;
    setHoverModel_(model != nullptr);
    if (model)
        showHoverInList(model->_m_serial);
    computeHoverPoint(&view->pickPoint);
    QVector4D depth = view->viewProjectionMatrix * QVector4D(view->pickPoint, 1.0f);
    view->pickDepth = depth.w() != 0.0f ? depth.z() / depth.w() : depth.z();
}

void MainWindowRenderer::pickAt_(const QPointF& position)
{
    WindowOpPara* view = WindowOpPara::getInstance();
    if (view->hoverPickedAt == position && view->mousePos == position)
        return;
    view->mousePos = position;
    hoverPick_();
}

void MainWindowRenderer::reportAwaitedPick_()
{
    WindowOpPara* view = WindowOpPara::getInstance();
    if (!mainWindow || !view->pressPickAwaited.exchange(false))
        return;
    QMetaObject::invokeMethod(mainWindow, &MainWindow::pressPickArrived, Qt::QueuedConnection);
}

void MainWindowRenderer::hoverPasses_()
{
    WindowOpPara* view = WindowOpPara::getInstance();
    if (!view->isHoverModel) {
        view->hangHeight = -100000.0f;
        return;
    }
    const RenderViewState* state = RenderViewState::getInstance();
    const bool layOnFace = ModelPanelPort::instance()->bSetAsBottom;
    if (view->isSupportMode) {
        const float nz = view->pickNormal.z();
        view->hangHeight = nz < -0.999f || nz > 0.999f ? -100000.0f : view->pickPoint.z();
        paintHoverNormal();
    } else {
        view->hangHeight = -100000.0f;
        if (layOnFace || HoleMarkerPort::instance()->isHolePending() || state->sculpting)
            paintHoverNormal();
        paintHoleMarker();
    }
    if (state->sculpting) {
        const RenderViewState::HeldKeys& keys = state->heldKeys;
        if (keys.u && keys.ctrl) {
            paintHoverNormal();
            drawLinesOnce(MeshFaceSet::getInstance()->paintPickedFace());
        } else {
            ModelEditBall::build(0.0f, nullptr, 0.0f, 0, false);
        }
    }
    paintHoveredFace();
    paintTagPreview();
}

void MainWindowRenderer::paint()
{
    QMutexLocker lock(&ViewStatePort::renderMutex());
    if (!prepareEnvironment_())
        return;
    RenderBase* model = RenderProxy::getInstance()->getRenderByName("model");
    if (!model)
        return;
    WindowOpPara* view = WindowOpPara::getInstance();
    syncRenderState_();
    clear_();
    view->firstFramePainted = true;

    SlicerJob* slicer = SlicerJob::getInstance();
    const bool screenshot = screenshotFrame_;
    screenshotFrame_ = false;
    if (AreaSelectPick* selection = AreaSelectPick::getInstance())
        selection->pickPass();

    if (!view->isSupportMode)
        paintModelsAndSupports();
    if (screenshot) {
        slicer->setScreenshot(model->image());
        slicer->screenshotRequested = false;
    }
    hoverPick_();
    // Before the press that waits for it learns that the pick is done: the
    // press looks at the answer.
    answerHover_();
    reportAwaitedPick_();
    if (view->isSupportMode) {
        // The support editor acts on picks made where its events happened.
        SupportSetPort::instance()->processQueuedMouseEvents([this](const QPointF& at) { pickAt_(at); });
        answerHover_();
        paintModelsAndSupports();
        paintAreaSelectPoints(AreaSelectPnts::getInstance());
    }
    hoverPasses_();
    paintPickedFaceMarkers(ApointFacesShow::getInstance());

    const RenderViewState::HeldKeys& keys = RenderViewState::getInstance()->heldKeys;
    const bool contourTicks = keys.u && keys.shift;
    if (!view->xRayView) {
        if (std::abs(RenderViewState::getInstance()->pose.xRot) < 110.0f)
            paintShadows();
        LayerWall::build(true);
        paintLayerImage();
    } else {
        LayerWall::build(true);
    }
    if (contourTicks)
        paintContourDirections(true);

    paintSymmetryPreview(SymmetryPreviewData::getInstance());
    paintDebugLines();
    paintUnsupportedPoints();
    paintBadEdges(BadEdgeShow::getInstance());
    paintBadTriangles(BadTriShow::getInstance());
    paintModelHints(ModelHintData::getInstance());
    paintPlatform();
    if (view->uiModeSnapshot() != QLatin1String("preview"))
        ToolsProxy::getInstance()->drawActiveToolPreview();
    paintMeasureLines();
    paintCutPlane();
    const int layoutIndex = RenderViewState::getInstance()->modelViewIndex;
    if (layoutIndex != 2 && layoutIndex != 3)
        paintProfilePlanes();
    paintMoveGizmo(MoveGizmoShow::getInstance());
    paintAxisIndicator();
    paintDebugCommands();

    if (screenshot && screenshotView_ != 0)
        model->releaseFramebufferIfBound();
    OpenGLEnv::getInstance()->functions->glDisable(GL_BLEND);
    if (window)
        window->resetOpenGLState();
}
