/*
 * Checks a dig-out request and stores its text in the record, then on a new run parses that text
 * again and queues a SelTrisDigOutJob with the current selection mask.
 */
#include "meshedit/SelTrisDigOutOp.h"

#include <QStringList>

#include "core/Model.h"
#include "geometry/PatchCutter.h"
#include "meshedit/MeshEditLog.h"
#include "meshedit/SelTrisDigOutJob.h"
#include "scene/AreaSelectData.h"

SelTrisDigOutOp* SelTrisDigOutOp::getInstance()
{
    static SelTrisDigOutOp* instance = new SelTrisDigOutOp();
    return instance;
}

SelTrisDigOutOp::SelTrisDigOutOp() : MeshEditOperation(QStringLiteral("selTrisDigOut")) {}

bool SelTrisDigOutOp::gatherOperation(OperationRecord& record, QString type, QString)
{
    const QStringList fields = type.split(QLatin1Char(','));
    // For example 2.5,1,0 passes, while 2.5,1 is one field short and x,1,0 fails because toFloat()
    // gives 0 for text that is no number.
    if (fields.size() < 3 || !PatchCutter::validDepth(fields[0].toFloat())) {
        qCWarning(meshEditLog) << "selTrisDigOut: needs a depth above 0 and two flags:" << type;
        return false;
    }
    record.model = AreaSelectData::getInstance()->currentModel;
    record.text = type;
    return true;
}

void SelTrisDigOutOp::redo(OperationRecord& record)
{
    AreaSelectData* selection = selectionOfNewRun(record);
    if (!selection)
        return;
    const QStringList fields = record.text.split(QLatin1Char(','));
    // Set before the job is made, because its constructor copies depth from this shared instance.
    depth = fields[0].toFloat();
    keepOriginalModel = fields[1].toInt() != 0;
    keepPosition = fields[2].toInt() != 0;
    openRun(record);
    queueJob(new SelTrisDigOutJob(this, record, selection->faceMask));
}
