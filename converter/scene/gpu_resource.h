#pragma once
// What a renderer keeps about the GPU objects it made for a scene object;
// the scene only clears and copies it.

#include <cstdint>
#include <string>
#include <vector>

struct gpu_resource
{
    uint32_t gpu_id = 0; // non-zero (with gl_created) lets the owner delete it
    uint32_t gpu_id2 = 0;
    std::vector<uint32_t> gpu_buffers;
    uint32_t gpu_count = 0;
    std::string texture_path; // empty = no texture
};
