#include "tools/RealTimeSupPntsJob.h"

#include "core/Model.h"
#include "core/SupportSetPort.h"
#include "support/AutoSupportPort.h"
#include "tools/OperationHelpers.h"

RealTimeSupPntsJob::RealTimeSupPntsJob(const OperationRecord& queued) : record(queued)
{
    name = QStringLiteral("realTimeSupPntsJob");
    reportProgress = true;
}

QVector<Model*> RealTimeSupPntsJob::liveTargets_() const
{
    QVector<Model*> targets;
    // A named model that has left the scene targets nothing, not the selection.
    Model* named = record.liveModel();
    if (record.model && !named)
        return targets;
    collectTargetModels(named, targets);
    QVector<Model*> live;
    for (Model* model : targets)
        if (isLiveModel(model))
            live.append(model);
    return live;
}

void RealTimeSupPntsJob::exec()
{
    const QVector<Model*> targets = liveTargets_();
    emit infoSig(tr("Preprocessing..."));
    AutoSupportPort* engine = AutoSupportPort::instance();
    for (Model* model : targets)
        engine->saveSupportPoints(SupportSetPort::instance()->getSupportGroup(model->_m_id));
    for (Model* model : targets) {
        SupportGroup* group = SupportSetPort::instance()->findSupportGroup(model->_m_id);
        if (!group)
            continue;
        engine->determineSupportPoints(group, model, true, this, 0.0f, 100.0f);
        engine->refreshGuideMarks(group, model);
    }
}

// A cancelled determination stopped halfway: the points from before it
// stand again. Determining again here, with the cancelled job, would stop
// at its first step and leave the points marked stale.
void RealTimeSupPntsJob::applyOutcome()
{
    if (!cancelRequested)
        return;
    for (Model* model : liveTargets_())
        if (SupportGroup* group = SupportSetPort::instance()->findSupportGroup(model->_m_id)) {
            AutoSupportPort::instance()->restoreSupportPoints(group);
            AutoSupportPort::instance()->refreshGuideMarks(group, model);
        }
}
