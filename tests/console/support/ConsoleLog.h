#pragma once

#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// Collects the program's log messages while it lives, in place of whatever
// message handler was installed, and puts that one back at the end.
class ConsoleLog
{
public:
    ConsoleLog()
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
    static void collect(QtMsgType, const QMessageLogContext&, const QString& message)
    {
        if (ConsoleLog* log = current()) {
            QMutexLocker lock(&log->mutex);
            log->messages << message;
        }
    }

    mutable QMutex mutex;
    QStringList messages;
    QtMessageHandler previous = nullptr;
};
