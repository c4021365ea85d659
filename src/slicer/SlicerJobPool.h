#pragma once

#include "slicer/SliceLayerStore.h"
#include "slicer/SlicerElement.h"

#include <memory>
#include <vector>

class SlicerJob;
class SliceScene;
struct LayerWalkInputs;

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
    // The pool of the process's main slicing job.
    static SlicerJobPool* getInstance();
    SlicerJobPool(const SlicerJobPool&) = delete;
    SlicerJobPool& operator=(const SlicerJobPool&) = delete;

    // Makes n workers set up from `main`, after releasing the previous ones.
    void init(int n, const SlicerJob& main);
    // One worker of this pool set up from `main`, owned by the caller. Given
    // `headers`, it reads those layer headers instead of copying main's.
    SlicerJob* makeWorker(int index, const SlicerJob& main, SliceLayerStore::SharedHeaders headers = nullptr);
    // Releases the workers.
    void clear();
    void clearInputs();

    // The element lists of a run, moved out and back as one piece, so a run
    // that fails can leave the previous run's inputs in place.
    struct Inputs
    {
        std::vector<SlicerElement> models, supports, rafts, secondMeshes, thirdMeshes;
        std::vector<LayerStats> layerStats;
        std::shared_ptr<SliceScene> scene;
    };
    Inputs takeInputs();
    void restoreInputs(Inputs&& inputs);

    // The image heights of a walk over the given rules (first entry 0).
    void buildHeightTable(const std::shared_ptr<const LayerWalkInputs>& inputs);
    // Index of the last per-layer record not above z, -1 below the first.
    int heightIndexAt(float z) const;
    float maxFirstValueAt(float z) const;
    float maxSecondValueAt(float z) const;
    // The largest area of the records around z, interpolated in height.
    float interpolatedValueAt(float z) const;

    std::vector<SlicerJob*> workers;

    std::vector<SlicerElement> models;
    std::vector<SlicerElement> supports;
    std::vector<SlicerElement> rafts;
    // Second and third model meshes (fill and inner parts).
    std::vector<SlicerElement> secondMeshes;
    std::vector<SlicerElement> thirdMeshes;
    std::vector<LayerStats> layerStats;
    // Owns the meshes a scene run's elements point at.
    std::shared_ptr<SliceScene> scene;
    std::vector<double> heights;
    // Composition also produces row runs.
    bool rowRuns = false;
};
