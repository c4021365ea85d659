#include "dental/AddBridgeLabelJob.h"

#include <QMutexLocker>

#include <cmath>

#include "core/Model.h"
#include "core/ModelSet.h"
#include "dental/AddBridgeLabelOp.h"
#include "dental/ToothAddBridgeLabel.h"

AddBridgeLabelJob::AddBridgeLabelJob(AddBridgeLabelOp* op, const OperationRecord& r, qint64 runKey)
    : op_(op), record(r), runKey_(runKey), labeler(new ToothAddBridgeLabel())
{
    name = QStringLiteral("addBridgeLabelJob");
    setObjectName(name);
    reportProgress = true;
    progress = -1.0f;
    deleteWhenRemoved = true;
}

AddBridgeLabelJob::~AddBridgeLabelJob() = default;

void AddBridgeLabelJob::exec()
{
    std::vector<LayoutTarget> targets;
    if (Model* one = record.liveModel())
        targets.emplace_back(one);
    else if (!record.model)
        for (Model* model : ModelSet::getInstance()->models())
            targets.emplace_back(model);
    for (const LayoutTarget& target : targets) {
        Model* model = target.live();
        if (!model || !model->_m_bridgeLabelBackups.isEmpty())
            continue;
        if (reportProgress)
            emit infoSig(tr("Add Bridge Label ..."));
        model->applyTransform(false, nullptr, nullptr);
        setProgress(0.1f);
        QMutexLocker lock(&model->_m_mutex);
        labeler->reset();
        setProgress(0.2f);
        labeler->setModel(model);
        labeler->setText(record.text);
        labeler->setZOffset(float(record.params[1]));
        setProgress(0.3f);
        labeler->plateWidth = 50.0f;
        labeler->plateHeight = 10.0f;
        labeler->plateThickness = 3.0f;
        labeler->textDepth = float(0.3 * double(labeler->plateThickness));
        setProgress(0.4f);
        labeler->collectBottomRimPoints();
        setProgress(0.5f);
        labeler->findLabelDirection();
        setProgress(0.6f);
        labeler->buildLabelOutlines();
        setProgress(0.7f);
        labeler->placeLabelOutlines();
        setProgress(0.8f);
        labeler->buildLabelMesh();
        setProgress(0.9f);
        labeler->appendToModel();
        labelled_.push_back(target);
        setProgress(1.0f);
    }
}

void AddBridgeLabelJob::jobDone_Slot(void* dat)
{
    op_->finishRun(runKey_, std::move(labelled_));
    if (reportProgress && std::abs(progress) >= 0.01f) {
        progress = 0.0f;
        emit pogressSig(0.0f);
    }
    if (reportProgress)
        emit infoSig(QString());
    static_cast<AddBridgeLabelJob*>(dat)->deleteLater();
}
