#pragma once

#include <QString>
#include <QThread>
#include <atomic>

class Job;
class JobSequence;

// The job queue's single worker: takes one job at a time and runs it.
class MyThread : public QThread
{
    Q_OBJECT
public:
    explicit MyThread(JobSequence* owner);

    // The job this worker holds, from its taking until the worker is free
    // again; written under the queue's lock, read from other threads to count.
    std::atomic<Job*> currentJob{nullptr};
    JobSequence* sequence;

    // Under the queue's lock: the job while its body runs, the only time a
    // cancel may reach it (its completion may delete it), and the name it
    // was taken under, counted until the worker is free.
    Job* cancellableJob = nullptr;
    QString currentName;

protected:
    void run() override;

private:
    void runJob_(Job* job);
};
