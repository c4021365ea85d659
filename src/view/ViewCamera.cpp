// Moving the camera of the 3D view: matrices, presets and their animation,
// the rotation buttons, the home and four-view fits, the centre's glide.
#include "view/ViewCamera.h"

#include "core/Box3f.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "core/ThemePort.h"
#include "picture/PreviewPaiter.h"
#include "settings/CurrentMachinePara.h"
#include "settings/GlobalParaPort.h"
#include "view/WindowOpPara.h"

#include <QMatrix4x4>
#include <QMutexLocker>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {
const int kViewSteps = 30;
const int kViewTickMs = 15;
const int kCentreSteps = 30;
const int kCentreTickMs = 10;
const double kPi = 3.14159265358979323846;

// The three angles of a named preset; the "home" pan and distance come from
// the home fit.
struct PresetAngles
{
    const char* name;
    float xRot, yRot, zRot;
};
const PresetAngles kPresets[] = {
    {"front", -90.0f, 0.0f, 0.0f}, {"back", -90.0f, 0.0f, -180.0f}, {"left", -90.0f, 0.0f, 90.0f},
    {"right", -90.0f, 0.0f, -90.0f}, {"top", 0.0f, 0.0f, 0.0f},     {"bottom", -180.0f, 0.0f, 0.0f},
    {"home", -50.0f, 0.0f, 40.0f},
};

// Sizes of an empty viewport would divide by zero.
float sideOrOne(int side)
{
    return side > 0 ? float(side) : 1.0f;
}

// ---------------------------------------------------------------- framing

// The share of the free part of the view, between the bars, that a framed
// scene fills.
const float kFramedShare = 0.75f;

QVector<QVector3D> plateCorners(float x0, float x1, float y0, float y1)
{
    return {QVector3D(x0, y0, 0), QVector3D(x1, y0, 0), QVector3D(x1, y1, 0), QVector3D(x0, y1, 0)};
}

} // namespace

bool ViewCamera::CameraPose::operator==(const CameraPose& other) const
{
    return xRot == other.xRot && yRot == other.yRot && zRot == other.zRot && panX == other.panX &&
           panY == other.panY && viewDistance == other.viewDistance;
}

ViewCamera::ViewCamera(WindowOpPara& view) : view_(view)
{
    viewAnimTimer.setInterval(kViewTickMs);
    centreTimer.setInterval(kCentreTickMs);
    QObject::connect(&viewAnimTimer, &QTimer::timeout, &view_, &WindowOpPara::switchViewer);
    QObject::connect(&centreTimer, &QTimer::timeout, &view_, &WindowOpPara::switchCenterModelTimer_Slot);
}

// The part of the viewport the bars leave free, in device coordinates.
ViewFraming::Area ViewCamera::freeViewArea() const
{
    const float w = float(view_.viewportWidth), h = float(view_.viewportHeight);
    const float r = view_.devicePixelRatio > 0.0f ? view_.devicePixelRatio : 1.0f;
    const float left = float(view_.viewInsets.left()) * r, right = float(view_.viewInsets.right()) * r;
    const float top = float(view_.viewInsets.top()) * r, bottom = float(view_.viewInsets.bottom()) * r;
    ViewFraming::Area area;
    // The first Home comes before the viewport has its size: bars measured
    // against a viewport of no size would push the scene far out of the
    // view, so until the bars fit in it the whole view is free.
    if (left + right >= w || top + bottom >= h)
        return area;
    area.centreX = (left - right) / w;
    area.centreY = (bottom - top) / h;
    area.halfX = std::max(0.1f, (w - left - right) / w);
    area.halfY = std::max(0.1f, (h - top - bottom) / h);
    return area;
}

