/*
 * A run first signals its start, then waits if gated, and notes the cancel flag after the gate, so
 * a cancel sent meanwhile is seen.
 */
#include "jobs/support/GateJob.h"

GateJob::GateJob(const QString& jobName, bool isGated)
    : gated(isGated)
{
    name = jobName;
}

void GateJob::exec()
{
    started.release();
    if (gated)
        gate.acquire();
    sawCancel = cancelRequested.load();
    ++runs;
}
