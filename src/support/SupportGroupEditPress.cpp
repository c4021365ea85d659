// The press and the hover of the "edit" state: which chain a press on a
// support part picks, which panel page shows its values, and which joint a
// hover rings.
#include "support/SupportGroup.h"

#include <cmath>
#include <cstdlib>

#include "core/SupportSetPort.h"
#include "core/ViewStatePort.h"
#include "settings/GlobalParaPort.h"
#include "support/SupportEditPicking.h"
#include "support/SupportPara.h"
#include "support/SupportPart.h"
#include "support/SupportPartType.h"

using namespace SupportEditPicking;

namespace {

// The parameter panel's pages.
enum PanelTab { tipTab = 0, pillarTab = 1, baseTab = 2, raftTab = 3 };

// Setting the index is followed by the notify signal, so that listeners learn of the new page.
void showPanelTab(int tab)
{
    SupportPara* para = SupportPara::getInstance();
    para->setSupportTabIndex(tab);
    emit para->supportTabIndex_Notify();
}

// Picks the joint as hub, tail joint or small-pillar end, in that order.
void pickJoint(SupportGroup* group, SupportPart* joint)
{
    if (group->selectHubJoint(joint) || group->selectTailJoint(joint))
        return;
    group->selectSmallPillarJoint(nullptr);
}

} // namespace

// The index belongs to the view and may not fit this group's list; nullptr then, as when nothing
// is hovered.
SupportPart* SupportGroup::hoveredPart() const
{
    const int index = ViewStatePort::instance()->hoveredSupportIndex;
    if (index < 0 || index >= parts.size())
        return nullptr;
    return parts[index];
}

// True when the view's x rotation is closer to 180 degrees than the hidden angle. With an angle of
// 20, rotations of 170, -190 and 530 all lie 10 away and count; 0 lies 180 away and does not.
bool SupportGroup::viewIsFromBelow()
{
    const int degrees = std::abs(int(ViewStatePort::instance()->xRot) % 360);
    return GlobalParaPort::instance()->getSupportHiddenAngle() > std::abs(degrees - 180);
}

void SupportGroup::onEditPress(bool multiSelect)
{
    SupportPart* pressed = hoveredPart();
    // A press on nothing leaves the selection and the drag kind as they are.
    if (!pressed)
        return;
    SupportSetPort* editor = SupportSetPort::instance();
    editor->dragKind = 0;
    // Kept for the drag that follows: dragTopTip reads it to choose between moving the tip and
    // placing the support anew.
    viewFromBelow = viewIsFromBelow();
    SupportPart* hubJoint = editor->hubGizmoJoint();
    if (!viewFromBelow) {
        pressed = findJointNearCursor(pressed);
        // The joint carrying the gizmo may belong to another group, hence the check before it
        // replaces the pressed part.
        if (hubJoint && parts.contains(hubJoint) && editor->gizmoAxisUnderMouse() == 2)
            pressed = hubJoint;
    }
    if (hubJoint)
        editor->forgetHubGizmoJoint();
    // Read before the switch, since picking changes the highlights and the multi-selection below
    // needs the earlier state.
    const bool wasHighlighted = pressed->isHighlighted();
    switch (pressed->type) {
    case TopTip:
    case TopBall:
        selectTopTipChain(selection, pressed, true, true);
        showPanelTab(tipTab);
        break;
    case TailTip:
    case TailBall:
        selectTailTipChain(selection, pressed, true, true);
        showPanelTab(tipTab);
        break;
    case Pillar:
        // Start and end less than 0.002 apart in x and y count as vertical: (1, 1) over (1.001, 1)
        // picks the whole chain, a larger offset only one end of a slanted pillar.
        if (manhattanXY(pressed->start, pressed->end) < 0.002)
            selectPillarChain(selection, pressed, true);
        else
            selectBranchEnd();
        showPanelTab(pillarTab);
        break;
    case SmallPillar:
        selectSmallPillarChain(selection, pressed, true);
        showPanelTab(pillarTab);
        break;
    case PillarFoot:
        selectPillarFootChain(selection, pressed, true);
        showPanelTab(baseTab);
        break;
    case Base:
        selectBaseChain(selection, pressed, true);
        showPanelTab(baseTab);
        break;
    case RaftPiece:
        // Raft pieces, joints and flat bars return from within the switch, so they never reach the
        // multi-selection.
        selectSinglePart();
        showPanelTab(raftTab);
        return;
    case Joint:
        pickJoint(this, pressed);
        return;
    case FlatBarMinus:
    case FlatBarPlus:
        // Bars whose two sizes are equal within 0.01 are ignored: 0.4 and 0.6 can be picked, 0.4
        // and 0.4 cannot.
        if (std::fabs(pressed->sizeStart - pressed->sizeEnd) > 0.01f)
            selectFlatBars();
        return;
    default:
        return;
    }
    if (!multiSelect)
        return;
    // Control: the picked support joins the multi-selection, or leaves it
    // when it was in it already.
    std::vector<SupportPart*> chain(selection.begin(), selection.end());
    if (wasHighlighted) {
        editor->removeFromEditSelection(modelId, chain);
    } else {
        std::vector<SupportPart*> shown;
        for (SupportPart* q : chain)
            if (q->isHighlighted())
                shown.push_back(q);
        // Only the parts that the pick highlighted are handed over, not the whole chain.
        editor->addToEditSelection(modelId, shown);
    }
    // The chain is now the editor's concern. With an empty selection, dragTopTip, dragTailTip and
    // dragBranchEnd find nothing to move.
    selection.clear();
}

// Returns 1 when the hovered joint can be moved and has its ring, otherwise 0. A 0 leaves a ring
// shown earlier as it is.
int SupportGroup::hoverJoint()
{
    SupportSetPort* editor = SupportSetPort::instance();
    if (editor->gizmoAxisUnderMouse() >= 0)
        return 0;
    SupportPart* joint = hoveredPart();
    if (!joint)
        return 0;
    if (!viewIsFromBelow())
        joint = findJointNearCursor(joint);
    if (joint->type != Joint)
        return 0;
    // The ring is already on this joint, so the search through the parts is spared while the
    // cursor rests there.
    if (joint == editor->hoverHintPart())
        return 1;
    const QVector3D c = centreOf(joint);
    bool movable = false;
    for (const SupportPart* q : qAsConst(parts)) {
        // A joint can be moved when a tail tip ends at its centre or a vertical pillar has its
        // upper end there. The higher end is worked out, as either may be the start.
        if (q->type == TailTip && within(q->end, c, tolerance2))
            movable = true;
        else if (isVerticalPillar(q) && within(q->start.z() > q->end.z() ? q->start : q->end, c, tolerance2))
            movable = true;
        if (movable)
            break;
    }
    if (!movable)
        return 0;
    // The former ring goes first, so that only one joint is marked.
    editor->clearHoverHint();
    editor->showHoverRing(joint);
    return 1;
}
