#pragma once

#include <cstdint>
#include <vector>

#include "formats/file_istream.h"
#include "formats/file_ostream.h"

// EXTRA section: the stages of a two-stage lift, for bottom and normal layers.
struct QfsLayersExtraParas
{
    struct OneStepPara
    {
        float height = 0;
        float up_speed = 0;
        float down_speed = 0;
    };

    static constexpr uint32_t stepBytes = 12;

    // Appends the steps read; false when a count does not fit the rest of the
    // stream or the bytes ran out.
    [[nodiscard]] bool streamIn(simple::file_istream<true>& in);
    void streamOut(simple::file_ostream<true>& out) const;
    uint32_t byteSize() const { return 24 + stepBytes * uint32_t(bott_steps.size() + normal_steps.size()); }

    char mark[12] = {};
    uint32_t section_length = 0;
    int32_t bott_count = 0;
    std::vector<OneStepPara> bott_steps;
    int32_t normal_count = 0;
    std::vector<OneStepPara> normal_steps;
};
