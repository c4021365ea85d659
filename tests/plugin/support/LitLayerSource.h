#pragma once

#include "formats/support/LayerSourceDouble.h"

#include <vector>

// The generated layers of LayerSourceDouble with every grey made lit or
// dark: what a slice format that keeps no greys must give back exactly.
class LitLayerSource : public LayerSourceDouble
{
public:
    using LayerSourceDouble::LayerSourceDouble;

    int beginRender(int count, const std::vector<int>& flips) override
    {
        litBuffers.assign(size_t(count), std::vector<uint16_t>());
        return LayerSourceDouble::beginRender(count, flips);
    }

    const uint16_t* renderLayer(int worker, int index, int w, int h) override
    {
        const uint16_t* grey = LayerSourceDouble::renderLayer(worker, index, w, h);
        if (!grey)
            return nullptr;
        std::vector<uint16_t>& lit = litBuffers[size_t(worker)];
        lit.assign(grey, grey + size_t(w) * size_t(h));
        for (uint16_t& v : lit)
            v = v > 127 ? 255 : 0;
        return lit.data();
    }

private:
    std::vector<std::vector<uint16_t>> litBuffers; // one per worker
};
