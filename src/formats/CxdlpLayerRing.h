#pragma once

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

class LayerRunImage;
class SliceLayerSource;
template <typename Result>
class OrderedWorkQueue;

// Renders the layers of a save on a few workers at once, each worker
// rendering and encoding the next layer as soon as it is free, and hands the
// results to the job thread in layer order. Used by the cxdlp and goo
// writers, whose layers are independent of each other.
class CxdlpLayerRing
{
public:
    using Bytes = std::vector<uint8_t>;
    // On a pool thread: turns one rendered layer into the bytes to store.
    using Encode = std::function<void(int layer, const uint16_t* image, Bytes& out)>;
    // The same for a layer rendered as runs.
    using EncodeRuns = std::function<void(int layer, const LayerRunImage& runs, Bytes& out)>;
    // On the job thread, in layer order; false stops the save.
    using Store = std::function<bool(int layer, const Bytes& encoded)>;
    using Progress = std::function<void(float)>;

    enum class Outcome { Done, Cancelled, LayerMissing, StoreFailed };

    CxdlpLayerRing(SliceLayerSource& source, int width, int height, const std::atomic<bool>* cancelFlag,
                   Progress progress);

    // Layers are coded from their runs where the source renders runs:
    // rendering and coding them costs a fraction of the pixels' way, and
    // the workers need no picture buffers, so every thread of the pool
    // takes part.
    void setRunEncoder(EncodeRuns encode) { encodeRuns_ = std::move(encode); }

    Outcome run(int layerCount, const std::vector<int>& flips, const Encode& encode, const Store& store);
    // Why a layer was missing.
    QString error() const { return error_; }

private:
    struct Coded;
    using Queue = OrderedWorkQueue<Coded>;
    bool codesRuns_() const;
    void work_(Queue& queue, int layerCount, int worker, const Encode& encode);
    Outcome storeInOrder_(Queue& queue, int layerCount, const Store& store);
    int workersWanted_(int layerCount) const;
    bool renderAndEncode_(int worker, int layer, const Encode& encode, Bytes& out);

    SliceLayerSource& source_;
    int width_;
    int height_;
    const std::atomic<bool>* cancel_;
    Progress progress_;
    EncodeRuns encodeRuns_;
    QString error_;
};
