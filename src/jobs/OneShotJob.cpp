/*
 * Carries a one-shot job from its queueing to its own deletion. start wires the signals before the
 * job enters the queue, so no completion can be missed, and doneSlot_ then applies the outcome,
 * reports it and schedules the deletion, in that order.
 */
#include "jobs/OneShotJob.h"

#include "jobs/JobSequence.h"
#include "core/ViewStatePort.h"

#include <QCoreApplication>
#include <QThread>

namespace {
const int kOutcomeShownMs = 5000;
}

OneShotJob::OneShotJob()
{
    deleteWhenRemoved = true;
}

void OneShotJob::start()
{
    QCoreApplication* app = QCoreApplication::instance();
    // Qt lets an object be moved only from the thread it currently lives in, so start has to be
    // called on that thread.
    if (app && thread() != app->thread())
        moveToThread(app->thread());
    connect(this, &Job::doneSig, this, &OneShotJob::doneSlot_);
    ViewStatePort* view = ViewStatePort::instance();
    connect(this, &Job::pogressSig, view, &ViewStatePort::setProgressValue);
    connect(this, &Job::infoSig, view, &ViewStatePort::setProgressText);
    JobSequence::getInstance()->addJob(this);
}

void OneShotJob::applyOutcome() {}

void OneShotJob::doneSlot_(Job* job)
{
    if (job != this)
        return;
    applyOutcome();
    reportOutcome_();
    deleteLater();
}

void OneShotJob::reportOutcome_()
{
    if (!errorText.isEmpty()) {
        setProgress(1.0f);
        if (reportProgress)
            emit infoSig(errorText);
    } else if (reportProgress) {
        // Straight to the line, past the hundredth filter: the line is reset.
        emit pogressSig(0.0f);
        emit infoSig(outcomeText);
        if (!outcomeText.isEmpty())
            emit infoSig(QStringLiteral("@@:delay:%1").arg(kOutcomeShownMs));
    }
}
