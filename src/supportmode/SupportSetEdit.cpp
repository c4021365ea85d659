// The "edit" state of the support editor: the tip parameters it remembers,
// the joint under the move gizmo and the guard against editing while the
// supports are being supplemented.
#include "supportmode/SupportModeLog.h"
#include "supportmode/SupportSet.h"

#include "core/DistanceQueries.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "core/ScreenPicking.h"
#include "core/ViewStatePort.h"
#include "scene/ModelHintData.h"
#include "scene/MoveGizmoShow.h"
#include "scene/WindowOpHub.h"
#include "support/SupportGroup.h"
#include "support/SupportPara.h"
#include "support/SupportPart.h"
#include "tools/AutoSupplementOp.h"
#include "tools/ToolsProxy.h"

#include <QMatrix4x4>
#include <QQuaternion>

#include <algorithm>
#include <cmath>

namespace {

// The tip parameters in the order they are remembered.
double* tipParameter(SupportPara* para, int index)
{
    // The order is a contract: savedTipParams is filled by this index, restoreTipParameters writes
    // the values back by number, and rememberedContactDepths reads 3, 7 and 8 directly. A field
    // inserted in the middle shifts all of these. The index is not checked, so callers stay within
    // 0 to tipParamCount - 1.
    double* const fields[SupportSet::tipParamCount] = {
        &para->supportTipUpDiameter,
        &para->supportTipDownDiameter,
        &para->supportTouchTipDiameter,
        &para->supportTipTouchDepth,
        &para->supportTipLength,
        &para->supportMiddleDiameter,
        &para->supportMiddleSmallPillarDiameter,
        &para->supportMiddleSmallPillarUpperContactDepth,
        &para->supportMiddleSmallPillarLowerContactDepth,
        &para->supportBottomDiameter,
        &para->supportBottomThickness,
    };
    return fields[index];
}

// The ray under the mouse, from the view's current camera.
void mouseRay(QVector3D& origin, QVector3D& direction)
{
    const ViewStatePort* view = ViewStatePort::instance();
    const double w = view->viewportWidth;
    const double h = view->viewportHeight;
    const double dpr = view->devicePixelRatio;
    // Logical mouse pixels become device pixels and then the range -1 to 1. With a width of 800, a
    // ratio of 2 and the mouse at x = 100, this gives 200 * 2 / 800 - 1 = -0.5. The y axis is
    // flipped because the mouse counts from the top: at height 600 and ratio 1, row 599 gives -1.
    const double x = dpr * view->mousePos.x() * 2.0 / w - 1.0;
    const double y = (h - dpr * view->mousePos.y() - 1.0) * 2.0 / h - 1.0;
    QVector3D far;
    screenToRay(x, y, &origin, &far);
    direction = (far - origin).normalized();
}

QVector3D axisDirection(int axis)
{
    switch (axis) {
    case 0: return QVector3D(1, 0, 0);
    case 1: return QVector3D(0, 1, 0);
    case 2: return QVector3D(0, 0, 1);
    // The negative values of gizmoAxis end here; getCurrNearPntAxis recognises them by the null
    // vector.
    default: return QVector3D();
    }
}

// Below this angle to the view ray an arrow is too foreshortened to drag.
constexpr double minimalGrabAngle = 0.3141592653589793;

} // namespace

void SupportSet::rememberTipParameters_()
{
    SupportPara* para = SupportPara::getInstance();
    for (int i = 0; i < tipParamCount; ++i)
        savedTipParams[i] = float(*tipParameter(para, i));
    tipParamsSaved = true;
}

// Through the setters, so that the stored settings and the side bar follow.
// The base's thickness goes before its diameter.
void SupportSet::restoreTipParameters()
{
    // The values can be restored once per remembering. After that, or after a weight preset change
    // has dropped them, the call leaves the current settings alone.
    if (!tipParamsSaved)
        return;
    SupportPara* para = SupportPara::getInstance();
    const float* v = savedTipParams;
    para->set_supportTipUpDiameter(v[0]);
    emit para->supportTipUpDiameter_Notify();
    para->set_supportTipDownDiameter(v[1]);
    emit para->supportTipDownDiameter_Notify();
    para->set_supportTouchTipDiameter(v[2]);
    emit para->supportTouchTipDiameter_Notify();
    para->set_supportTipTouchDepth(v[3]);
    emit para->supportTipTouchDepth_Notify();
    para->set_supportTipLength(v[4]);
    emit para->supportTipLength_Notify();
    para->set_supportMiddleDiameter(v[5]);
    emit para->supportMiddleDiameter_Notify();
    para->set_supportMiddleSmallPillarDiameter(v[6]);
    emit para->supportMiddleSmallPillarDiameter_Notify();
    para->set_supportMiddleSmallPillarUpperContactDepth(v[7]);
    emit para->supportMiddleSmallPillarUpperContactDepth_Notify();
    para->set_supportMiddleSmallPillarLowerContactDepth(v[8]);
    emit para->supportMiddleSmallPillarLowerContactDepth_Notify();
    para->set_supportBottomThickness(v[10]);
    emit para->supportBottomThickness_Notify();
    para->set_supportBottomDiameter(v[9]);
    emit para->supportBottomDiameter_Notify();
    tipParamsSaved = false;
}

