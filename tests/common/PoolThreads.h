#pragma once

#include <QThreadPool>

// The global pool's thread count for one block, given back after it.
class PoolThreads
{
public:
    explicit PoolThreads(int count) : saved_(QThreadPool::globalInstance()->maxThreadCount())
    {
        QThreadPool::globalInstance()->setMaxThreadCount(count);
    }
    ~PoolThreads() { QThreadPool::globalInstance()->setMaxThreadCount(saved_); }
    PoolThreads(const PoolThreads&) = delete;
    PoolThreads& operator=(const PoolThreads&) = delete;

private:
    int saved_;
};
