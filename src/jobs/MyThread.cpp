#include "jobs/MyThread.h"

#include "jobs/Job.h"
#include "jobs/JobSequence.h"

#include <new>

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
    // A job that runs out of memory fails alone and says so: the program,
    // and the user's work in it, go on.
    try {
        job->exec();
    } catch (const std::bad_alloc&) {
        job->errorText = MyThread::tr("There is not enough memory to finish this work.");
        emit job->infoSig(job->errorText);
    }
    sequence->endCancellable_(this);
    job->running = false;
    job->finished = true;
    job->signallingDone.store(this, std::memory_order_release);
    emit job->doneSig(job);
    emit sequence->jobFinishedSig(job);
    // The last touch of the job: from here its done slot may free it.
    job->signallingDone.store(nullptr, std::memory_order_release);
}
