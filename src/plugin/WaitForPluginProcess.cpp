#include "plugin/WaitForPluginProcess.h"

#include <QThread>

WaitForPluginProcess::WaitForPluginProcess(RunningFlag processRunning)
    : processRunning(std::move(processRunning))
{
    name = QStringLiteral("unknownJob");
    // Removed from the queue unrun, nothing else would release it.
    deleteWhenRemoved = true;
    connect(this, &Job::doneSig, this, [this](Job* job) { loadDoneSlot(job); });
}

void WaitForPluginProcess::exec()
{
    for (;;) {
        if (!processRunning || !processRunning->load())
            return;
        if (cancelRequested) {
            // The process belongs to the GUI thread: ask there.
            emit requestKillSig();
            return;
        }
        QThread::msleep(kPollMs);
    }
}

void WaitForPluginProcess::loadDoneSlot(void* dat)
{
    static_cast<WaitForPluginProcess*>(dat)->deleteLater();
}
