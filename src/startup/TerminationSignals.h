#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP into a normal end of the event loop, so
// that a program stopped by the session or a service manager still saves its
// settings and removes its temporary folders. A second signal ends the
// program at once, as if nothing had been installed.
class TerminationSignals : public QObject
{
    Q_OBJECT
public:
    static void install();

private:
    TerminationSignals();
    static void onSignal_(int signal);
    void quitApplication_();

    QSocketNotifier* notifier = nullptr;
};
