/*
 * Keeps what a slicing run works from: the element lists, the per-layer records and the worker
 * jobs. init replaces the workers, takeInputs and restoreInputs move the inputs out and back, and
 * the value lookups go through heightIndexAt, which needs the records in ascending height. No
 * locks are taken here, so callers must not change the lists while others read them.
 */
#include "slicer/SlicerJobPool.h"

#include "slicer/MultiProfileWalk.h"
#include "slicer/SlicerJob.h"

#include <algorithm>

// Slots are added on demand, starting at 0: worker 3 on an empty list makes four. A negative
// worker index is ignored.
void LayerStats::raise(std::vector<float>& perWorker, int worker, float value)
{
    if (worker < 0)
        return;
    if (perWorker.size() <= size_t(worker))
        perWorker.resize(size_t(worker) + 1, 0.0f);
    perWorker[size_t(worker)] = std::max(perWorker[size_t(worker)], value);
}

SlicerJobPool* SlicerJobPool::getInstance()
{
    static SlicerJobPool* instance = new SlicerJobPool;
    return instance;
}

SlicerJobPool::~SlicerJobPool()
{
    clear();
}

void SlicerJobPool::init(int n, const SlicerJob& main)
{
    clear();
    for (int i = 0; i < n; ++i)
        workers.push_back(makeWorker(i, main));
    rowRuns = false;
}

// The worker is not added to workers here; init does that, and clear deletes only what is in that
// list.
SlicerJob* SlicerJobPool::makeWorker(int index, const SlicerJob& main, SliceLayerStore::SharedHeaders headers)
{
    auto* worker = new SlicerJob(this, index, const_cast<SlicerJob*>(&main));
    if (headers)
        main.syncWorkerFromMain(*worker, std::move(headers));
    else
        main.syncWorkerFromMain(*worker);
    return worker;
}

void SlicerJobPool::clear()
{
    for (SlicerJob* w : workers)
        delete w;
    workers.clear();
    rowRuns = false;
}

// The elements hold plain pointers to meshes the scene owns, so the lists are emptied before the
// scene is let go. The height table is left as it is.
void SlicerJobPool::clearInputs()
{
    models.clear();
    supports.clear();
    rafts.clear();
    secondMeshes.clear();
    thirdMeshes.clear();
    layerStats.clear();
    scene.reset();
}

SlicerJobPool::Inputs SlicerJobPool::takeInputs()
{
    Inputs in;
    in.models.swap(models);
    in.supports.swap(supports);
    in.rafts.swap(rafts);
    in.secondMeshes.swap(secondMeshes);
    in.thirdMeshes.swap(thirdMeshes);
    in.layerStats.swap(layerStats);
    in.scene.swap(scene);
    return in;
}

// Swaps rather than copies, so the lists of the failed run end up in the argument and are released
// with it.
void SlicerJobPool::restoreInputs(Inputs&& in)
{
    models.swap(in.models);
    supports.swap(in.supports);
    rafts.swap(in.rafts);
    secondMeshes.swap(in.secondMeshes);
    thirdMeshes.swap(in.thirdMeshes);
    layerStats.swap(in.layerStats);
    scene.swap(in.scene);
}

void SlicerJobPool::buildHeightTable(const std::shared_ptr<const LayerWalkInputs>& inputs)
{
    heights.assign(1, 0.0);
    LayerParaContext context;
    context.inputs = inputs;
    MultiProfileWalk::init(context);
    while (MultiProfileWalk::next(context, -1))
        heights.push_back(context.para.layerTopHeight);
}

int SlicerJobPool::heightIndexAt(float z) const
{
    if (layerStats.empty() || z < layerStats.front().height)
        return -1;
    const int last = int(layerStats.size()) - 1;
    if (z >= layerStats.back().height)
        return last;
    // Ends with high on the last record not above z. For heights 0.05, 0.10, 0.15 and z = 0.12,
    // mid 1 moves low to 2, mid 2 moves high to 1, and 1 is returned.
    int low = 0, high = last;
    while (low <= high) {
        const int mid = (low + high) / 2;
        if (layerStats[size_t(mid)].height > z)
            high = mid - 1;
        else
            low = mid + 1;
    }
    return high;
}

namespace {

float largestOf(const std::vector<float>& values)
{
    float best = 0.0f;
    for (float v : values)
        best = std::max(best, v);
    return best;
}

} // namespace

float SlicerJobPool::maxFirstValueAt(float z) const
{
    const int i = heightIndexAt(z);
    return i < 0 ? 0.0f : largestOf(layerStats[size_t(i)].largestArea);
}

float SlicerJobPool::maxSecondValueAt(float z) const
{
    const int i = heightIndexAt(z);
    return i < 0 ? 0.0f : largestOf(layerStats[size_t(i)].largestThickness);
}

float SlicerJobPool::interpolatedValueAt(float z) const
{
    const int i = heightIndexAt(z);
    if (i < 0)
        return layerStats.empty() ? 0.0f : largestOf(layerStats.front().largestArea);
    if (size_t(i) + 1 == layerStats.size())
        return largestOf(layerStats.back().largestArea);
    const double b = layerStats[size_t(i)].height, c = layerStats[size_t(i) + 1].height;
    const double v0 = largestOf(layerStats[size_t(i)].largestArea);
    const double v1 = largestOf(layerStats[size_t(i) + 1].largestArea);
    // The record at i is not above z and the next one is, so c - b cannot be zero. Areas 10 at
    // height 1 and 20 at height 2 give 12.5 at 1.25.
    return float(v0 * (c - z) / (c - b) + v1 * (z - b) / (c - b));
}