// Frames the plate and every model on it at the target's angles. Unless
// refit, a pose that already shows them between the bars stays as it is.
void ViewCamera::frameScene(CameraPose& target, QVector<QVector3D> points, bool refit) const
{
    if (points.isEmpty() && !refit)
        return;
    const CurrentMachinePara* m = CurrentMachinePara::getInstance();
    const float w = float(m->machineWidth) / 2, d = float(m->machineDepth) / 2;
    points << plateCorners(-w, w, -d, d);
    const QMatrix4x4 rotation = sceneTurn(target);
    for (QVector3D& p : points)
        p = rotation.map(p);
    const float tanY = float(std::tan(22.5 * kPi / 180.0));
    const float aspect = sideOrOne(view_.viewportHeight) / sideOrOne(view_.viewportWidth);
    const ViewFraming framing(view_.perspectiveFlag, tanY / aspect, tanY, aspect);
    const ViewFraming::Area free = freeViewArea();
    if (!refit && framing.shows(points, {target.panX, target.panY, target.viewDistance}, free))
        return;
    ViewFraming::Area framed = free;
    framed.halfX *= kFramedShare;
    framed.halfY *= kFramedShare;
    const ViewFraming::Fit fit = framing.fit(points, framed);
    target.panX = fit.panX;
    target.panY = fit.panY;
    target.viewDistance = fit.viewDistance;
}

void ViewCamera::setViewInsets(qreal left, qreal top, qreal right, qreal bottom)
{
    const QMarginsF insets(left, top, right, bottom);
    if (insets == view_.viewInsets)
        return;
    view_.viewInsets = insets;
    refitUnmovedHome();
}

void ViewCamera::refitUnmovedHome()
{
    QMutexLocker lock(&ViewStatePort::renderMutex());
    // A turn, a zoom or another preset since (or one under way) is the
    // user's view: it stays.
    if (!homeFramed_ || viewSteps > 0 || !(currentPose() == homePose_))
        return;
    // The window takes its size while the first models still drop in.
    frameScene(homePose_, sceneBoxCorners(true) << homeArea(), true);
    viewTarget = homePose_;
    savedView = homePose_;
    setPose(homePose_);
    lock.unlock();
    emit view_.updateRequestSig();
}

// ---------------------------------------------------------------- matrices

// The pose's turn of the scene about the rotation centre: where a scene
// point stands before the pan and distance move it.
QMatrix4x4 ViewCamera::sceneTurn(const CameraPose& pose) const
{
    QMatrix4x4 turn;
    turn.rotate(pose.xRot, 1.0f, 0.0f, 0.0f);
    turn.rotate(pose.yRot, 0.0f, 1.0f, 0.0f);
    turn.rotate(pose.zRot, 0.0f, 0.0f, 1.0f);
    turn.translate(rotationCentreShift());
    return turn;
}

QVector3D ViewCamera::rotationCentreShift() const
{
    // In support mode the view turns about the current model.
    if (view_.isSupportMode && view_.currentModel && GlobalParaPort::instance()->getBEnableSupportModelCenter())
        return view_.centreOffset - view_.currentModel->_m_position;
    return view_.centreOffset;
}

void ViewCamera::updateViewMatrix(bool axisView)
{
    const float r = float(ThemePort::instance()->r);
    const float w = sideOrOne(view_.viewportWidth);
    const float h = sideOrOne(view_.viewportHeight);

    view_.viewTranslateMatrix.setToIdentity();
    if (axisView) {
        // The gizmo's origin sits 40 r logical pixels from the left edge and
        // 80 r from the bottom.
        const float dpr = view_.devicePixelRatio;
        view_.viewTranslateMatrix.translate(r * 40.0f * dpr / (w / 2.0f) - 1.0f, r * 80.0f * dpr / (w / 2.0f) - h / w,
                                            800.0f);
    } else {
        view_.viewTranslateMatrix.translate(view_.panX, view_.panY, view_.viewDistance);
    }
    view_.viewRotateMatrix.setToIdentity();
    view_.viewRotateMatrix.rotate(view_.xRot, 1.0f, 0.0f, 0.0f);
    view_.viewRotateMatrix.rotate(view_.yRot, 0.0f, 1.0f, 0.0f);
    view_.viewRotateMatrix.rotate(view_.zRot, 0.0f, 0.0f, 1.0f);
    if (!axisView)
        view_.viewRotateMatrix.translate(rotationCentreShift());
    view_.lightPos = QVector3D(0.0f, 0.0f, 2000.0f);

    view_.projectionMatrix.setToIdentity();
    if (axisView) {
        view_.projectionMatrix.ortho(-1.0f, 1.0f, -h / w, h / w, -1000.0f, 2000.0f);
        updateAxisLabels(r);
    } else {
        view_.projectionMatrix = sceneProjection_();
    }
    copyRotationForQml();
    view_.viewProjectionMatrix = view_.projectionMatrix * view_.viewTranslateMatrix * view_.viewRotateMatrix;
}

