#include "dental/StuffFullJob.h"

#include <QMutexLocker>

#include "core/Model.h"
#include "core/ModelSet.h"
#include "dental/StuffFullOp.h"
#include "dental/ToothStuffFull.h"

StuffFullJob::StuffFullJob(StuffFullOp* op, const OperationRecord& r, qint64 runKey)
    : op_(op), record(r), runKey_(runKey), filler(new ToothStuffFull())
{
    name = QStringLiteral("stuffFullJob");
    setObjectName(name);
    reportProgress = true;
    progress = -1.0f;
    deleteWhenRemoved = true;
}

StuffFullJob::~StuffFullJob() = default;

void StuffFullJob::exec()
{
    fillModels_();
}

void StuffFullJob::fillModels_()
{
    std::vector<LayoutTarget> targets;
    if (Model* one = record.liveModel())
        targets.emplace_back(one);
    else if (!record.model)
        for (Model* model : ModelSet::getInstance()->models())
            targets.emplace_back(model);
    for (const LayoutTarget& target : targets) {
        Model* model = target.live();
        if (!model || !model->_m_stuffFullBackups.isEmpty())
            continue;
        if (reportProgress)
            emit infoSig(tr("Stuff Full ..."));
        model->applyTransform(false, nullptr, nullptr);
        setProgress(0.1f);
        // The view and an undo on the GUI thread read the mesh under this lock.
        QMutexLocker lock(&model->_m_mutex);
        filler->setModel(model);
        setProgress(0.2f);
        filler->reset();
        setProgress(0.3f);
        filler->buildTopology();
        setProgress(0.5f);
        filler->countBottomFaceEdges();
        setProgress(0.6f);
        filler->markRimLoop();
        setProgress(0.7f);
        filler->labelRegions();
        setProgress(0.8f);
        filler->triangulateRimCap();
        setProgress(0.9f);
        if (filler->applyToModel())
            filled_.push_back(target);
        setProgress(1.0f);
    }
}

void StuffFullJob::jobDone_Slot(void* dat)
{
    op_->finishRun(runKey_, std::move(filled_));
    if (reportProgress) {
        emit pogressSig(0.0f);
        emit infoSig(QString());
    }
    static_cast<StuffFullJob*>(dat)->deleteLater();
}
