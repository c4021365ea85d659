// What the support groups' edit-state pickers ask of the controller: the
// gizmo a hub joint keeps, the hover ring, the remembered panel values.
#include "supportmode/SupportSet.h"

#include <QMutexLocker>

#include "scene/AreaSelectData.h"
#include "scene/MoveGizmoShow.h"
#include "support/SupportGroup.h"
#include "support/SupportPart.h"

void SupportSet::forgetHubGizmoJoint()
{
    SupportPart* joint = gizmoPart;
    gizmoPart = nullptr;
    if (!joint)
        return;
    // An undo may have deleted it meanwhile: only a joint still in a group
    // is touched, under that group's lock, as jobs add and free parts.
    for (SupportGroup* group : groupsSnapshot()) {
        QMutexLocker lock(&group->mutex);
        if (group->parts.contains(joint)) {
            joint->clearHighlight();
            return;
        }
    }
}

// The hub's vertical gizmo stays shown on the joint until the next press
// has used it.
void SupportSet::setGizmoJoint(SupportPart* joint, SupportGroup*)
{
    gizmoPart = joint;
}

int SupportSet::gizmoAxisUnderMouse() const
{
    return MoveGizmoShow::getInstance()->axisUnderMouse();
}

void SupportSet::showMoveGizmo(const QVector3D& at, int axisMask)
{
    MoveGizmoShow::getInstance()->show(at, axisMask);
}

bool SupportSet::rememberedContactDepths(float& tip, float& smallUpper, float& smallLower) const
{
    if (!tipParamsSaved)
        return false;
    tip = savedTipParams[3];
    smallUpper = savedTipParams[7];
    smallLower = savedTipParams[8];
    return true;
}

void SupportSet::resetNearestSuggestedPoint()
{
    AreaSelectData::getInstance()->resetNearestRequest = true;
}
