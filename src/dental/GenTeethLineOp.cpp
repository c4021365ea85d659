/*
 * Turns the teeth line command into a queued job: the record carries the current model, or null
 * when everything is selected, and redo() starts a fresh job whose signals drive the progress
 * display.
 */
#include "dental/GenTeethLineOp.h"

#include "core/ViewStatePort.h"
#include "dental/GenTeethLineJob.h"
#include "jobs/JobSequence.h"
#include "scene/LoadedFileListModel.h"

GenTeethLineOp* GenTeethLineOp::getInstance()
{
    static GenTeethLineOp* instance = new GenTeethLineOp();
    return instance;
}

GenTeethLineOp::GenTeethLineOp() : ToolsBase(QStringLiteral("genTeethLine")) {}

bool GenTeethLineOp::gatherOperation(OperationRecord& record, QString, QString)
{
    record.model = LoadedFileListModel::getInstance()->bSelectAll ? nullptr : ViewStatePort::instance()->currentModel;
    return true;
}

void GenTeethLineOp::redo(OperationRecord& record)
{
    auto* job = new GenTeethLineJob(record);
    ViewStatePort* view = ViewStatePort::instance();
    // The signals are connected before addJob(), so none is missed if the job starts at once.
    connect(job, &Job::doneSig, job, [job](Job*) { job->genTeethLineJobDone_Slot(job); });
    connect(job, &Job::pogressSig, view, &ViewStatePort::setProgressValue);
    connect(job, &Job::infoSig, view, &ViewStatePort::setProgressText);
    JobSequence::getInstance()->addJob(job);
}

void GenTeethLineOp::undo(OperationRecord&) {}
