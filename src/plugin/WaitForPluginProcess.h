#pragma once

#include "jobs/Job.h"

#include <atomic>
#include <memory>

// Keeps the job queue busy while a converter started by PluginSet runs, so
// the user can cancel the conversion like any other job. It only watches a
// flag the runner keeps; the process itself stays on the GUI thread and is
// killed there.
class WaitForPluginProcess : public Job
{
    Q_OBJECT
public:
    using RunningFlag = std::shared_ptr<std::atomic<bool>>;

    explicit WaitForPluginProcess(RunningFlag processRunning);

    void exec() override;

    static constexpr int kPollMs = 300;

signals:
    void requestKillSig();

public slots:
    void loadDoneSlot(void* dat);

private:
    RunningFlag processRunning;
};
