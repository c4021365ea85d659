#include "tools/SwitchToSupModeJob.h"

#include <QMutexLocker>

#include <algorithm>
#include <vector>

#include "core/Model.h"
#include "core/ModelSet.h"
#include "core/SupportSetPort.h"
#include "core/ViewStatePort.h"
#include "jobs/GuiThreadCall.h"
#include "support/AutoSupportPort.h"
#include "support/ShownSelectedModels.h"
#include "support/SupportEngine.h"
#include "support/SupportGroup.h"
#include "support/SupportPara.h"
#include "tools/SwitchToSupModeOp.h"

namespace {

// A cancelled run leaves every live model's preparation and support points
// to be done again.
void forgetPreparation()
{
    for (SupportGroup* group : SupportSetPort::instance()->groupsSnapshot()) {
        if (group->modelDeleted)
            continue;
        if (group->engine) {
            group->engine->prepared = false;
            group->engine->ready = false;
        }
        AutoSupportPort::instance()->markSupportPointsStale(group);
    }
}

bool isModelLive(const ModelSet* scene, Model* model)
{
    return model && !model->_m_deleted && scene->contains(model);
}

// The window draws the model at its lift and reads its box meanwhile, so the
// lift is set where the window runs.
void liftOffPlatform(Model* model, SupportGroup* group, float supportLift)
{
    callOnGuiThread([model, group, supportLift] {
        QMutexLocker frame(&ViewStatePort::renderMutex());
        if (model->_m_lift == 0.0f)
            model->_m_lift = supportLift;
        group->platformLevel = -model->_m_position.z() - model->_m_lift;
    });
}

} // namespace

SwitchToSupModeJob::SwitchToSupModeJob(SwitchToSupModeOp* owner) : op(owner)
{
    name = QStringLiteral("switchToSupModeJob");
    reportProgress = true;
}

void SwitchToSupModeJob::exec()
{
    op->busy = true;
    emit infoSig(tr("Preprocessing..."));
    const std::vector<Model*> needPoints = prepareModels_();
    if (cancelRequested)
        return;
    refreshGuideMarksExcept_(needPoints);
    determineSupportPoints_(needPoints);
}

std::vector<Model*> SwitchToSupModeJob::prepareModels_()
{
    std::vector<Model*> needPoints;
    ModelSet* scene = ModelSet::getInstance();
    const float supportLift = float(SupportPara::getInstance()->zLiftHeightInSupportMode);
    const std::vector<Model*> models = scene->models();
    const ShownSelectedModels chosen = ShownSelectedModels::read(models);
    for (Model* model : models) {
        if (!isModelLive(scene, model))
            continue;
        SupportGroup* group = SupportSetPort::instance()->getSupportGroup(model->_m_id);
        if (!group)
            continue;
        bool hasParts;
        {
            QMutexLocker lock(&group->mutex);
            hasParts = !group->parts.isEmpty();
        }
        if (!hasParts && !chosen.contains(model))
            continue;
        liftOffPlatform(model, group, supportLift);
        if (group->engine) {
            const bool wasPrepared = group->engine->isPrepared();
            group->engine->preprocess(model->_m_id, this);
            const bool preparedAfresh = !wasPrepared && group->engine->isPrepared();
            if (preparedAfresh || model->supportParamsChanged())
                needPoints.push_back(model);
        }
        if (cancelRequested) {
            forgetPreparation();
            return needPoints;
        }
        group->buildRaftOnly();
        setProgress(1.0f);
    }
    return needPoints;
}

// The grid of vertical rays through each model that the support points and
// the tip contacts are found in; the raft outlines follow the new raft.
void SwitchToSupModeJob::determineSupportPoints_(const std::vector<Model*>& models)
{
    ModelSet* scene = ModelSet::getInstance();
    for (Model* model : models) {
        if (!isModelLive(scene, model) || !model->_m_selected)
            continue;
        SupportGroup* group = SupportSetPort::instance()->findSupportGroup(model->_m_id);
        if (!group)
            continue;
        group->busy = true;
        AutoSupportPort::instance()->setupSupportPoints(group, model, true, this);
        // At the level the raft was built at: a height typed meanwhile moves
        // the model and its raft together, and a section at the new level
        // would miss the raft.
        group->collectRaftOutlines(group->platformLevel);
        group->busy = false;
        if (cancelRequested) {
            forgetPreparation();
            return;
        }
        AutoSupportPort::instance()->refreshGuideMarks(group, model);
    }
}

// Models whose points stay as they were still get their marks shown.
void SwitchToSupModeJob::refreshGuideMarksExcept_(const std::vector<Model*>& determinedLater)
{
    ModelSet* scene = ModelSet::getInstance();
    for (Model* model : scene->models()) {
        if (!isModelLive(scene, model) || !model->_m_selected
            || std::find(determinedLater.begin(), determinedLater.end(), model) != determinedLater.end())
            continue;
        if (SupportGroup* group = SupportSetPort::instance()->findSupportGroup(model->_m_id))
            AutoSupportPort::instance()->refreshGuideMarks(group, model);
    }
}

void SwitchToSupModeJob::applyOutcome()
{
    op->busy = false;
}
