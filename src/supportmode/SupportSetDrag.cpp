// What the support groups ask of the controller while a picked support is
// dragged: whether the drag still has to record its first step, magnetic
// snapping, the move gizmo and the hover ring on rebuilt joints.
#include "supportmode/SupportSet.h"

#include "core/Model.h"
#include "core/ModelSet.h"
#include "scene/AreaSelectData.h"
#include "scene/MoveGizmoShow.h"
#include "support/AutoSupportPort.h"
#include "support/SupportGroup.h"
#include "support/SupportPart.h"

namespace {

// The joint's centre in the scene; false when the group's model is gone.
bool sceneCentre(const SupportPart* joint, const SupportGroup* group, QVector3D& centre)
{
    const Model* model = group ? ModelSet::getInstance()->getModelById(group->modelId) : nullptr;
    if (!model || !joint)
        return false;
    centre = (joint->start + joint->end) / 2.0f + model->_m_position + QVector3D(0, 0, model->_m_lift);
    return true;
}

} // namespace

bool SupportSet::takeDragArmed()
{
    const bool armed = dragArmed;
    dragArmed = false;
    return armed;
}

bool SupportSet::takeNearestSuggestedPoint(SupportGroup* group, QVector3D& point)
{
    AreaSelectData* area = AreaSelectData::getInstance();
    if (!area->nearestFound) {
        area->nearestRequest = true;
        return false;
    }
    area->nearestFound = false;
    const int index = area->nearestIndex;
    const std::vector<QVector3D> points = AutoSupportPort::instance()->supportPoints(group);
    if (index < 0 || index >= int(points.size()))
        return false;
    point = points[size_t(index)];
    return true;
}

void SupportSet::moveGizmoToJoint(SupportPart* joint, SupportGroup* group, int axisMask)
{
    QVector3D centre;
    if (!sceneCentre(joint, group, centre)) {
        resetEditTarget();
        return;
    }
    MoveGizmoShow::getInstance()->show(centre, axisMask);
    editTarget = joint;
    editTargetGroup = group;
    editTargetActive = true;
}

void SupportSet::leaveHubGizmoOn(SupportPart* joint, SupportGroup* group)
{
    QVector3D centre;
    if (!sceneCentre(joint, group, centre))
        return;
    gizmoPart = joint;
    MoveGizmoShow::getInstance()->show(centre, MoveGizmoShow::axisZ);
}

void SupportSet::moveHoverRingTo(SupportPart* joint)
{
    clearHoverHint();
    showHoverRing(joint);
}
