#pragma once

#include <QProcess>

#include <sys/types.h>

// The process a converter plug-in runs in: a process group of its own, so
// that a stop reaches whatever the converter started too, and ended by the
// system when this program ends, however it ends, so no converter keeps
// writing after a crash.
class ConverterProcess : public QProcess
{
    Q_OBJECT
public:
    explicit ConverterProcess(QObject* parent = nullptr);

    // Asks the whole group to stop, kills it when it has not ended within
    // graceMs, and kills what the converter left running after it ended.
    void stopGroup(int graceMs);

protected:
    // In the child, before the converter's program is run.
    void setupChildProcess() override;

private:
    void signalGroup_(int signal) const;

    pid_t parentPid;
    pid_t group = 0;
};
