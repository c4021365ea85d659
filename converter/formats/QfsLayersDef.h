#pragma once

#include <cstdint>
#include <vector>

#include "formats/file_istream.h"
#include "formats/file_ostream.h"

// LAYERDEF section: one record per layer with its image's place and its
// exposure and lift parameters.
struct QfsLayersDef
{
    struct QfsLayersHeader
    {
        uint32_t image_addr = 0;
        uint32_t image_length = 0;
        float zup_height = 0;
        float zup_speed = 0;
        float exposure_time = 0;
        float layer_thickness = 0;
        uint32_t lit_count = 0;
        uint32_t reserved = 0;
    };

    static constexpr uint32_t recordBytes = 32;

    // Reads mark, length, count and the records; false when the count does
    // not fit the rest of the stream or the bytes ran out.
    bool streamIn(simple::file_istream<true>& in);
    void streamOut(simple::file_ostream<true>& out) const;
    uint32_t byteSize() const { return 20 + recordBytes * layer_count; }

    char mark[12] = {};
    uint32_t section_length = 0;
    uint32_t layer_count = 0;
    std::vector<QfsLayersHeader> layers;
};
