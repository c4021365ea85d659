#pragma once

#include <QList>
#include <QMutex>
#include <QObject>
#include <QSemaphore>
#include <QString>
#include <QVector>

class Job;
class MyThread;

// The process-wide job queue: jobs run one after another, in queue order, on
// one worker thread. The queue holds plain pointers and owns no job.
class JobSequence : public QObject
{
    Q_OBJECT
public:
    static JobSequence* getInstance();

    void addJob(Job* job);
    void removeJobs(const QString& name, bool cancelRunning);
    // Takes every queued entry of the job out (not one that runs); for a job
    // its owner is about to delete.
    void removeQueuedJob(Job* job);
    int countJobs(const QString& name, bool includeRunning);
    bool isIdle() const;

    Q_INVOKABLE void cancelCurrentJob(const QString& jobName);
    Q_INVOKABLE void cancelCurrentJob();

signals:
    void jobFinishedSig(Job* job);
    void jobStartedSig(Job* job);

private:
    friend class MyThread;
    JobSequence();

    // Blocks until an entry was queued; null when it was removed meanwhile.
    // A cancel of an earlier run is cleared here, before any cancel can
    // reach the job's new run.
    Job* takeNextJob_(MyThread* worker);
    // The job's body has returned: from now on no cancel reaches it.
    void endCancellable_(MyThread* worker);
    void releaseWorker_(MyThread* worker);
    // With the lock held.
    void cancelRunning_(const QString& jobName) const;
    void releaseRemoved_(const QList<Job*>& removed);

    mutable QMutex mutex;
    QSemaphore semaphore{0};
    QList<Job*> queue;
    QVector<MyThread*> workers;
};
