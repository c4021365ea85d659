#pragma once

#include <string>

// Seeds of the main program's targets, written by the program's own writers:
// the slice-file formats save generated layers (the format tests' layer
// sources), G-code and svgx save a sliced block, the model formats and the
// project file save a small scene.
class ProgramSeeds
{
public:
    static bool write(const std::string& root);
};
