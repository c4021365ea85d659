/*
 * Helpers for tests that need child processes, free ports and timed waits. The waits keep the Qt
 * event loop turning, so sockets, timers and processes in the test's own thread go on working
 * meanwhile.
 */
#include "common/PatientWaits.h"
#include "net/support/NetTestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <QUdpSocket>

namespace NetTestSupport {

void addNamesUsersGive()
{
    QTest::addColumn<QString>("name");
    const QString words = QStringLiteral("W\u00fc son \u6a21\u578b ");
    QTest::newRow("blanks and other letters") << words + QStringLiteral("part.vxr");
    QString longest;
    // The limit counts UTF-8 bytes, not characters: words takes 15, so 16 copies and the ending
    // make 244, and one more copy would pass 255.
    while ((longest + words + QStringLiteral(".vxr")).toUtf8().size() <= 255)
        longest += words;
    QTest::newRow("as long as a name may be") << longest + QStringLiteral(".vxr");
}

int freeTcpPort()
{
    QTcpServer probe;
    // Port 0 lets the system choose; the probe closes on return, leaving the port for the caller
    // to bind.
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return -1;
    return probe.serverPort();
}

int freeUdpPort()
{
    QUdpSocket probe;
    if (!probe.bind(QHostAddress(QHostAddress::LocalHost), 0))
        return -1;
    return probe.localPort();
}

RunResult run(const QString& program, const QStringList& arguments, int timeoutMs)
{
    RunResult result;
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(timeoutMs))
        return result;
    result.finished = waitUntil([&] { return process.state() == QProcess::NotRunning; }, timeoutMs);
    if (!result.finished) {
        process.kill();
        // Waits for the killed child to end before its exit code and output are read.
        process.waitForFinished(kPatientWaitMs);
    }
    result.exitCode = process.exitCode();
    result.output = process.readAllStandardOutput();
    result.errors = process.readAllStandardError();
    return result;
}

std::unique_ptr<QProcess> startChild(const QString& program, const QStringList& arguments)
{
    std::unique_ptr<QProcess> process(new QProcess);
    process->start(program, arguments);
    process->waitForStarted(kPatientWaitMs);
    return process;
}

bool waitUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        // The condition is tested before the clock, so one already true succeeds even with a
        // timeout of 0.
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QTest::qWait(5);
    }
    return true;
}

bool waitIntervals(int count, int intervalMs)
{
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    int ticks = 0;
    // Counts timeouts delivered rather than time passed.
    QObject::connect(&probe, &QTimer::timeout, [&] { ++ticks; });
    probe.start(intervalMs);
    return QTest::qWaitFor([&] { return ticks >= count; }, kPatientWaitMs);
}

} // namespace NetTestSupport
