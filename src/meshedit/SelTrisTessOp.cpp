/*
 * Validates the edge length and carries it in params[0] of the record, from where a new run hands
 * it with the selection mask to a SelTrisTessJob.
 */
#include "meshedit/SelTrisTessOp.h"

#include "core/Model.h"
#include "geometry/SelectionRefiner.h"
#include "meshedit/MeshEditLog.h"
#include "meshedit/SelTrisTessJob.h"
#include "scene/AreaSelectData.h"

SelTrisTessOp* SelTrisTessOp::getInstance()
{
    static SelTrisTessOp* instance = new SelTrisTessOp();
    return instance;
}

SelTrisTessOp::SelTrisTessOp() : MeshEditOperation(QStringLiteral("selTrisTess")) {}

bool SelTrisTessOp::gatherOperation(OperationRecord& record, QString type, QString)
{
    const float length = type.toFloat();
    // Text that is no number reads as 0 and is refused here too.
    if (!SelectionRefiner::validLength(length)) {
        qCWarning(meshEditLog) << "selTrisTess: the edge length must be above 0:" << type;
        return false;
    }
    record.model = AreaSelectData::getInstance()->currentModel;
    record.params[0] = double(length);
    return true;
}

void SelTrisTessOp::redo(OperationRecord& record)
{
    AreaSelectData* selection = selectionOfNewRun(record);
    if (!selection)
        return;
    // The job's constructor reads edgeLength from this instance, so it is set first.
    edgeLength = float(record.params[0]);
    openRun(record);
    queueJob(new SelTrisTessJob(this, record, selection->faceMask));
}
