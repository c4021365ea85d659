// Growing a support tree by hand: after a trunk was placed, each hover
// previews a branch from the cursor to the trunk's joint and a press keeps
// it, until a press beside the models ends the tree.
#include "support/SupportGroup.h"

#include "core/Model.h"
#include "core/SupportSetPort.h"
#include "core/SupportUndoRecord.h"
#include "core/ViewStatePort.h"
#include "support/SupportEngine.h"
#include "support/SupportPara.h"
#include "support/SupportPartType.h"

namespace {

enum TreeSlot { PillarSlot = 0, JointSlot = 1, BallSlot = 2, TipSlot = 3 };

bool touchTipShape(const SupportPara* para)
{
    return para->supportTouchTipShape != QLatin1String("None");
}

} // namespace

void SupportGroup::previewTreeBranch()
{
    Model* owner = model();
    if (!owner)
        return;
    SupportSetPort* editor = SupportSetPort::instance();
    const ViewStatePort* view = ViewStatePort::instance();
    QVector3D p = view->pickPoint - owner->_m_position;
    p.setZ(p.z() - owner->_m_lift);
    QVector3D n = view->pickNormal;
    QVector3D projection, triangleNormal;
    if (snapToHoveredTriangle(p, projection, triangleNormal)) {
        p = projection;
        n = triangleNormal;
    }
    const SupportPara* para = SupportPara::getInstance();
    const float depth = float(para->supportTipTouchDepth);
    const float tipLength = float(para->supportTipLength);
    const float down = float(para->supportTipDownDiameter);
    const bool withBall = touchTipShape(para);
    const QVector3D ballInner = p - n * depth;
    const QVector3D ballOuter = p + n * (float(para->supportTouchTipDiameter) - depth);
    const QVector3D tipStart = withBall ? (ballInner + ballOuter) / 2.0f : p - n * depth;
    const QVector3D tipEnd = tipStart + n * tipLength;
    const QVector3D anchor = editor->treeAnchor;
    // A branch that would cut the model is not shown; the last one stays.
    if (engine
        && (engine->tipCollides(tipStart, tipEnd, 0.6f * down, float(para->supportTipUpDiameter) / down, true, false)
            || engine->segmentCollides(tipEnd, anchor, 0.6f * down)))
        return;

    if (withBall) {
        if (treePreview[BallSlot])
            removePart(treePreview[BallSlot], true);
        treePreview[BallSlot] = addPart(TopBall, ballInner, ballOuter);
    }
    for (int slot : {TipSlot, PillarSlot, JointSlot}) {
        if (treePreview[slot])
            removePart(treePreview[slot], true);
        treePreview[slot] = nullptr;
    }
    treePreview[TipSlot] = addPart(TopTip, tipStart, tipEnd);
    const QVector3D halfJoint(0, 0, 0.52f * down);
    treePreview[JointSlot] = addPart(Joint, tipEnd + halfJoint, tipEnd - halfJoint);
    treePreview[PillarSlot] =
        addPart(Pillar, tipEnd, anchor, true, 0.5f * down, float(0.5 * para->supportMiddleDiameter));

    editor->highlightParts.clear();
    for (int slot : {BallSlot, TipSlot, JointSlot, PillarSlot})
        if (treePreview[slot])
            editor->highlightParts.push_back(treePreview[slot]);
}

void SupportGroup::commitTreeBranch()
{
    SupportSetPort* editor = SupportSetPort::instance();
    std::vector<SupportPart*> kept;
    for (int slot : {BallSlot, TipSlot, JointSlot, PillarSlot})
        if (treePreview[slot])
            kept.push_back(treePreview[slot]);
    editor->highlightParts.clear();
    if (kept.empty())
        return;
    SupportUndoRecord record;
    record.kind = SupportUndoRecord::partsAdded;
    record.modelId = modelId;
    record.parts.push_back(kept);
    editor->pushUndoRecord(record);
    for (SupportPart*& part : treePreview)
        part = nullptr;
    emit statusBatChangeSig();
}
