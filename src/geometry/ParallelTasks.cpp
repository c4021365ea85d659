#include "geometry/ParallelTasks.h"

#include <QThreadPool>

#include <algorithm>

#include "core/ParallelPartsCrew.h"

void ParallelTasks::runErased_(size_t count, ErasedCall call, const void* task)
{
    // As many helpers as the global pool may run threads: the steps keep
    // to the thread count a caller sets there.
    ParallelPartsCrew::run(count, size_t(std::max(0, QThreadPool::globalInstance()->maxThreadCount())), call, task);
}
