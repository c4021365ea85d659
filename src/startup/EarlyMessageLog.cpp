#include "startup/EarlyMessageLog.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>

#include <cstdio>
#include <cstdlib>

namespace {

struct HeldMessage
{
    QtMsgType type;
    QString text;
    QByteArray file;
    int line;
    QByteArray function;
    QByteArray category;
};

// Only start-up writes before the hand-over; a runaway is cut off.
constexpr int kMaxHeld = 1000;

QBasicMutex heldMutex;
QList<HeldMessage>& held()
{
    static QList<HeldMessage> messages;
    return messages;
}

} // namespace

void EarlyMessageLog::install()
{
    qInstallMessageHandler(&EarlyMessageLog::hold_);
}

void EarlyMessageLog::hold_(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtFatalMsg) {
        const QByteArray text = message.toLocal8Bit();
        std::fprintf(stderr, "%s\n", text.constData());
        std::abort();
    }
    QMutexLocker lock(&heldMutex);
    if (held().size() < kMaxHeld)
        held().append({type, message, QByteArray(context.file), context.line, QByteArray(context.function),
                       QByteArray(context.category)});
}

void EarlyMessageLog::handOver(QtMessageHandler handler)
{
    const QtMessageHandler previous = qInstallMessageHandler(handler);
    if (previous != &EarlyMessageLog::hold_) {
        qInstallMessageHandler(previous);
        return;
    }
    QList<HeldMessage> messages;
    {
        QMutexLocker lock(&heldMutex);
        messages.swap(held());
    }
    for (const HeldMessage& m : messages) {
        const QMessageLogContext context(m.file.isEmpty() ? nullptr : m.file.constData(), m.line,
                                         m.function.isEmpty() ? nullptr : m.function.constData(),
                                         m.category.isEmpty() ? nullptr : m.category.constData());
        // Through Qt, not straight to the handler: Qt prints a message the
        // handler raises itself (the settings store's first messages) instead
        // of calling the handler again while it holds its lock.
        qt_message_output(m.type, context, m.text);
    }
}
