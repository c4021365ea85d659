/*
 * Ties the fill operation to its backups in Model, stamps the record with its type before the
 * targets are gathered, and makes a new StuffFullJob for each run key.
 */
#include "dental/StuffFullOp.h"

#include "core/Model.h"
#include "dental/StuffFullJob.h"

StuffFullOp* StuffFullOp::getInstance()
{
    static StuffFullOp* instance = new StuffFullOp();
    return instance;
}

StuffFullOp::StuffFullOp() : DentalMeshEditOp(QStringLiteral("toothStuffFull"), &Model::_m_stuffFullBackups) {}

bool StuffFullOp::gatherOperation(OperationRecord& record, QString, QString)
{
    record.type = operationType;
    return gatherTarget(record);
}

DentalMeshEditJob* StuffFullOp::makeJob(const OperationRecord& record, qint64 runKey)
{
    return new StuffFullJob(this, record, runKey);
}
