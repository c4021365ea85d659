#include "startup/TerminationSignals.h"

#include "startup/StartupLog.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// The handler may only write to a descriptor; the event loop reads it.
int signalPipe[2] = {-1, -1};
const int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
} // namespace

void TerminationSignals::install()
{
    static TerminationSignals* installed = nullptr;
    if (!installed && QCoreApplication::instance())
        installed = new TerminationSignals;
}

TerminationSignals::TerminationSignals() : QObject(QCoreApplication::instance())
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) {
        qCWarning(startupLog) << "TerminationSignals: no socket pair; signals keep their default action";
        return;
    }
    ::fcntl(signalPipe[1], F_SETFL, O_NONBLOCK);
    notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &TerminationSignals::quitApplication_);
    struct sigaction action = {};
    action.sa_handler = &TerminationSignals::onSignal_;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (int signal : kSignals)
        ::sigaction(signal, &action, nullptr);
}

void TerminationSignals::onSignal_(int signal)
{
    const char byte = char(signal);
    const ssize_t written = ::write(signalPipe[1], &byte, 1);
    (void)written;
}

void TerminationSignals::quitApplication_()
{
    char byte = 0;
    if (::read(signalPipe[0], &byte, 1) == 1)
        qCInfo(startupLog) << "Signal" << int(byte) << "received: the program ends";
    // Each handler was reset by its first signal; the others go too, so
    // that any further signal ends the program at once.
    for (int signal : kSignals)
        ::signal(signal, SIG_DFL);
    QCoreApplication::quit();
}
