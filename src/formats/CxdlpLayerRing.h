#pragma once

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

class SliceLayerSource;

// Renders the layers of a save on a few workers at once, encodes each on
// the thread pool and hands the results to the job thread in layer order.
// Used by the cxdlp and goo writers, whose layers are independent of each
// other.
class CxdlpLayerRing
{
public:
    using Bytes = std::vector<uint8_t>;
    // On a pool thread: turns one rendered layer into the bytes to store.
    using Encode = std::function<void(int layer, const uint16_t* image, Bytes& out)>;
    // On the job thread, in layer order; false stops the save.
    using Store = std::function<bool(int layer, const Bytes& encoded)>;
    using Progress = std::function<void(float)>;

    enum class Outcome { Done, Cancelled, LayerMissing, StoreFailed };

    CxdlpLayerRing(SliceLayerSource& source, int width, int height, const std::atomic<bool>* cancelFlag,
                   Progress progress);

    Outcome run(int layerCount, const std::vector<int>& flips, const Encode& encode, const Store& store);
    // Why a layer was missing.
    QString error() const { return error_; }

private:
    SliceLayerSource& source_;
    int width_;
    int height_;
    const std::atomic<bool>* cancel_;
    Progress progress_;
    QString error_;
};
