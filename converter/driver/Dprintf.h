#pragma once

#include <cstdint>

// Switches every DPRINTF message; 1 from the start.
extern int32_t debug_en;

// printf-style message to standard error, flushed at once.
void DPRINTF(const char* format, ...) __attribute__((format(printf, 1, 2)));
