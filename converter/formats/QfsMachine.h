#pragma once

#include <cstdint>

#include "formats/file_istream.h"
#include "formats/file_ostream.h"

// MACHINE section: the printer the file was written for and its layer codec.
struct QfsMachine
{
    static constexpr uint32_t byteSize = 156;

    [[nodiscard]] bool streamIn(simple::file_istream<true>& in);
    void streamOut(simple::file_ostream<true>& out) const;

    char mark[12] = {};
    uint32_t section_length = 0;
    char machine_name[96] = {};
    char image_format[16] = {};
    uint32_t max_samples = 0;
    uint32_t property = 0;
    float print_xsize = 0;
    float print_ysize = 0;
    float print_zsize = 0;
    uint32_t max_file_version = 0;
    unsigned char back_color[3] = {};
    unsigned char reserved = 0;
};