void SupportSet::resetEditTarget()
{
    // While a hub joint holds the gizmo the arrows stay visible, even though the edit target is
    // dropped.
    if (!gizmoPart)
        MoveGizmoShow::getInstance()->hide();
    if (editTarget)
        editTarget->clearHighlight();
    gizmoAxis = -1;
    editTarget = nullptr;
    editTargetGroup = nullptr;
    editTargetActive = false;
}

// Must run while the group's parts still exist, as clearAll does before clearSupports, because
// dropping a handle may still clear the highlight on its part.
void SupportSet::forgetEditHandlesIn_(SupportGroup* group)
{
    // Only the pointer is compared, so the part itself is not read. The lock ends with each call,
    // before forgetHubGizmoJoint takes the same mutex.
    auto holds = [group](SupportPart* part) {
        QMutexLocker lock(&group->mutex);
        return part && group->parts.contains(part);
    };
    // The hub joint goes first: with gizmoPart null, resetEditTarget also hides the arrows.
    // Without an edit target to reset, the branch below hides them.
    const bool hubGizmoHere = holds(gizmoPart);
    if (hubGizmoHere)
        forgetHubGizmoJoint();
    if (editTargetGroup == group || holds(editTarget))
        resetEditTarget();
    else if (hubGizmoHere && !editTargetActive)
        MoveGizmoShow::getInstance()->hide();
    if (holds(hintPart))
        clearHoverHint();
}

void SupportSet::setEditTarget(SupportPart* joint, SupportGroup* group)
{
    Model* model = group ? ModelSet::getInstance()->getModelById(group->modelId) : nullptr;
    if (!model || !joint) {
        resetEditTarget();
        return;
    }
    // Joints are stored in model coordinates, so position and lift are added. A joint from z = 4
    // to z = 6 on a model at z = 0 lifted by 5 has its centre at z = 10.
    const QVector3D centre = (joint->start + joint->end) / 2.0f + model->_m_position + QVector3D(0, 0, model->_m_lift);
    MoveGizmoShow::getInstance()->show(centre, MoveGizmoShow::axisX | MoveGizmoShow::axisY | MoveGizmoShow::axisZ);
    editTarget = joint;
    joint->setHighlighted(-1);
    // takeDragArmed reads and clears this, so one drag reports its first step only once.
    dragArmed = true;
    editTargetActive = true;
    editTargetGroup = group;
}

// Leaves gizmoAxis at 0 to 2 for a grabbed arrow, -1 when none is under the mouse, and -2 when the
// arrow was hit but lies too close to the view ray.
void SupportSet::pickGizmoAxis()
{
    const int axis = MoveGizmoShow::getInstance()->axisUnderMouse();
    if (axis < 0) {
        gizmoAxis = -1;
        return;
    }
    QVector3D origin, ray;
    mouseRay(origin, ray);
    QVector3D direction = axisDirection(axis);
    // An arrow pointing at the viewer is as foreshortened as one pointing away, so the angle is
    // measured from whichever end gives at most 90 degrees.
    if (QVector3D::dotProduct(direction, ray) < 0.0f)
        direction = -direction;
    // Rounding can push the product of two unit vectors slightly past 1, where acos returns NaN;
    // the comparison below would then fail and accept an arrow seen end-on. The limit of 0.314
    // radians is 18 degrees, a cosine of about 0.951.
    const double cosine = std::clamp(double(QVector3D::dotProduct(direction, ray)), -1.0, 1.0);
    if (std::acos(cosine) < minimalGrabAngle) {
        gizmoAxis = -2;
        return;
    }
    // The axis is set before the grab point is taken, since getCurrNearPntAxis reads gizmoAxis.
    gizmoAxis = axis;
    axisGrabPoint = getCurrNearPntAxis();
}

QVector3D SupportSet::editTargetCentre_() const
{
    if (!editTarget)
        return QVector3D();
    QVector3D centre = (editTarget->start + editTarget->end) / 2.0f;
    if (const Model* model = editTargetGroup ? ModelSet::getInstance()->getModelById(editTargetGroup->modelId) : nullptr)
        centre += model->_m_position + QVector3D(0, 0, model->_m_lift);
    return centre;
}

