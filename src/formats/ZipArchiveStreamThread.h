#pragma once

#include <QtGlobal>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// A thread of its own that runs the tasks handed to it one after the other,
// in the order they came, so that one step of writing an archive runs beside
// the step before it. Each task weighs the bytes it holds; a caller waits
// while the queued ones weigh more than the bound. A task that fails stops
// the ones after it.
class ZipArchiveStreamThread
{
public:
    using Task = std::function<bool()>;

    explicit ZipArchiveStreamThread(qint64 maxQueuedBytes);
    // Drops what is still queued.
    ~ZipArchiveStreamThread();
    ZipArchiveStreamThread(const ZipArchiveStreamThread&) = delete;
    ZipArchiveStreamThread& operator=(const ZipArchiveStreamThread&) = delete;

    [[nodiscard]] bool start();
    // Queues the task; false (the task dropped) once one has failed.
    bool post(Task task, qint64 bytes);
    // Runs what is queued, waits for it and stops the thread; false when a
    // task failed.
    bool finish();
    // Drops what is queued, waits for the task that runs and stops.
    void abandon();
    bool failed() const;
    bool running() const { return thread_.joinable(); }

private:
    struct Queued
    {
        Task task;
        qint64 bytes = 0;
    };

    void run_();
    void stop_(bool dropQueued);

    const qint64 maxQueuedBytes_;
    mutable std::mutex mutex_;
    std::condition_variable queued_;
    std::condition_variable drained_;
    std::deque<Queued> queue_;
    qint64 queuedBytes_ = 0;
    bool stopping_ = false;
    bool failed_ = false;
    std::thread thread_;
};
