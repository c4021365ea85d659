#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>

// The program's one message handler: every message, the toolkit's own
// included, is echoed to standard output and appended as one line to the log
// file that the settings store keeps open. main installs it before anything
// else and never removes it. Safe to call from any thread.
void messageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message);

namespace MessageLog {

// The log line of a message (without its line end); `now` stamps debug lines.
QString formatLine(QtMsgType type, const QMessageLogContext& context, const QString& message,
                   const QDateTime& now);

} // namespace MessageLog
