/*
 * Builds one record a layer from lines fed in file order: startLayer opens the record that move
 * and expose fill, and moves or waits before the first layer are dropped.
 */
#include "formats/WowLayerMotions.h"

#include <cmath>

namespace {
const float sameLiftMm = 0.005f;
} // namespace

bool WowLayerMotion::sameAs(const WowLayerMotion& other) const
{
    return std::fabs(lift - other.lift) <= sameLiftMm && liftSpeed == other.liftSpeed
           && returnSpeed == other.returnSpeed && exposure == other.exposure;
}

void WowLayerMotions::startLayer()
{
    layers_.emplace_back();
    moves_ = 0;
    exposed_ = false;
    layerStart_ = returnZ_;
}

void WowLayerMotions::move(float z, float feed)
{
    if (layers_.empty())
        return;
    WowLayerMotion& layer = layers_.back();
    if (moves_ == 0) {
        // With absolute heights, a layer that starts at 0.05 and moves to 5.05 lifts by 5.
        layer.lift = relative_ ? z : z - layerStart_;
        layer.liftSpeed = feed;
    } else if (moves_ == 1) {
        layer.returnSpeed = feed;
        if (!relative_)
            returnZ_ = z;
    }
    ++moves_;
}

void WowLayerMotions::expose(float seconds)
{
    if (layers_.empty() || exposed_)
        return;
    layers_.back().exposure = seconds;
    exposed_ = true;
}

int WowLayerMotions::bottomCount() const
{
    size_t count = 0;
    while (count < layers_.size() && layers_[count].sameAs(layers_.front()))
        ++count;
    // Layers A A B give 2; reaching the end means that all match the first, or that there are
    // none.
    return count == layers_.size() ? 0 : int(count);
}

WowLayerMotion WowLayerMotions::bottom() const
{
    return layers_.empty() ? WowLayerMotion() : layers_.front();
}

WowLayerMotion WowLayerMotions::normal() const
{
    return layers_.empty() ? WowLayerMotion() : layers_.back();
}