QMatrix4x4 ViewCamera::sceneProjection_() const
{
    const float w = sideOrOne(view_.viewportWidth);
    const float h = sideOrOne(view_.viewportHeight);
    QMatrix4x4 projection;
    if (view_.perspectiveFlag) {
        projection.perspective(45.0f, w / h, 1.0f, 6000.0f);
    } else {
        // The (negative) distance is the half-width of the view.
        const float d = view_.viewDistance;
        projection.ortho(d, -d, h * d / w, -h * d / w, -1000.0f, 2000.0f);
    }
    return projection;
}

QMatrix4x4 ViewCamera::eyeAlignedMatrix() const
{
    QMatrix4x4 translation;
    translation.translate(view_.panX, view_.panY, view_.viewDistance);
    return sceneProjection_() * translation;
}

// QML places the axis letters at these offsets from the gizmo's origin.
void ViewCamera::updateAxisLabels(float r)
{
    const float length = 40.0f * r;
    const QVector3D axes[3] = {{length, 0.0f, 0.0f}, {0.0f, length, 0.0f}, {0.0f, 0.0f, length}};
    for (int i = 0; i < 3; ++i) {
        const QVector3D p = view_.viewRotateMatrix.map(axes[i]);
        view_.axisLabels[size_t(2 * i)] = int(p.x());
        view_.axisLabels[size_t(2 * i + 1)] = int(-p.y());
    }
    emit view_.xAxialX_Notify();
    emit view_.xAxialY_Notify();
    emit view_.yAxialX_Notify();
    emit view_.yAxialY_Notify();
    emit view_.zAxialX_Notify();
    emit view_.zAxialY_Notify();
}

void ViewCamera::copyRotationForQml()
{
    view_.qmlXRotate = view_.xRot;
    view_.qmlYRotate = view_.yRot;
    view_.qmlZRotate = view_.zRot;
    emit view_.qmlXRotate_Notify();
    emit view_.qmlYRotate_Notify();
    emit view_.qmlZRotate_Notify();
}

// ---------------------------------------------------------------- presets and animation

float ViewCamera::nearestTurn(float angle, float target)
{
    const float turn = target < angle ? -360.0f : 360.0f;
    const int turns = int(std::fabs(angle - target)) / 360;
    float best = std::trunc(angle);
    int bestDistance = int(std::fabs(angle - target));
    for (int j = turns - 1; j <= turns + 1; ++j) {
        const float candidate = angle + float(j) * turn;
        if (std::fabs(target - candidate) < float(bestDistance)) {
            best = std::trunc(candidate);
            bestDistance = int(std::fabs(target - best));
        }
    }
    return best;
}

ViewCamera::CameraPose ViewCamera::currentPose() const
{
    return CameraPose{view_.xRot, view_.yRot, view_.zRot, view_.panX, view_.panY, view_.viewDistance};
}

void ViewCamera::setPose(const CameraPose& pose)
{
    view_.xRot = pose.xRot;
    view_.yRot = pose.yRot;
    view_.zRot = pose.zRot;
    view_.panX = pose.panX;
    view_.panY = pose.panY;
    view_.viewDistance = pose.viewDistance;
}

