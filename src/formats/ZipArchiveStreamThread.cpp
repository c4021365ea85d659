/*
 * Feeds one worker thread from a queue guarded by a mutex: post() adds a task and wakes run_(),
 * which takes tasks from the front and runs them with the lock released. finish() and abandon()
 * both go through stop_() and differ in whether the queue is cleared first. Once a task fails,
 * post() refuses new ones and run_() discards the rest.
 */
#include "formats/ZipArchiveStreamThread.h"

#include <system_error>

ZipArchiveStreamThread::ZipArchiveStreamThread(qint64 maxQueuedBytes) : maxQueuedBytes_(maxQueuedBytes) {}

ZipArchiveStreamThread::~ZipArchiveStreamThread()
{
    abandon();
}

bool ZipArchiveStreamThread::start()
{
    try {
        thread_ = std::thread([this] { run_(); });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

bool ZipArchiveStreamThread::post(Task task, qint64 bytes)
{
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // The weight is tested before the new task is added, so one task may overshoot: with a
        // bound of 100 and 90 queued, a task of 50 still enters and makes 140.
        drained_.wait(lock, [this] { return queuedBytes_ < maxQueuedBytes_ || failed_; });
        if (failed_ || !thread_.joinable())
            return false;
        queue_.push_back({std::move(task), bytes});
        queuedBytes_ += bytes;
    }
    queued_.notify_one();
    return true;
}

bool ZipArchiveStreamThread::finish()
{
    stop_(false);
    return !failed();
}

void ZipArchiveStreamThread::abandon()
{
    stop_(true);
}

bool ZipArchiveStreamThread::failed() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return failed_;
}

void ZipArchiveStreamThread::stop_(bool dropQueued)
{
    if (!thread_.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        if (dropQueued) {
            queue_.clear();
            queuedBytes_ = 0;
        }
    }
    queued_.notify_one();
    drained_.notify_all();
    // Joined with the lock released, because run_() needs it to come to its end.
    thread_.join();
}

void ZipArchiveStreamThread::run_()
{
    std::unique_lock<std::mutex> lock(mutex_);
    while (true) {
        queued_.wait(lock, [this] { return !queue_.empty() || stopping_; });
        if (queue_.empty())
            return;
        Queued next = std::move(queue_.front());
        queue_.pop_front();
        // After a failure the rest only leaves the queue.
        const bool skip = failed_;
        lock.unlock();
        const bool done = skip || next.task();
        // What the task holds goes here, off the lock.
        next.task = nullptr;
        lock.lock();
        // The weight goes only after the task ran, so a running task still counts against the
        // bound.
        queuedBytes_ -= next.bytes;
        if (!done)
            failed_ = true;
        drained_.notify_all();
    }
}
