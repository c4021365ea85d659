/*
 * Runs the action once inside start and then again on each single-shot tick until count runs are
 * done. With count 3 and interval 1000 the action runs at 0, 1000 and 2000 ms, and timeout follows
 * at 3000 ms.
 */
#include "net/EventLoopTimeout.h"

#include <QTimer>

EventLoopTimeout::EventLoopTimeout(QObject* parent) : QObject(parent) {}

void EventLoopTimeout::setAction(Action value)
{
    if (!running)
        action = std::move(value);
}

void EventLoopTimeout::setInterval(quint64 ms)
{
    if (!running)
        interval = ms;
}

void EventLoopTimeout::setCount(quint64 n)
{
    if (!running)
        count = n;
}

bool EventLoopTimeout::start(const QString& name)
{
    if (running || !action)
        return false;
    runName = name;
    running = true;
    timedOut = false;
    ++runNumber;
    action();
    counter = 1;
    scheduleTick_();
    return true;
}

bool EventLoopTimeout::stop()
{
    running = false;
    timedOut = false;
    return true;
}

void EventLoopTimeout::scheduleTick_()
{
    // stop() does not cancel a pending timer. The captured number keeps that old tick from
    // advancing a run started since.
    const quint64 run = runNumber;
    QTimer::singleShot(int(interval), this, [this, run] {
        if (run == runNumber)
            singleTimeoutSlot();
    });
}

void EventLoopTimeout::singleTimeoutSlot()
{
    if (!running)
        return;
    if (counter >= count) {
        // Both flags are set before the signal, so a directly connected slot sees the result and
        // may call start() again.
        timedOut = true;
        running = false;
        emit timeout(QPrivateSignal());
        return;
    }
    ++counter;
    action();
    scheduleTick_();
}