// Animates to viewTarget, or jumps there at once without motion (the caller
// then redraws).
void ViewCamera::startViewAnimation(bool motion)
{
    if (!motion) {
        setPose(viewTarget);
        return;
    }
    if (viewTarget == currentPose())
        return;
    viewSteps = kViewSteps;
    viewAnimTimer.start(kViewTickMs);
    emit view_.updateRequestSig();
}

void ViewCamera::lookAt(const QVector3D& point)
{
    // Half the height of what stays in sight around the point.
    const float closeUp = 20.0f;
    const QVector3D seen = sceneTurn(currentPose()).map(point);
    viewTarget = currentPose();
    viewTarget.panX = -seen.x();
    viewTarget.panY = -seen.y();
    if (view_.perspectiveFlag) {
        const float depth = closeUp / std::tan(float(M_PI) / 8.0f); // 45° field of view
        viewTarget.viewDistance = std::max(view_.viewDistance, -depth - seen.z());
    } else {
        viewTarget.viewDistance = std::max(view_.viewDistance, -closeUp);
    }
    startViewAnimation(true);
}

// The presets come from menus, keys and the cube, outside the view's mouse
// handlers, while the render pass reads the camera.
void ViewCamera::setViewAxis(const QString& axis, bool motion)
{
    QMutexLocker lock(&ViewStatePort::renderMutex());
    if (axis == QLatin1String("perspect")) {
        view_.perspectiveFlag = !view_.perspectiveFlag;
        lock.unlock();
        emit view_.updateRequestSig();
        return;
    }
    // The context menu sends the names with a trailing "_".
    const QString name = axis.endsWith('_') ? axis.chopped(1) : axis;
    viewTarget.panX = 0.0f;
    viewTarget.panY = 0.0f;
    viewTarget.viewDistance = view_.viewDistance;
    for (const PresetAngles& preset : kPresets) {
        if (name != QLatin1String(preset.name))
            continue;
        viewTarget.xRot = preset.xRot;
        viewTarget.yRot = preset.yRot;
        viewTarget.zRot = preset.zRot;
        // Home always frames the plate and the models; the other presets
        // only widen when something would be out of sight.
        const bool home = name == QLatin1String("home");
        frameScene(viewTarget, home ? sceneBoxCorners() << homeArea() : sceneBoxCorners(), home);
        homeFramed_ = home;
        homePose_ = viewTarget;
    }
    if (motion) {
        view_.xRot = nearestTurn(view_.xRot, viewTarget.xRot);
        view_.yRot = nearestTurn(view_.yRot, viewTarget.yRot);
        view_.zRot = nearestTurn(view_.zRot, viewTarget.zRot);
    }
    savedView = currentPose();
    startViewAnimation(motion);
}

void ViewCamera::restoreViewAxia(bool motion)
{
    viewTarget = savedView;
    view_.xRot = nearestTurn(view_.xRot, viewTarget.xRot);
    view_.yRot = nearestTurn(view_.yRot, viewTarget.yRot);
    view_.zRot = nearestTurn(view_.zRot, viewTarget.zRot);
    startViewAnimation(motion);
}

// A tick never waits for a frame being drawn: the frames read the pose
// copied at the view's synchronisation, while this thread waits.
void ViewCamera::switchViewer()
{
    if (viewSteps <= 0) {
        viewAnimTimer.stop();
    } else if (viewSteps == 1) {
        // The last tick lands exactly on the target.
        setPose(viewTarget);
    } else {
        const float steps = float(viewSteps);
        view_.xRot += (viewTarget.xRot - view_.xRot) / steps;
        view_.yRot += (viewTarget.yRot - view_.yRot) / steps;
        view_.zRot += (viewTarget.zRot - view_.zRot) / steps;
        view_.panX += (viewTarget.panX - view_.panX) / steps;
        view_.panY += (viewTarget.panY - view_.panY) / steps;
        view_.viewDistance += (viewTarget.viewDistance - view_.viewDistance) / steps;
    }
    --viewSteps;
    emit view_.updateRequestSig();
}

