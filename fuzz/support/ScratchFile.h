#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// A file in a private scratch folder holding one fuzz input, for readers that
// take a path. The folder is made once per process and removed at exit.
class ScratchFile
{
public:
    // Writes the bytes to the file named name inside the scratch folder and
    // returns its path; empty when that failed.
    static std::string write(const std::string& name, const uint8_t* data, size_t size);
    static const std::string& folder();
};
