#pragma once

#include <string>

// Seeds of the mesh-file targets, written by the converter's mesh writers.
class MeshSeeds
{
public:
    static bool write(const std::string& root);
};
