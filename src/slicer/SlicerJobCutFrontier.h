#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

class LayerCut;

// The layers of a slicing run under way, handed over one by one as their
// cuts are kept, so that a writer can render a layer while later ones are
// still being cut. A cut that stops (a failure, a collision, a cancel)
// wakes every wait with nothing.
class SlicerJobCutFrontier
{
public:
    // The run's layer list is known: the top height of every layer.
    void begin(std::vector<float> tops);
    // A layer's cut is kept.
    void layerCut(int index, std::shared_ptr<const LayerCut> cut);
    // The run will not give every layer: waits end now.
    void stop();
    // Every cut worker has left; a cut not stopped gave every layer.
    void end();
    // Forgets the run (after its end).
    void reset();

    // Any thread: waits until the layer is cut; null when the run stopped
    // or ended without it.
    std::shared_ptr<const LayerCut> waitFor(int index);

    int layerCount() const;
    // Of a layer of the run; 0 outside it.
    float layerTop(int index) const;

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<float> tops_;
    std::vector<std::shared_ptr<const LayerCut>> cuts_;
    bool stopped_ = false;
    bool ended_ = false;
    // Waits under way: a cut kept with nobody waiting wakes nobody.
    int waiting_ = 0;
};
