#include "platform/PhysicalMemory.h"

#include <QFile>
#include <QList>

#include <sys/sysinfo.h>

PhysicalMemory::Figures PhysicalMemory::parseMeminfo(const QByteArray& text)
{
    Figures f;
    uint64_t free = 0, buffers = 0, cached = 0;
    bool haveTotal = false, haveAvailable = false;
    for (const QByteArray& line : text.split('\n')) {
        const int colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray key = line.left(colon);
        QList<QByteArray> parts = line.mid(colon + 1).simplified().split(' ');
        bool ok = false;
        const uint64_t kib = parts.isEmpty() ? 0 : parts[0].toULongLong(&ok);
        if (!ok)
            continue;
        const uint64_t bytes = kib * 1024;
        if (key == "MemTotal") {
            f.totalBytes = bytes;
            haveTotal = true;
        } else if (key == "MemAvailable") {
            f.availableBytes = bytes;
            haveAvailable = true;
        } else if (key == "MemFree")
            free = bytes;
        else if (key == "Buffers")
            buffers = bytes;
        else if (key == "Cached")
            cached = bytes;
    }
    if (!haveAvailable)
        f.availableBytes = free + buffers + cached;
    f.valid = haveTotal;
    return f;
}

PhysicalMemory::Figures PhysicalMemory::query()
{
    QFile file("/proc/meminfo");
    if (file.open(QIODevice::ReadOnly)) {
        const Figures f = parseMeminfo(file.readAll());
        if (f.valid)
            return f;
    }
    // No /proc: the kernel's own summary.
    Figures f;
    struct sysinfo info {};
    if (sysinfo(&info) == 0) {
        f.totalBytes = uint64_t(info.totalram) * info.mem_unit;
        f.availableBytes = uint64_t(info.freeram + info.bufferram) * info.mem_unit;
        f.valid = true;
    }
    return f;
}
