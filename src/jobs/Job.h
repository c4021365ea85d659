#pragma once

#include <QObject>
#include <QString>

#include <atomic>

#include "core/ProgressSink.h"

class QThread;

// Base of every piece of long work. A job runs on the job queue's worker
// thread; the thread that queued it learns of progress and completion only
// through the signals below, which reach it as queued calls.
class Job : public QObject, public ProgressSink
{
    Q_OBJECT
public:
    Job();
    ~Job() override;

    // Does the work on the worker thread. The base does nothing.
    virtual void exec();

    // Reports progress (0..1). Moves smaller than one hundredth are dropped so
    // the interface is not flooded; nothing is sent while reporting is off.
    // Pool workers of one job may report at the same time: each move is sent
    // once.
    void setProgress(float value) override;

    // Work run outside the queue has no job (null), which is never cancelled.
    static bool isCancelled(const Job* job) { return job && job->cancelRequested.load(); }

    QString name;
    // Raised by any thread (the user's cancel), polled by the work and its
    // pool workers.
    std::atomic<bool> cancelRequested{false};
    // Written by the worker, read from any thread.
    std::atomic<bool> running{false};
    std::atomic<bool> finished{false};
    // The worker thread while it sends the job's completion signals: a done
    // slot that frees the job on another thread may run before the sending
    // returns, so the destructor waits for it there.
    std::atomic<QThread*> signallingDone{nullptr};
    std::atomic<float> progress{-1.0f};
    QString extra;
    void* userData = nullptr;
    bool reportProgress = true;
    QString errorText;
    void* result = nullptr;
    // Set for jobs that are created per request and own themselves: the queue
    // deletes such a job when it removes it unrun, since it would get no
    // completion that could release it.
    bool deleteWhenRemoved = false;

public slots:
    // Asks the work to stop; the body polls cancelRequested.
    virtual void cancel();

signals:
    void pogressSig(float value);
    void infoSig(QString info);
    void doneSig(Job* job);
};

Q_DECLARE_METATYPE(Job*)
