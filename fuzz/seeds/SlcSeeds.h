#pragma once

#include <string>

// Seeds of the SLC target: contour files of the layout the main program's
// SLC writer produces (text header, reserved block, sampling table, layers,
// end marker).
class SlcSeeds
{
public:
    static bool write(const std::string& root);
};
