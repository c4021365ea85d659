#include "jobs/SerialTaskLane.h"

#include <QMutexLocker>
#include <QtConcurrent/QtConcurrentRun>

SerialTaskLane::~SerialTaskLane()
{
    finish();
}

void SerialTaskLane::post(Task task)
{
    QMutexLocker lock(&mutex_);
    queue_.push_back(std::move(task));
    if (draining_)
        return;
    // The drainer that ran before has left the queue empty and will take
    // nothing more; waiting for it keeps one drainer at a time.
    drainer_.waitForFinished();
    draining_ = true;
    drainer_ = QtConcurrent::run([this] { drain_(); });
}

void SerialTaskLane::drain_()
{
    for (;;) {
        Task task;
        {
            QMutexLocker lock(&mutex_);
            if (queue_.empty()) {
                draining_ = false;
                return;
            }
            task = std::move(queue_.front());
            queue_.pop_front();
        }
        task();
    }
}

void SerialTaskLane::finish()
{
    QFuture<void> drainer;
    {
        QMutexLocker lock(&mutex_);
        drainer = drainer_;
    }
    drainer.waitForFinished();
}
