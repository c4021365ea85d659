#pragma once

#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// Collects the program's log messages while it lives, in place of whatever
// message handler was installed (or before it, when forwarding), and puts
// that one back at the end.
class ConsoleLog
{
public:
    explicit ConsoleLog(bool forwarding = false) : forward(forwarding)
    {
        current() = this;
        previous = qInstallMessageHandler(&ConsoleLog::collect);
    }
    ~ConsoleLog()
    {
        qInstallMessageHandler(previous);
        current() = nullptr;
    }

    QStringList lines() const
    {
        QMutexLocker lock(&mutex);
        return messages;
    }
    bool contains(const QString& text) const
    {
        for (const QString& line : lines())
            if (line.contains(text))
                return true;
        return false;
    }
    void clear()
    {
        QMutexLocker lock(&mutex);
        messages.clear();
    }

private:
    static ConsoleLog*& current()
    {
        static ConsoleLog* log = nullptr;
        return log;
    }
    static void collect(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        ConsoleLog* log = current();
        if (!log)
            return;
        {
            QMutexLocker lock(&log->mutex);
            log->messages << message;
        }
        if (log->forward && log->previous)
            log->previous(type, context, message);
    }

    mutable QMutex mutex;
    QStringList messages;
    bool forward = false;
    QtMessageHandler previous = nullptr;
};
