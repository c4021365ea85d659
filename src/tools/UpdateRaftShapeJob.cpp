/*
 * Rebuilds the rafts of the chosen models and fits the pillars that stand on the ground to them.
 * exec() walks a copied model list, sets currentGroup and calls rebuild_(), which deletes the old
 * raft pieces, builds the new raft and ends with reseatPillars_(). That step gathers chains
 * through collectChainBelow(), which reads currentGroup rather than a parameter, so the field must
 * be set first. One platform height, read at the start of rebuild_(), serves all these steps.
 */
#include "tools/UpdateRaftShapeJob.h"

#include <QMutexLocker>

#include "core/Model.h"
#include "core/ModelSet.h"
#include "core/SupportSetPort.h"
#include "core/ViewStatePort.h"
#include "core/printerHelper.h"
#include "support/AutoSupportPort.h"
#include "support/RaftBuilder.h"
#include "support/ShownSelectedModels.h"
#include "support/SupportGroup.h"
#include "support/SupportPara.h"
#include "support/SupportPart.h"
#include "support/SupportPartType.h"

UpdateRaftShapeJob::UpdateRaftShapeJob()
{
    name = QStringLiteral("updateRaftShapeJob");
    reportProgress = true;
}

void UpdateRaftShapeJob::exec()
{
    const std::vector<Model*> models = ModelSet::getInstance()->models();
    const ShownSelectedModels chosen = ShownSelectedModels::read(models);
    setProgress(0.01f);
    int lastPercent = -1;
    const size_t n = models.size();
    for (size_t i = 0; i < n; ++i) {
        // Whole percents spare a long list one setProgress() call per model: with 200 models,
        // indices 0 and 1 both give 0, and index 3 gives 1.
        const int percent = int(float(i) / float(n) * 100.0f);
        if (percent != lastPercent) {
            setProgress(float(percent) / 100.0f);
            lastPercent = percent;
        }
        Model* model = models[i];
        if (!model || model->_m_deleted || !chosen.contains(model))
            continue;
        // Only groups that exist: a model without supports gets none here.
        SupportGroup* group = SupportSetPort::instance()->findSupportGroup(model->_m_id);
        if (!group)
            continue;
        currentGroup = group;
        rebuild_(model, group);
        emit group->statusBatChangeSig();
    }
    currentGroup = nullptr;
    setProgress(1.0f);
    emit ViewStatePort::instance()->updateRequestSig();
}

void UpdateRaftShapeJob::rebuild_(Model* model, SupportGroup* group)
{
    float platform;
    {
        // The user may move the model while the raft is rebuilt; the GUI
        // thread does so under the render mutex. The raft and the pillars'
        // feet take the one level read here.
        QMutexLocker frame(&ViewStatePort::renderMutex());
        // The negation expresses the plate in the model's own heights: position z 2 and lift 5
        // give -7, the height that those offsets raise to 0.
        platform = -model->_m_position.z() - model->_m_lift;
    }
    {
        QMutexLocker lock(&group->mutex);
        // Backwards, because removeAt() shifts the later entries down; a forward walk would skip
        // the entry after each removed one.
        for (int i = group->parts.size() - 1; i >= 0; --i)
            if (group->parts[i]->type == RaftPiece) {
                delete group->parts[i];
                group->parts.removeAt(i);
            }
    }
    const QString shape = SupportPara::getInstance()->raftShape;
    const bool noRaft = shape == QLatin1String("None");
    if (noRaft) {
        // A frame may clear the group's parts and raft records meanwhile.
        QMutexLocker lock(&group->mutex);
        group->raftOutlines.clear();
        group->raftPolygons.clear();
        group->raftPolygonBoxes.clear();
        group->raftBox.setEmpty();
    } else {
        RaftBuilder().build(model, false, 10000, platform);
        if (shape == QLatin1String("Bottom connected")) {
            QMutexLocker lock(&group->mutex);
            group->raftOutlines.clear();
        } else {
            group->collectRaftOutlines(platform);
        }
    }
    if (!noRaft)
        group->platformLevel = platform;
    // Runs without a raft too, since removing one also changes where the feet must end.
    reseatPillars_(group, platform);
}

// The raft's top moved: every vertical pillar that stands on the ground is
// built again from its top down to the platform, so its foot meets the new
// raft. Pillars ending on another support stay.
void UpdateRaftShapeJob::reseatPillars_(SupportGroup* group, float platform)
{
    // Whole chains are gathered first, so that the walk over group->parts is over before the calls
    // below change the group.
    std::vector<std::vector<SupportPart*>> chains;
    {
        QMutexLocker lock(&group->mutex);
        for (SupportPart* part : group->parts) {
            if (!group->isVerticalPillar(part))
                continue;
            std::vector<SupportPart*> chain{part};
            if (collectChainBelow(part, chain))
                chains.push_back(std::move(chain));
        }
    }
    std::vector<SupportPart*> replaced;
    for (const std::vector<SupportPart*>& chain : chains) {
        const SupportPart* pillar = chain.front();
        // Straight below the old end: an end at (3, 4, 1.2) with platform 0 gives (3, 4, 0). The
        // new pillar also spans the stretch of the old foot and base, so the whole chain is
        // replaced.
        const QVector3D bottom(pillar->end.x(), pillar->end.y(), platform);
        AutoSupportPort::instance()->addPillar(group, pillar->start, bottom, pillar->sizeStart, pillar->sizeEnd,
                                              platform);
        replaced.insert(replaced.end(), chain.begin(), chain.end());
    }
    // The old parts go last, in one call, because the loop above still reads their ends and sizes.
    if (!replaced.empty())
        group->removeParts(replaced, true);
}

bool UpdateRaftShapeJob::collectChainBelow(SupportPart* part, std::vector<SupportPart*>& chain)
{
    const float footReach = 0.005f;
    const float jointReach = 0.002f;
    if (part->type == Pillar) {
        for (SupportPart* below : currentGroup->parts) {
            if ((below->type == PillarFoot || below->type == Base)
                && printerHelper::nearlyEqual3f(below->start, part->end, footReach)) {
                chain.push_back(below);
                return collectChainBelow(below, chain);
            }
            // A joint is matched by its midpoint: one from (0, 0, 4) to (0, 0, 6) holds a pillar
            // ending at (0, 0, 5).
            if (below->type == Joint
                && printerHelper::nearlyEqual3f((below->start + below->end) / 2.0f, part->end, jointReach))
                return false;
        }
        // No foot, base or joint touches the end, so the pillar alone counts as standing on the
        // ground.
        return true;
    }
    if (part->type == PillarFoot) {
        for (SupportPart* below : currentGroup->parts)
            if (below->type == Base && printerHelper::nearlyEqual3f(below->start, part->end, footReach)) {
                chain.push_back(below);
                break;
            }
    }
    return true;
}

void UpdateRaftShapeJob::applyOutcome()
{
    SupportSetPort::instance()->restoreRealTimeAdd();
}
