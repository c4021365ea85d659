#include "tools/SwitchToSupModeJob.h"

#include <QMutexLocker>

#include "core/Model.h"
#include "core/ModelSet.h"
#include "core/SupportSetPort.h"
#include "support/SupportEngine.h"
#include "support/SupportGroup.h"
#include "support/SupportPara.h"
#include "tools/SwitchToSupModeOp.h"

namespace {

// A cancelled run leaves every live model's preparation to be done again.
void forgetPreparation()
{
    for (SupportGroup* group : SupportSetPort::instance()->groupsSnapshot())
        if (group->engine) {
            group->engine->prepared = false;
            group->engine->ready = false;
        }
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
    ModelSet* scene = ModelSet::getInstance();
    const float supportLift = float(SupportPara::getInstance()->zLiftHeightInSupportMode);
    for (Model* model : scene->models()) {
        if (!model || model->_m_deleted || !scene->contains(model))
            continue;
        SupportGroup* group = SupportSetPort::instance()->getSupportGroup(model->_m_id);
        if (!group)
            continue;
        bool hasParts;
        {
            QMutexLocker lock(&group->mutex);
            hasParts = !group->parts.isEmpty();
        }
        if (!hasParts && !(model->_m_selected && model->_m_visible))
            continue;
        if (model->_m_lift == 0.0f)
            model->_m_lift = supportLift;
        group->platformLevel = -model->_m_position.z() - model->_m_lift;
        if (group->engine)
            group->engine->preprocess(model->_m_id, this);
        if (cancelRequested) {
            forgetPreparation();
            return;
        }
        group->buildRaftOnly();
        setProgress(1.0f);
    }
}

void SwitchToSupModeJob::applyOutcome()
{
    op->busy = false;
}
