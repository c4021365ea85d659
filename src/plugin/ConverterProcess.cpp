#include "plugin/ConverterProcess.h"

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

ConverterProcess::ConverterProcess(QObject* parent) : QProcess(parent), parentPid(::getpid())
{
    // Nothing reads a converter's error output; kept, it would pile up in
    // this program's memory for as long as the converter writes.
    setStandardErrorFile(QProcess::nullDevice());
    // The group bears the converter's number; it is kept past the
    // converter's end for the children that outlive it.
    connect(this, &QProcess::started, this, [this] { group = pid_t(processId()); });
}

void ConverterProcess::setupChildProcess()
{
    // Only calls that are safe between fork and exec.
    ::setpgid(0, 0);
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The program may have ended before the line above took effect.
    if (::getppid() != parentPid)
        ::_exit(127);
}

void ConverterProcess::signalGroup_(int signal) const
{
    if (group > 0)
        ::kill(-group, signal);
}

void ConverterProcess::stopGroup(int graceMs)
{
    // A stop may come before the start was reported.
    if (processId() > 0)
        group = pid_t(processId());
    if (state() != QProcess::NotRunning) {
        // Asked first, a converter removes its partial output itself.
        signalGroup_(SIGTERM);
        if (!waitForFinished(graceMs)) {
            signalGroup_(SIGKILL);
            waitForFinished(3000);
        }
    }
    signalGroup_(SIGKILL);
    group = 0;
}
