// The area selection over support parts, in support mode's "delete" and
// "edit" states: the parts of the current model's group are drawn into the
// pick image after its triangles, and every support with a part under the
// shape is selected whole.
#include "view/render/AreaSelectPick.h"

#include <QMutexLocker>
#include <QSet>

#include "core/Model.h"
#include "core/SupportSetPort.h"
#include "support/SupportGroup.h"
#include "support/SupportPart.h"
#include "view/render/RenderBase.h"
#include "view/render/RenderViewState.h"
#include "view/render/SupportFilters.h"

namespace {

// What the shape can catch: the parts the view shows from where it looks;
// the user's switch that hides lower parts does not count here.
bool areaPickable(const SupportPart* part, const SupportFilters& filters)
{
    return filters.passesHiding(part->type) && !(SupportFilters::isGroundType(part->type) && filters.cameraBelow);
}

} // namespace

void AreaSelectPick::unhighlightSupportSelections_()
{
    for (SupportGroup* group : SupportSetPort::instance()->groupsSnapshot())
        group->unhighlightSelection(true);
}

void AreaSelectPick::drawSupportParts_(RenderBase* pick, Model* model, std::vector<PartIds>& out)
{
    // The render thread never makes a group.
    SupportGroup* group = SupportSetPort::instance()->findSupportGroup(model->_m_id);
    if (!group)
        return;
    RenderViewState* state = RenderViewState::getInstance();
    const SupportFilters filters = SupportFilters::forPicking();
    QMutexLocker modelLock(&model->_m_mutex);
    QMutexLocker groupLock(&group->mutex);
    if (group->parts.isEmpty())
        return;
    pick->bind(model);
    for (SupportPart* part : qAsConst(group->parts)) {
        if (!areaPickable(part, filters))
            continue;
        const quint64 first = state->pickBase;
        pick->drawSupportPart(part, true);
        out.push_back({part, quint32(first / 3), quint32(state->pickBase / 3)});
    }
    pick->release();
}

void AreaSelectPick::applySupportPartPick_(Model* model, const std::vector<PartIds>& drawnParts)
{
    SupportGroup* group = SupportSetPort::instance()->findSupportGroup(model->_m_id);
    if (!group)
        return;
    QMutexLocker lock(&group->mutex);
    // A job may have taken parts out since they were drawn.
    const QSet<SupportPart*> live(group->parts.begin(), group->parts.end());
    for (const PartIds& drawn : drawnParts) {
        if (!live.contains(drawn.part))
            continue;
        bool marked = false;
        for (quint32 id = drawn.first; id < drawn.end && !marked; ++id)
            marked = int(id) < faceMask.size() && faceMask[int(id)] == 1;
        if (!marked)
            continue;
        drawn.part->setDirty(true);
        QVector<SupportPart*> touched;
        if (operation == 1)
            group->releaseConnectedParts(drawn.part, touched);
        else
            group->collectConnectedParts(drawn.part, touched);
    }
    // Deleting and editing work on the group's selection, as after clicks.
    group->selection.clear();
    for (SupportPart* part : qAsConst(group->parts))
        if (part->isHighlighted())
            group->selection.append(part);
}
