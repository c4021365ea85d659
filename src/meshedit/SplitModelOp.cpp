/*
 * Turns a split request into a record and, on its first run, into a SplitModelJob; later runs are
 * passed to replayRun() instead.
 */
#include "meshedit/SplitModelOp.h"

#include <QStringList>

#include "core/ViewStatePort.h"
#include "meshedit/SplitModelJob.h"
#include "scene/LoadedFileListModel.h"

SplitModelOp* SplitModelOp::getInstance()
{
    static SplitModelOp* instance = new SplitModelOp();
    return instance;
}

SplitModelOp::SplitModelOp() : MeshEditOperation(QStringLiteral("splitModel"))
{
    connect(ViewStatePort::instance(), &ViewStatePort::supportModeSwitch_Sig, this,
            &SplitModelOp::supportModeSwitchSlot);
}

bool SplitModelOp::gatherOperation(OperationRecord& record, QString, QString value)
{
    const QStringList parts = value.split(QLatin1Char(','));
    if (parts.size() != 2)
        return false;
    // The value 1,0 gives grid mode on and the source not kept; a nonzero integer counts as on,
    // text that is no integer as off.
    record.params[0] = parts[0].toInt() != 0;
    record.extraValue.flag = parts[1].toInt() != 0;
    record.model = LoadedFileListModel::getInstance()->getSelectAll() ? nullptr
                                                                      : ViewStatePort::instance()->currentModel;
    return true;
}

void SplitModelOp::redo(OperationRecord& record)
{
    if (!isFirstRun()) {
        replayRun(record);
        return;
    }
    // A current model is required even when record.model is null for select-all.
    if (!ViewStatePort::instance()->currentModel)
        return;
    // Copied before the job is made, because its constructor reads these three members.
    model = record.model;
    gridMode = record.params[0] != 0;
    keepSourceModel = record.extraValue.flag;
    openRun(record);
    queueJob(new SplitModelJob(this, record));
}
