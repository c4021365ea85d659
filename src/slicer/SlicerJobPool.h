#pragma once

#include "slicer/SlicerElement.h"

#include <QFuture>

#include <vector>

class SlicerJob;

// Per-layer figures gathered by the statistics pass: one slot per worker,
// so workers never write the same value.
struct LayerStats
{
    float height = 0.0f;
    std::vector<float> largestArea;
    std::vector<float> largestThickness;

    void raise(std::vector<float>& perWorker, int worker, float value);
};

// The inputs of one slicing run, shared read-only by the main job and its
// workers: the element lists by kind and the per-layer statistics.
class SlicerJobPool
{
public:
    SlicerJobPool() = default;
    ~SlicerJobPool();
    SlicerJobPool(const SlicerJobPool&) = delete;
    SlicerJobPool& operator=(const SlicerJobPool&) = delete;

    // Makes n workers set up from `main`, after releasing the previous ones.
    void init(int n, const SlicerJob& main);
    // Releases the workers.
    void clear();
    void clearInputs();

    std::vector<SlicerJob*> workers;
    std::vector<QFuture<bool>> futures;

    std::vector<SlicerElement> models;
    std::vector<SlicerElement> supports;
    std::vector<SlicerElement> rafts;
    std::vector<LayerStats> layerStats;
    // Composition also produces row runs.
    bool rowRuns = false;
};
