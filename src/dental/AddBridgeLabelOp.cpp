/*
 * Turns a label request into an operation record and that record into a job, leaving run keys,
 * queueing and undo to the base class.
 */
#include "dental/AddBridgeLabelOp.h"

#include <cmath>

#include "core/Model.h"
#include "dental/AddBridgeLabelJob.h"

AddBridgeLabelOp* AddBridgeLabelOp::getInstance()
{
    static AddBridgeLabelOp* instance = new AddBridgeLabelOp();
    return instance;
}

AddBridgeLabelOp::AddBridgeLabelOp()
    : DentalMeshEditOp(QStringLiteral("addBridgeLabel"), &Model::_m_bridgeLabelBackups)
{
}

bool AddBridgeLabelOp::gatherOperation(OperationRecord& record, QString type, QString value)
{
    record.type = operationType;
    record.text = value;
    bool ok = false;
    const float height = type.toFloat(&ok);
    // Text that is no number, or one such as nan, is stored as height 0.0 instead of refusing the
    // request.
    record.params[heightSlot] = ok && std::isfinite(height) ? double(height) : 0.0;
    return gatherTarget(record);
}

DentalMeshEditJob* AddBridgeLabelOp::makeJob(const OperationRecord& record, qint64 runKey)
{
    return new AddBridgeLabelJob(this, record, runKey);
}
