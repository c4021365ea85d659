/*
 * Formats Qt messages and writes them to standard output and to the log that ConfigSet supplies.
 * messageHandler holds one lock across both writes, so lines from different threads do not mix,
 * and flushes each at once.
 */
#include "app/MessageLog.h"

#include "settings/ConfigSet.h"

#include <QMutex>
#include <QTextStream>

#include <cstdio>
#include <cstdlib>

namespace {

// Not recursive: a message raised inside the handler on the same thread is
// printed by Qt itself (to standard error) and never comes back here.
QBasicMutex logMutex;

QString contextLine(const char* kind, const QMessageLogContext& context, const QString& message)
{
    // One arg call fills the five places in a single pass, so a "%1" inside the message text stays
    // as it is.
    return QStringLiteral("%1: %2  %3  %4  %5")
        .arg(QLatin1String(kind), message, QString::fromUtf8(context.file), QString::number(context.line),
             QString::fromUtf8(context.function));
}

} // namespace

QString MessageLog::formatLine(QtMsgType type, const QMessageLogContext& context, const QString& message,
                               const QDateTime& now)
{
    // Debug lines carry the time; the other kinds carry file, line and function instead.
    switch (type) {
    case QtDebugMsg:
        return QStringLiteral("%1:  %2").arg(now.toString(QStringLiteral("yyyy/MM/dd-HH:mm:ss")), message);
    case QtWarningMsg:
        return contextLine("Warning", context, message);
    case QtCriticalMsg:
        return contextLine("Critical", context, message);
    case QtFatalMsg:
        return contextLine("Fatal", context, message);
    case QtInfoMsg:
        return contextLine("Info", context, message);
    }
    return QString();
}

void messageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    QMutexLocker lock(&logMutex);
    const QByteArray echo = message.toUtf8();
    std::fwrite(echo.constData(), 1, size_t(echo.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);

    QTextStream* log = ConfigSet::getInstance()->getDebugOut(QString());
    *log << MessageLog::formatLine(type, context, message, QDateTime::currentDateTime()) << "\n";
    log->flush();

    // Comes last so that the fatal message is already in the log when the process ends.
    if (type == QtFatalMsg)
        std::abort();
}
