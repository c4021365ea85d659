#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Reads a mesh file held in memory through the mesh file class the suffix
// names, as the converter's mesh code does with a caller's buffer.
class MeshFileReading
{
public:
    static void readBySuffix(const std::string& suffix, const uint8_t* data, size_t size);
};
