#include "jobs/MyThread.h"

#include "jobs/Job.h"
#include "jobs/JobSequence.h"

MyThread::MyThread(JobSequence* owner)
    : sequence(owner)
{
}

void MyThread::run()
{
    // The worker lives as long as the process; the queue never stops it.
    for (;;) {
        Job* job = sequence->takeNextJob_(this);
        if (job)
            runJob_(job);
        sequence->releaseWorker_(this);
    }
}

void MyThread::runJob_(Job* job)
{
    job->errorText.clear();
    job->running = true;
    job->result = nullptr;
    emit sequence->jobStartedSig(job);
    job->exec();
    sequence->endCancellable_(this);
    job->running = false;
    job->finished = true;
    emit job->doneSig(job);
    emit sequence->jobFinishedSig(job);
}
