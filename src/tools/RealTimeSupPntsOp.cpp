/*
 * Hands its record to one newly allocated job per redo, with the choice between current model and
 * all made beforehand in gatherOperation, which reads neither request string and accepts every
 * request.
 */
#include "tools/RealTimeSupPntsOp.h"

#include "settings/ModelListPort.h"
#include "core/ViewStatePort.h"
#include "jobs/OperationRecord.h"
#include "tools/RealTimeSupPntsJob.h"

RealTimeSupPntsOp::RealTimeSupPntsOp() : ToolsBase(QStringLiteral("realTimeSupPnts")) {}

// No model means every selected one.
bool RealTimeSupPntsOp::gatherOperation(OperationRecord& record, QString, QString)
{
    record.model = ModelListPort::instance()->getSelectAll() ? nullptr : ViewStatePort::instance()->currentModel;
    return true;
}

void RealTimeSupPntsOp::redo(OperationRecord& record)
{
    (new RealTimeSupPntsJob(record))->start();
}

void RealTimeSupPntsOp::undo(OperationRecord&) {}
