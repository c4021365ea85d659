#pragma once

#include <QEnableSharedFromThis>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>

// Repeats one action at a fixed interval a fixed number of times, on the
// owner thread's event loop, and emits timeout one interval after the last
// run unless stop() came first. One run at a time; a run has a name, so
// the owner knows which wait timed out.
class EventLoopTimeout : public QObject, public QEnableSharedFromThis<EventLoopTimeout>
{
    Q_OBJECT
public:
    using Action = std::function<void()>;

    explicit EventLoopTimeout(QObject* parent = nullptr);

    // Ignored while a run is under way.
    void setAction(Action action);
    void setInterval(quint64 ms);
    void setCount(quint64 n);

    QString name() const { return runName; }
    bool isTimedOut() const { return timedOut; }
    bool isRunning() const { return running; }

    // False (and nothing done) while a run is under way or without action.
    bool start(const QString& name);
    bool stop();

public slots:
    void singleTimeoutSlot();

signals:
    void timeout(QPrivateSignal);

private:
    void scheduleTick_();

    QString runName;
    std::atomic<bool> timedOut{false};
    std::atomic<bool> running{false};
    quint64 counter = 0;
    quint64 count = 1;
    quint64 interval = 1000;
    // Ticks of an ended run are told apart from the current run's.
    quint64 runNumber = 0;
    Action action;
};
