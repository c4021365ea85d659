#pragma once

#include <cstdint>

// The record naming the software that wrote a file. Every text field is
// zero-filled behind its text.
class generate_softwareinfo
{
public:
    virtual ~generate_softwareinfo() = default;
    // Length of the stored form.
    virtual uint32_t getByteSize() const { return 164; }

    char mark[32] = {};
    int32_t byte_size = 0;
    char version[32] = {};
    char os[64] = {};
    char opengl[32] = {};
};