void ViewCamera::qmlViewCtrlAngle(int angle, int axis)
{
    viewTarget = currentPose();
    if (axis == 1)
        viewTarget.xRot += float(angle);
    else if (axis == 2)
        viewTarget.yRot += float(angle);
    else if (axis == 3)
        viewTarget.zRot += float(angle);
    view_.xRot = nearestTurn(view_.xRot, viewTarget.xRot);
    view_.yRot = nearestTurn(view_.yRot, viewTarget.yRot);
    view_.zRot = nearestTurn(view_.zRot, viewTarget.zRot);
    viewSteps = kViewSteps;
    viewAnimTimer.start(kViewTickMs);
    emit view_.updateRequestSig();
}

void ViewCamera::qmlViewCtrlLeftClick()
{
    turnAboutZ(-90.0f);
}

void ViewCamera::qmlViewCtrlRightClick()
{
    turnAboutZ(90.0f);
}

void ViewCamera::turnAboutZ(float degrees)
{
    viewTarget = currentPose();
    viewTarget.zRot += degrees;
    view_.zRot = nearestTurn(view_.zRot, viewTarget.zRot);
    if (viewTarget.zRot == view_.zRot)
        return;
    viewSteps = kViewSteps;
    viewAnimTimer.start(kViewTickMs);
    emit view_.updateRequestSig();
}

// ---------------------------------------------------------------- home fit

// The build area the home view frames: the sliced job's plate in the
// preview, else the current printer's, less its offsets.
QVector<QVector3D> ViewCamera::homeArea() const
{
    double width = 0.0, depth = 0.0;
    double left = 0.0, right = 0.0, top = 0.0, bottom = 0.0;
    const PreviewPaiter* preview = PreviewPaiter::getInstance();
    const PrintSummary summary = preview ? preview->printSummary() : PrintSummary();
    if (view_.uiMode == QLatin1String("preview") && preview && summary.plateSizeX != 0.0) {
        width = summary.plateSizeX;
        depth = summary.plateSizeY;
        left = summary.plateOffsets[0];
        right = summary.plateOffsets[1];
        top = summary.plateOffsets[2];
        bottom = summary.plateOffsets[3];
    } else {
        const CurrentMachinePara* m = CurrentMachinePara::getInstance();
        width = m->machineWidth;
        depth = m->machineDepth;
        if (m->bBuildAreaOffsetEnable) {
            left = m->buildAreaOffsetLeft;
            right = m->buildAreaOffsetRight;
            top = m->buildAreaOffsetTop;
            bottom = m->buildAreaOffsetBottom;
        }
    }
    return plateCorners(float(-(width / 2 - left)), float(width / 2 - right), float(-(depth / 2 - bottom)),
                        float(depth / 2 - top));
}

void ViewCamera::frameRegion(const QVector3D& centre, float size)
{
    viewTarget = currentPose();
    const QVector3D eye = sceneTurn(viewTarget).map(centre);
    viewTarget.panX = -eye.x();
    viewTarget.panY = -eye.y();
    // A finding of a single point still gets a few millimetres around it.
    const float halfView = std::max(size, 2.0f) * 1.5f;
    if (view_.perspectiveFlag) {
        const float depth = halfView / float(std::tan(22.5 * kPi / 180.0));
        viewTarget.viewDistance = -(depth + eye.z());
    } else {
        viewTarget.viewDistance = -halfView;
    }
    startViewAnimation(true);
}

// ---------------------------------------------------------------- four views

