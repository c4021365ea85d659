/*
 * Turns a "reduceFaces" request into a record for the current model and queues a job for it; a
 * redo from the history restores the stored result instead of clustering again.
 */
#include "meshedit/ModelReduceFacesOp.h"

#include "core/ViewStatePort.h"
#include "meshedit/MeshEditLog.h"
#include "meshedit/ModelReduceFaces.h"

ModelReduceFacesOp* ModelReduceFacesOp::getInstance()
{
    static ModelReduceFacesOp* instance = new ModelReduceFacesOp();
    return instance;
}

ModelReduceFacesOp::ModelReduceFacesOp() : MeshEditOperation(QStringLiteral("reduceFaces")) {}

bool ModelReduceFacesOp::gatherOperation(OperationRecord& record, QString type, QString value)
{
    qCDebug(meshEditLog) << "reduce faces param : " << type << value;
    Model* current = ViewStatePort::instance()->currentModel;
    if (!current)
        return false;
    record.type = operationType;
    // Text that is no number becomes 0 here and does not reject the request.
    record.params[0] = double(type.toFloat());
    record.extraValue.real = double(value.toFloat());
    record.model = current;
    return true;
}

void ModelReduceFacesOp::redo(OperationRecord& record)
{
    if (!isFirstRun()) {
        replayRun(record);
        return;
    }
    // Comes before the job is made, since the job copies the record and needs the run key in it.
    openRun(record);
    queueJob(new ModelReduceFaces(this, record));
}
