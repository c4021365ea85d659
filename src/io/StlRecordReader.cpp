#include "io/StlRecordReader.h"

#include "core/HugePages.h"
#include "core/ParallelParts.h"
#include "io/LittleEndianFloat.h"
#include "io/MeshReadNotes.h"

#include <QFileDevice>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include <cerrno>
#include <unistd.h>

namespace {

// Records a decoding thread is worth starting for.
const long long kRecordsPerPart = 1 << 15;
// Records read at once from a device that is not a file: enough for every
// decoding thread to have its share, few enough that the buffer stays some
// megabytes.
const qint32 kRecordsPerRead = 1 << 18;
// Records each thread reads from a file at once.
const qint32 kRecordsPerThreadRead = 1 << 12;

} // namespace

StlRecordReader::CornerRoom::CornerRoom(size_t corners)
    : data_(std::allocator<QVector3D>().allocate(std::max<size_t>(corners, 1))),
      capacity_(std::max<size_t>(corners, 1))
{
    HugePages::advise(data_, capacity_ * sizeof(QVector3D));
}

StlRecordReader::CornerRoom::~CornerRoom()
{
    std::allocator<QVector3D>().deallocate(data_, capacity_);
}

namespace {

// Decodes records [begin, end) into out from `write` on, leaving out those
// with a corner that is not finite; returns the corners written.
qint64 decodeStretch(const char* bytes, qint32 begin, qint32 end, QVector3D* write)
{
    QVector3D* const first = write;
    for (qint32 r = begin; r < end; ++r) {
        const char* v = bytes + size_t(r) * StlRecordReader::recordSize + 12; // after the normal
        float c[9];
        for (int k = 0; k < 9; ++k)
            c[k] = floatAt(v + 4 * k);
        const QVector3D t[3] = {QVector3D(c[0], c[1], c[2]), QVector3D(c[3], c[4], c[5]),
                                QVector3D(c[6], c[7], c[8])};
        if (!MeshReadNotes::isFinite(t[0]) || !MeshReadNotes::isFinite(t[1]) || !MeshReadNotes::isFinite(t[2]))
            continue;
        for (const QVector3D& corner : t)
            new (write++) QVector3D(corner);
    }
    return qint64(write - first);
}

// Reads `bytes` bytes at `offset` of the open file `fd`, as far as the file
// goes; returns the bytes read. A positioned read neither uses nor moves the
// file's position, so that every thread can read its own stretch.
qint64 readAt(int fd, char* into, qint64 bytes, qint64 offset)
{
    qint64 done = 0;
    while (done < bytes) {
        const ssize_t got = ::pread(fd, into + done, size_t(bytes - done), off_t(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += got;
    }
    return done;
}

// Moves what each part wrote from its own first record's place on together,
// in file order, as far as the parts read whole: left-out triangles leave
// gaps, and a part that came short ends the records taken. Returns the
// corners kept; *whole gets the records taken.
qint64 closeGaps(QVector3D* out, const std::vector<qint32>& partBegin, const std::vector<qint32>& partTaken,
                 const std::vector<qint64>& partCorners, qint32* whole)
{
    qint64 corners = 0;
    *whole = 0;
    for (size_t part = 0; part < partTaken.size(); ++part) {
        const QVector3D* from = out + qint64(partBegin[part]) * 3;
        if (out + corners != from && partCorners[part] > 0)
            std::memmove(static_cast<void*>(out + corners), from, size_t(partCorners[part]) * sizeof(QVector3D));
        corners += partCorners[part];
        *whole += partTaken[part];
        if (partTaken[part] < partBegin[part + 1] - partBegin[part])
            break;
    }
    return corners;
}

std::vector<qint32> partBegins(qint32 count, int parts)
{
    std::vector<qint32> begins(size_t(parts) + 1);
    for (int part = 0; part <= parts; ++part)
        begins[size_t(part)] = qint32(ParallelParts::partBegin(count, parts, part));
    return begins;
}

} // namespace

qint32 StlRecordReader::readCorners(qint32 records, QVector3D* out, qint64* corners, qint64* nonFinite)
{
    auto* file = qobject_cast<QFileDevice*>(&device_);
    if (file && !file->isSequential() && file->handle() >= 0)
        return readInParallel_(*file, records, out, corners, nonFinite);
    *corners = 0;
    qint32 whole = 0;
    while (whole < records) {
        const qint32 wanted = std::min(kRecordsPerRead, records - whole);
        buffer_.resize(size_t(wanted) * recordSize);
        const qint64 got = std::max<qint64>(device_.read(buffer_.data(), qint64(buffer_.size())), 0);
        const qint32 read = qint32(got / recordSize);
        *corners += decodeRecords(buffer_.data(), read, out + *corners, nonFinite);
        whole += read;
        if (read < wanted)
            break;
    }
    return whole;
}

qint32 StlRecordReader::readInParallel_(QFileDevice& file, qint32 records, QVector3D* out, qint64* corners,
                                        qint64* nonFinite)
{
    const qint64 start = file.pos();
    const int fd = file.handle();
    const int parts = ParallelParts::partsFor(records, kRecordsPerPart);
    const std::vector<qint32> begin = partBegins(records, parts);
    std::vector<qint32> taken(size_t(parts), 0);
    std::vector<qint64> written(size_t(parts), 0);
    ParallelParts::run(parts, [&](int part) {
        std::vector<char> buffer(size_t(kRecordsPerThreadRead) * recordSize);
        qint32 r = begin[size_t(part)];
        const qint32 end = begin[size_t(part) + 1];
        QVector3D* write = out + qint64(r) * 3;
        while (r < end) {
            const qint32 wanted = std::min(kRecordsPerThreadRead, end - r);
            const qint64 got = readAt(fd, buffer.data(), qint64(wanted) * recordSize, start + qint64(r) * recordSize);
            const qint32 whole = qint32(got / recordSize);
            write += decodeStretch(buffer.data(), 0, whole, write);
            r += whole;
            if (whole < wanted)
                break;
        }
        taken[size_t(part)] = r - begin[size_t(part)];
        written[size_t(part)] = qint64(write - (out + qint64(begin[size_t(part)]) * 3));
    });
    qint32 whole = 0;
    *corners = closeGaps(out, begin, taken, written, &whole);
    *nonFinite += qint64(whole) - *corners / 3;
    file.seek(start + qint64(whole) * recordSize);
    return whole;
}

qint64 StlRecordReader::decodeRecords(const char* bytes, qint32 count, QVector3D* out, qint64* nonFinite)
{
    const int parts = ParallelParts::partsFor(count, kRecordsPerPart);
    const std::vector<qint32> begin = partBegins(count, parts);
    std::vector<qint64> written(size_t(parts), 0);
    ParallelParts::run(parts, [&](int part) {
        const qint32 first = begin[size_t(part)];
        written[size_t(part)] = decodeStretch(bytes, first, begin[size_t(part) + 1], out + qint64(first) * 3);
    });
    std::vector<qint32> taken(size_t(parts), 0);
    for (int part = 0; part < parts; ++part)
        taken[size_t(part)] = begin[size_t(part) + 1] - begin[size_t(part)];
    qint32 whole = 0;
    const qint64 corners = closeGaps(out, begin, taken, written, &whole);
    *nonFinite += qint64(count) - corners / 3;
    return corners;
}