// Gives the point on the grabbed axis, through the target's centre, that lies closest to the mouse
// ray. Without a usable axis, or with the ray parallel to it, the centre itself is returned.
QVector3D SupportSet::getCurrNearPntAxis() const
{
    const QVector3D centre = editTargetCentre_();
    const QVector3D direction = axisDirection(gizmoAxis);
    if (direction.isNull())
        qCWarning(supportModeLog) << "#!!!!Error LINE" << __LINE__ << "supportmode/SupportSetEdit"
                                  << "SupportSet::getCurrNearPntAxis: no axis grabbed";
    QVector3D origin, ray;
    mouseRay(origin, ray);
    QVector3D onAxis, onRay;
    bool parallel = false;
    printerHelper::closestPointsOfLines(centre, centre + direction, origin, origin + ray, onAxis, onRay, parallel);
    return parallel || direction.isNull() ? centre : onAxis;
}

void SupportSet::clearHoverHint()
{
    ModelHintData::getInstance()->clearAll(true);
    hintPart = nullptr;
}

void SupportSet::fillRingPoints_()
{
    // Steps of 10 degrees: k = 9 lands at 90 degrees, about (0, 1, 0). Taken in pairs, the points
    // give 18 dashes with equal gaps, from 0 to 10, 20 to 30 and so on. The count must stay even,
    // or the last point has no partner.
    const int count = 36;
    const double fullTurn = 6.2831854820251465;
    ringPoints.clear();
    ringPoints.emplace_back(1.0f, 0.0f, 0.0f);
    for (int k = 1; k < count; ++k) {
        const double a = double(k) / count * fullTurn;
        ringPoints.emplace_back(float(std::cos(a)), float(std::sin(a)), 0.0f);
    }
}

void SupportSet::showHoverRing(SupportPart* joint)
{
    const int colour = int(supportColorRgb + 0x330000);
    Model* model = nullptr;
    if (!joint || !pickedModelValid_(&model)) {
        clearHoverHint();
        return;
    }
    const WindowOpHub* view = WindowOpHub::getInstance();
    QMatrix4x4 placement;
    model->getModelMatrix(placement);
    bool translateInvertible = false;
    bool rotateInvertible = false;
    bool placementInvertible = false;
    const QMatrix4x4 inverseTranslate = view->viewTranslateMatrix.inverted(&translateInvertible);
    const QMatrix4x4 inverseRotate = view->viewRotateMatrix.inverted(&rotateInvertible);
    const QMatrix4x4 inversePlacement = placement.inverted(&placementInvertible);
    // QMatrix4x4::inverted returns the identity for a singular matrix, which would put the ring in
    // the wrong place.
    if (!translateInvertible || !rotateInvertible || !placementInvertible) {
        clearHoverHint();
        return;
    }
    const QVector3D centre = placement.map((joint->start + joint->end) / 2.0f);
    // In perspective the view's origin, mapped back, is the eye, so the direction depends on the
    // joint. In a parallel view it is the same for every joint, and mapVector leaves the
    // translation out.
    const QVector3D towardsViewer =
        view->perspectiveFlag ? inverseRotate.map(inverseTranslate.map(QVector3D())) - centre
                              : inverseRotate.mapVector(inverseTranslate.mapVector(QVector3D(0, 0, 1)));
    const QQuaternion facing = QQuaternion::rotationTo(QVector3D(0, 0, 1), towardsViewer.normalized());
    // Consecutive pairs are the dashes.
    std::vector<QVector3D> vertices;
    vertices.reserve(ringPoints.size());
    // The unit ring is scaled by sizeStart and turned to the viewer in scene coordinates, then
    // mapped back into the model's own, so the model's scale does not change the ring's radius on
    // screen. An unfilled ringPoints gives no vertices.
    for (const QVector3D& p : ringPoints)
        vertices.push_back(inversePlacement.map(centre + facing.rotatedVector(p * joint->sizeStart)));
    const std::vector<int> colours(vertices.size(), colour);
    ModelHintData::getInstance()->removeModel(model->_m_id, true);
    ModelHintData::getInstance()->setHint(1, model->_m_id, vertices, colours, 1);
    // Remembered so that forgetEditHandlesIn_ can remove the ring when the joint's group is
    // cleared.
    hintPart = joint;
}

bool SupportSet::supplementRunning()
{
    const auto* op = qobject_cast<AutoSupplementOp*>(ToolsProxy::getInstance()->getTool(QStringLiteral("autoSupplement")));
    // A tool that is not registered, or is of another type, counts as not running.
    return op && op->busy;
}
