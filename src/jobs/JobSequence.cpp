/*
 * Feeds queued jobs to one endless worker thread and lets other threads count, remove or cancel
 * them. addJob releases the semaphore once per entry, and takeNextJob_ consumes one count per
 * call; removals leave their counts behind, so the worker may wake to an empty queue and get null.
 * The mutex guards the queue together with the worker's name and cancellable job.
 */
#include "jobs/JobSequence.h"

#include "jobs/Job.h"
#include "jobs/MyThread.h"

#include <QMutexLocker>

JobSequence* JobSequence::getInstance()
{
    static JobSequence* instance = new JobSequence();
    return instance;
}

JobSequence::JobSequence()
{
    auto* worker = new MyThread(this);
    workers.append(worker);
    // The worker may enter takeNextJob_ before this constructor returns; the mutex, semaphore and
    // queue are already built, and it sleeps until the first addJob.
    worker->start(QThread::InheritPriority);
}

void JobSequence::addJob(Job* job)
{
    QMutexLocker lock(&mutex);
    queue.append(job);
    semaphore.release();
}

void JobSequence::removeJobs(const QString& name, bool cancelRunning)
{
    QList<Job*> removed;
    {
        QMutexLocker lock(&mutex);
        // Walked backwards so that taking an entry does not shift those still to be looked at;
        // prepending restores queue order.
        for (int i = queue.size() - 1; i >= 0; --i) {
            if (queue.at(i)->name == name)
                removed.prepend(queue.takeAt(i));
        }
        if (cancelRunning)
            cancelRunning_(name);
        releaseRemoved_(removed);
    }
}

void JobSequence::removeQueuedJob(Job* job)
{
    QMutexLocker lock(&mutex);
    queue.removeAll(job);
}

// A self-owning job taken out before it ran would never see its completion,
// which is what releases it; release it here unless it is still queued or
// running under another entry.
void JobSequence::releaseRemoved_(const QList<Job*>& removed)
{
    QList<Job*> released;
    for (Job* job : removed) {
        if (!job->deleteWhenRemoved || released.contains(job) || queue.contains(job))
            continue;
        bool isRunning = false;
        for (MyThread* worker : workers)
            isRunning = isRunning || worker->currentJob.load() == job;
        if (isRunning)
            continue;
        released.append(job);
        // Deferred to the event loop of the job's own thread, so no destructor runs here under the
        // queue's lock.
        job->deleteLater();
    }
}

int JobSequence::countJobs(const QString& name, bool includeRunning)
{
    QMutexLocker lock(&mutex);
    int count = 0;
    for (Job* job : qAsConst(queue))
        count += job->name == name ? 1 : 0;
    if (includeRunning) {
        for (MyThread* worker : qAsConst(workers))
            count += worker->currentJob.load() && worker->currentName == name ? 1 : 0;
    }
    return count;
}

bool JobSequence::isIdle() const
{
    QMutexLocker lock(&mutex);
    if (!queue.isEmpty())
        return false;
    for (MyThread* worker : workers) {
        // currentJob is cleared only after the completion signals were sent, so the queue is not
        // idle while a job is still announcing its end.
        if (worker->currentJob.load())
            return false;
    }
    return true;
}

void JobSequence::cancelCurrentJob(const QString& jobName)
{
    QMutexLocker lock(&mutex);
    cancelRunning_(jobName);
}

void JobSequence::cancelCurrentJob()
{
    QMutexLocker lock(&mutex);
    cancelRunning_(QString());
}

void JobSequence::cancelRunning_(const QString& jobName) const
{
    for (MyThread* worker : workers) {
        // Reads cancellableJob, not currentJob, which may still point to a job that its done slot
        // has already deleted.
        Job* running = worker->cancellableJob;
        if (running && (jobName.isEmpty() || worker->currentName == jobName))
            running->cancel();
    }
}

Job* JobSequence::takeNextJob_(MyThread* worker)
{
    // Acquired before the mutex: sleeping here with the mutex held would block addJob, and the
    // count that ends the sleep would never come.
    semaphore.acquire();
    QMutexLocker lock(&mutex);
    // Taken and marked running in one step, so the job is never invisible to
    // isIdle and countJobs between the two.
    Job* job = queue.isEmpty() ? nullptr : queue.takeFirst();
    if (job) {
        job->cancelRequested = false;
        worker->cancellableJob = job;
        worker->currentName = job->name;
    }
    worker->currentJob = job;
    return job;
}

void JobSequence::endCancellable_(MyThread* worker)
{
    QMutexLocker lock(&mutex);
    worker->cancellableJob = nullptr;
}

void JobSequence::releaseWorker_(MyThread* worker)
{
    QMutexLocker lock(&mutex);
    worker->currentJob = nullptr;
    worker->currentName.clear();
}
