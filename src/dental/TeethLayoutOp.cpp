/*
 * Turns an operation into a queued job: gatherOperation stores the value as the record's text, and
 * redo passes that text with a checked spacing to a new TeethLayoutJob, whose progress goes to the
 * view.
 */
#include "dental/TeethLayoutOp.h"

#include <algorithm>
#include <cmath>

#include "core/ViewStatePort.h"
#include "dental/TeethLayoutJob.h"
#include "jobs/JobSequence.h"
#include "settings/GlobalParaPort.h"

TeethLayoutOp* TeethLayoutOp::getInstance()
{
    static TeethLayoutOp* instance = new TeethLayoutOp();
    return instance;
}

TeethLayoutOp::TeethLayoutOp() : ToolsBase(QStringLiteral("teethLayout")) {}

bool TeethLayoutOp::gatherOperation(OperationRecord& record, QString, QString value)
{
    record.text = value;
    return true;
}

void TeethLayoutOp::redo(OperationRecord& record)
{
    float spacing = GlobalParaPort::instance()->getLayoutSpacing();
    // The negated comparison also catches NaN; infinity passes it and needs the second test.
    if (!(spacing > 0.0f) || !std::isfinite(spacing))
        spacing = defaultSpacing;
    // A positive but tiny setting such as 0.1 becomes 0.5.
    spacing = std::max(spacing, leastSpacing);
    auto* job = new TeethLayoutJob(this, spacing, record.text);
    ViewStatePort* view = ViewStatePort::instance();
    connect(job, &Job::doneSig, job, [job](Job*) { job->teethLayoutJobDone_Slot(job); });
    connect(job, &Job::pogressSig, view, &ViewStatePort::setProgressValue);
    connect(job, &Job::infoSig, view, &ViewStatePort::setProgressText);
    JobSequence::getInstance()->addJob(job);
}

void TeethLayoutOp::undo(OperationRecord&) {}
