#pragma once

#include <QByteArray>

#include <cstdint>

// Total and available physical memory of this machine, read from
// /proc/meminfo on every call.
class PhysicalMemory
{
public:
    struct Figures
    {
        uint64_t totalBytes = 0;
        uint64_t availableBytes = 0;
        bool valid = false;
    };

    static Figures query();
    // Reads the "MemTotal" and "MemAvailable" lines (values in KiB). Older
    // kernels without "MemAvailable" count free, buffers and cache instead.
    static Figures parseMeminfo(const QByteArray& text);
};
