#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include "common/PatientWaits.h"

// Helpers of the printer-link tests: loopback ports chosen free at run time
// and the real peers (mosquitto and its clients, curl) as child processes,
// every wait bounded.
namespace NetTestSupport {

// A TCP port on 127.0.0.1 that nothing listens on right now.
int freeTcpPort();
// A UDP port on 127.0.0.1 that nothing is bound to right now.
int freeUdpPort();

// Runs program to its end (at most timeoutMs); its standard output, or a
// null array when it did not end in time.
struct RunResult
{
    bool finished = false;
    int exitCode = -1;
    QByteArray output;
    QByteArray errors;
};
RunResult run(const QString& program, const QStringList& arguments, int timeoutMs = kPatientWaitMs);

// A child that runs until it ends or the holder drops it (then killed).
std::unique_ptr<QProcess> startChild(const QString& program, const QStringList& arguments);

// The rows of a data-driven test of file names as users give them: a
// column "name" with blanks and other letters, and a name as long as a
// file name may be (255 bytes), each ending in ".vxr".
void addNamesUsersGive();

// Lets the event loop run until done() is true or timeoutMs passed.
bool waitUntil(const std::function<bool()>& done, int timeoutMs = kPatientWaitMs);

// Lets count intervals of intervalMs pass on the event loop. Timers fire in
// the order they are due, however late the machine delivers them, so a
// tick of that interval that the code under test had pending has come by
// then: a check that nothing more happens waits on this, not on a clock.
bool waitIntervals(int count, int intervalMs);

} // namespace NetTestSupport
