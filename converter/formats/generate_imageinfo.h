#pragma once

#include <cstdint>
#include <string>

// What image a writer wants: its size and the factory name of its codec.
struct generate_imageinfo
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t line_bytes = 0;
    std::string class_name;
};
