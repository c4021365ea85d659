#pragma once

#include <QtGlobal>

// Holds the messages written before the application object has its event
// loop. The program's log lives in the settings store, and creating the
// store that early would start its timers on a thread that cannot run them;
// so early messages wait here and go to the log once start-up hands over.
class EarlyMessageLog
{
public:
    static void install();
    // Installs the program's handler and passes it what was held, in order;
    // nothing changes when another handler has replaced ours meanwhile.
    static void handOver(QtMessageHandler handler);

private:
    static void hold_(QtMsgType type, const QMessageLogContext& context, const QString& message);
};
