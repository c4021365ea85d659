#pragma once

#include <QMutex>
#include <QWaitCondition>

#include <map>
#include <utility>

// Hands places 0, 1, 2 ... to pool workers, each taking the next as soon as it
// is free, and gives their results to one consumer thread in place order.
// Workers stay at most `ahead` places in front of the consumer, so the
// results waiting for a slow place stay few. Workers wait for room ahead,
// the consumer for the next place: each is woken only by what it waits for.
template <typename Result>
class OrderedWorkQueue
{
public:
    OrderedWorkQueue(int ahead, int workers) : ahead_(ahead), running_(workers) {}
    OrderedWorkQueue(const OrderedWorkQueue&) = delete;
    OrderedWorkQueue& operator=(const OrderedWorkQueue&) = delete;

    // Worker: waits for room ahead, then asks `pick(place)` under the lock
    // whether there is work at the next place (and lets it take what it
    // needs of shared state). False once the queue is stopped or `pick`
    // refuses, which stops it for every worker.
    template <typename Pick>
    bool take(int& place, Pick pick)
    {
        QMutexLocker lock(&mutex_);
        while (!stop_ && taken_ - delivered_ >= ahead_)
            roomFreed_.wait(&mutex_);
        if (stop_ || !pick(taken_)) {
            stop_ = true;
            roomFreed_.wakeAll();
            return false;
        }
        place = taken_++;
        return true;
    }

    // Worker: the result of a place it took.
    void finish(int place, Result result)
    {
        QMutexLocker lock(&mutex_);
        finished_.emplace(place, std::move(result));
        if (place == delivered_)
            nextFinished_.wakeOne();
    }

    // Worker: it takes nothing more; the consumer then stops waiting for
    // places nobody will finish.
    void leave()
    {
        QMutexLocker lock(&mutex_);
        if (--running_ == 0)
            nextFinished_.wakeOne();
    }

    // Consumer: the result of `place`, waiting for it; false when every
    // worker has left without finishing it.
    bool next(int place, Result& out)
    {
        QMutexLocker lock(&mutex_);
        while (true) {
            const auto it = finished_.find(place);
            if (it != finished_.end()) {
                out = std::move(it->second);
                finished_.erase(it);
                ++delivered_;
                roomFreed_.wakeOne();
                return true;
            }
            if (running_ == 0)
                return false;
            nextFinished_.wait(&mutex_);
        }
    }

    // Any thread: no worker takes another place.
    void stop()
    {
        QMutexLocker lock(&mutex_);
        stop_ = true;
        roomFreed_.wakeAll();
    }

private:
    QMutex mutex_;
    QWaitCondition roomFreed_;
    QWaitCondition nextFinished_;
    const int ahead_;
    int taken_ = 0;
    int delivered_ = 0;
    int running_;
    bool stop_ = false;
    std::map<int, Result> finished_;
};
