#pragma once

#include <string>

// Seeds of the slice-file targets, written by the converter's own writers.
class SliceSeeds
{
public:
    static bool write(const std::string& root);
};
