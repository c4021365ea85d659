#include "slicer/SlicerJobPool.h"

#include <algorithm>

void LayerStats::raise(std::vector<float>& perWorker, int worker, float value)
{
    if (worker < 0)
        return;
    if (perWorker.size() <= size_t(worker))
        perWorker.resize(size_t(worker) + 1, 0.0f);
    perWorker[size_t(worker)] = std::max(perWorker[size_t(worker)], value);
}

void SlicerJobPool::clear()
{
    models.clear();
    supports.clear();
    rafts.clear();
    layerStats.clear();
}
