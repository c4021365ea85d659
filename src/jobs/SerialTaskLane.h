#pragma once

#include <QFuture>
#include <QMutex>

#include <deque>
#include <functional>

// Runs tasks one after another, in the order they were handed in, on a
// thread of the global pool, while the thread that hands them in goes on
// with other work. Tasks that share state (a reused triangulator whose
// tables carry over from one use to the next) see it in the same order as
// if they had run in line.
class SerialTaskLane
{
public:
    using Task = std::function<void()>;

    SerialTaskLane() = default;
    ~SerialTaskLane();
    SerialTaskLane(const SerialTaskLane&) = delete;
    SerialTaskLane& operator=(const SerialTaskLane&) = delete;

    void post(Task task);
    // Returns once every task posted so far has run.
    void finish();

private:
    void drain_();

    QMutex mutex_;
    std::deque<Task> queue_;
    bool draining_ = false;
    QFuture<void> drainer_;
};