QVector<QVector3D> ViewCamera::sceneBoxCorners(bool whereModelsLand) const
{
    Box3f box;
    for (const Model* model : ModelSet::getInstance()->models()) {
        if (!model->_m_visible || model->_m_deleted)
            continue;
        // The box is kept in scene axes, turned and scaled already (it is
        // renewed with every turn and scale): only the placement moves it.
        QVector3D centre = model->_m_position + QVector3D(0.0f, 0.0f, model->_m_lift) + model->_m_boxCentre;
        if (model == view_.motionModel && !whereModelsLand)
            centre += view_.motionOffset;
        const QVector3D half = model->_m_boxSize / 2.0f;
        box.extend(centre - half).extend(centre + half);
    }
    if (box.isEmpty())
        return {};
    const float minX = box.minX, minY = box.minY, minZ = box.minZ;
    const float maxX = box.maxX, maxY = box.maxY, maxZ = box.maxZ;
    return {{minX, minY, maxZ}, {maxX, minY, maxZ}, {maxX, maxY, maxZ}, {minX, maxY, maxZ},
            {minX, minY, minZ}, {maxX, minY, minZ}, {maxX, maxY, minZ}, {minX, maxY, minZ}};
}

void ViewCamera::fitViewRecord(float& panXRef, float& panYRef, float& distance, bool perspective, float w, float h,
                                 const QString& kind) const
{
    const QVector<QVector3D> box = sceneBoxCorners();
    if (box.isEmpty())
        return;
    const QVector3D high = box[2];
    const QVector3D low = box[4];
    const QVector3D centre = (high + low) / 2.0f;
    const QVector3D extent = high - low;
    float horizontal = 0.0f, vertical = 0.0f;
    if (kind == QLatin1String("top")) {
        horizontal = extent.x();
        vertical = extent.y();
        panXRef = -centre.x();
        panYRef = -centre.y();
    } else if (kind == QLatin1String("front")) {
        horizontal = extent.x();
        vertical = extent.z();
        panXRef = -centre.x();
        panYRef = -centre.z();
    } else if (kind == QLatin1String("left")) {
        // Seen from the left the screen's x follows the scene's -y.
        horizontal = extent.y();
        vertical = extent.z();
        panXRef = centre.y();
        panYRef = -centre.z();
    } else {
        return;
    }
    w = w > 0.0f ? w : 1.0f;
    h = h > 0.0f ? h : 1.0f;
    float a = 0.0f, b = 0.0f;
    if (perspective) {
        a = horizontal / 0.8f / w * 2000.0f;
        b = vertical / 0.8f / h * 2000.0f;
    } else {
        a = horizontal;
        b = vertical * w / h;
    }
    distance = -std::max(a, b);
}

void ViewCamera::resetFourViewPos()
{
    const float w = float(view_.viewportWidth), h = float(view_.viewportHeight);
    topView = FixedView{0.0f, 0.0f, 0.0f, -200.0f, 0.0f, 0.0f, 0.0f};
    fitViewRecord(topView.panX, topView.panY, topView.viewDistance, false, w, h, QStringLiteral("top"));
    frontView = FixedView{-90.0f, 0.0f, 0.0f, -200.0f, 0.0f, 0.0f, 0.0f};
    fitViewRecord(frontView.panX, frontView.panY, frontView.viewDistance, false, w, h, QStringLiteral("front"));
    leftView = FixedView{-90.0f, 0.0f, 90.0f, -200.0f, 0.0f, 0.0f, 0.0f};
    fitViewRecord(leftView.panX, leftView.panY, leftView.viewDistance, false, w, h, QStringLiteral("left"));
    fitViewRecord(view_.panX, view_.panY, view_.viewDistance, view_.perspectiveFlag, w, h, QStringLiteral("front"));
}

// ---------------------------------------------------------------- rotation centre

void ViewCamera::startCentreAnimation(const QVector3D& offset)
{
    view_.centreOffset = offset;
    centreSteps = kCentreSteps;
    centreTimer.start(kCentreTickMs);
}

void ViewCamera::switchCenterModel()
{
    if (centreSteps <= 0)
        centreTimer.stop();
    else
        view_.centreOffset -= view_.centreOffset / float(centreSteps);
    --centreSteps;
    emit view_.updateRequestSig();
}
