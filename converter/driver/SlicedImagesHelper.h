#pragma once

#include "formats/SlicedImage.h"
#include "formats/generate_imageinfo.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

// The layer work list shared by the conversion's main thread and workers.
// A slot first holds the reader's encoded layer, then the writer's; a worker
// touches only the slots whose indices it drew from the counter.
struct SlicedImagesHelper
{
    SlicedImagesHelper(int32_t count, generate_imageinfo info) : layers(size_t(count)), layerInfo(std::move(info)) {}

    std::vector<std::shared_ptr<SlicedImage>> layers;
    std::atomic<int32_t> nextLayer{0};
    generate_imageinfo layerInfo; // the writer's layer description
};
