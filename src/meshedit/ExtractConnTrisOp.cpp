#include "meshedit/ExtractConnTrisOp.h"

#include "core/Model.h"
#include "core/ViewStatePort.h"
#include "meshedit/ExtractConnTrisJob.h"
#include "tools/OperationHelpers.h"

ExtractConnTrisOp* ExtractConnTrisOp::getInstance()
{
    static ExtractConnTrisOp* instance = new ExtractConnTrisOp();
    return instance;
}

ExtractConnTrisOp::ExtractConnTrisOp() : MeshEditOperation(QStringLiteral("extractConnTris")) {}

bool ExtractConnTrisOp::gatherOperation(OperationRecord& record, QString, QString)
{
    record.model = ViewStatePort::instance()->currentModel;
    return true;
}

void ExtractConnTrisOp::redo(OperationRecord& record)
{
    if (!isFirstRun()) {
        replayRun(record);
        return;
    }
    if (!isLiveModel(record.model))
        return;
    const bool prepare = preparedSerial != record.model->_m_serial;
    preparedSerial = record.model->_m_serial;
    openRun(record);
    queueJob(new ExtractConnTrisJob(this, record, prepare));
}
