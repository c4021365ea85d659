#pragma once

#include <cstdint>

// Bounds and support settings of the sliced model.
struct generate_slicedmodel_info
{
    char mark[12] = {'M', 'O', 'D', 'E', 'L'};
    uint32_t byte_size = 0;
    float minbound[3] = {};
    float maxbound[3] = {};
    int32_t support_enabled = 0;
    float support_density = 0.0f;
};
