#include "jobs/Job.h"

#include <QThread>

#include <cmath>

namespace {
const int jobMetaTypeId = qRegisterMetaType<Job*>("Job*");
}

Job::Job() = default;

Job::~Job()
{
    // Only the few instructions of the signal emission are waited for; a
    // slot on the worker itself that frees the job does not wait for itself.
    for (QThread* worker = signallingDone.load(std::memory_order_acquire);
         worker && worker != QThread::currentThread(); worker = signallingDone.load(std::memory_order_acquire))
        QThread::yieldCurrentThread();
}

void Job::exec() {}

void Job::cancel()
{
    cancelRequested = true;
}

void Job::setProgress(float value)
{
    if (!reportProgress)
        return;
    // The float difference is compared as a double, so a step of exactly one
    // hundredth in float falls just short and is not sent.
    float last = progress.load();
    do {
        const double distance = std::fabs(last - value);
        if (distance < 0.01)
            return;
    } while (!progress.compare_exchange_weak(last, value));
    emit pogressSig(value);
}
