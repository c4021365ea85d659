#pragma once

#include "jobs/Job.h"

// A job made for one request. It queues itself, applies its outcome on the
// GUI thread when the worker is done with it, resets or fills the progress
// line, and then deletes itself.
class OneShotJob : public Job
{
    Q_OBJECT
public:
    OneShotJob();

    // Queues the job. Whatever thread creates it, its completion runs on the
    // GUI thread: the job is handed to that thread first, so the worker's
    // done signal reaches it as a queued call.
    void start();

protected:
    // Applies the job's result on the GUI thread. The base does nothing.
    virtual void applyOutcome();

    // What a successful run says on the progress line for a few seconds,
    // where an empty line would leave the user guessing whether it did
    // anything.
    QString outcomeText;

private slots:
    void doneSlot_(Job* job);

private:
    void reportOutcome_();
};
