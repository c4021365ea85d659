#pragma once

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

    // Written by this worker only; read from other threads to cancel or count.
    std::atomic<Job*> currentJob{nullptr};
    JobSequence* sequence;

protected:
    void run() override;

private:
    void runJob_(Job* job);
};
