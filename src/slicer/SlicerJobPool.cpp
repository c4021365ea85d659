#include "slicer/SlicerJobPool.h"

#include "slicer/SlicerJob.h"

#include <algorithm>

void LayerStats::raise(std::vector<float>& perWorker, int worker, float value)
{
    if (worker < 0)
        return;
    if (perWorker.size() <= size_t(worker))
        perWorker.resize(size_t(worker) + 1, 0.0f);
    perWorker[size_t(worker)] = std::max(perWorker[size_t(worker)], value);
}

SlicerJobPool::~SlicerJobPool()
{
    clear();
}

void SlicerJobPool::init(int n, const SlicerJob& main)
{
    clear();
    for (int i = 0; i < n; ++i) {
        auto* worker = new SlicerJob(this, i, const_cast<SlicerJob*>(&main));
        main.syncWorkerFromMain(*worker);
        workers.push_back(worker);
    }
    futures.assign(size_t(n), QFuture<bool>());
    rowRuns = false;
}

void SlicerJobPool::clear()
{
    for (QFuture<bool>& f : futures)
        f.waitForFinished();
    futures.clear();
    for (SlicerJob* w : workers)
        delete w;
    workers.clear();
    rowRuns = false;
}

void SlicerJobPool::clearInputs()
{
    models.clear();
    supports.clear();
    rafts.clear();
    layerStats.clear();
}
