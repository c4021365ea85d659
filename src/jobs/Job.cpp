#include "jobs/Job.h"

#include <cmath>

namespace {
const int jobMetaTypeId = qRegisterMetaType<Job*>("Job*");
}

Job::Job() = default;

Job::~Job() = default;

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
    const double distance = std::fabs(progress - value);
    if (distance < 0.01)
        return;
    progress = value;
    emit pogressSig(value);
}
