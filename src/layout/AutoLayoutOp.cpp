#include "layout/AutoLayoutOp.h"

#include "core/ViewStatePort.h"
#include "jobs/JobSequence.h"
#include "layout/AutoLayoutJob.h"
#include "layout/LayoutLog.h"

AutoLayoutOp* AutoLayoutOp::getInstance()
{
    static AutoLayoutOp* instance = new AutoLayoutOp();
    return instance;
}

AutoLayoutOp::AutoLayoutOp() : ToolsBase(QStringLiteral("autoLayout_pro")) {}

bool AutoLayoutOp::gatherOperation(OperationRecord& record, QString type, QString value)
{
    if (type != QLatin1String("params"))
        return false;
    const QStringList parts = value.split(QLatin1Char(','));
    if (parts.size() < 2) {
        qCWarning(layoutLog) << "autoLayout_pro: the value needs the box mode and the alignment:" << value;
        return false;
    }
    record.type = operationType;
    params = parts;
    return true;
}

void AutoLayoutOp::redo(OperationRecord&)
{
    // The job takes its own copy of the parameters and settings now, so
    // that a later request cannot change a run that waits in the queue.
    auto* job = new AutoLayoutJob(params);
    ViewStatePort* view = ViewStatePort::instance();
    connect(job, &Job::doneSig, job, &AutoLayoutJob::autoLayoutJobDone_Slot);
    connect(job, &Job::pogressSig, view, &ViewStatePort::setProgressValue);
    connect(job, &Job::infoSig, view, &ViewStatePort::setProgressText);
    JobSequence::getInstance()->addJob(job);
}

void AutoLayoutOp::undo(OperationRecord&) {}
