#include "driver/Dprintf.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

int32_t debug_en = 1;

void DPRINTF(const char* format, ...)
{
    if (debug_en == 0)
        return;
    va_list args;
    va_start(args, format);
    va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length >= 0) {
        std::vector<char> text(size_t(length) + 1);
        std::vsnprintf(text.data(), text.size(), format, args);
        std::fwrite(text.data(), 1, size_t(length), stderr);
        std::fflush(stderr);
    }
    va_end(args);
}
