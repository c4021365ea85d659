#include "io/StlRecordReader.h"

#include "core/HugePages.h"
#include "core/ParallelParts.h"
#include "io/LittleEndianFloat.h"
#include "io/MeshReadNotes.h"

#include <QIODevice>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace {

// Records a decoding thread is worth starting for.
const long long kRecordsPerPart = 1 << 15;
// Records read at once: enough for every decoding thread to have its
// share, few enough that the buffer stays some megabytes.
const qint32 kRecordsPerRead = 1 << 18;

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

qint32 StlRecordReader::readCorners(qint32 records, QVector3D* out, qint64* corners, qint64* nonFinite)
{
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

} // namespace

qint64 StlRecordReader::decodeRecords(const char* bytes, qint32 count, QVector3D* out, qint64* nonFinite)
{
    const int parts = ParallelParts::partsFor(count, kRecordsPerPart);
    std::vector<qint64> written(size_t(parts), 0);
    const auto begin = [count, parts](int part) { return qint32(ParallelParts::partBegin(count, parts, part)); };
    ParallelParts::run(parts, [&](int part) {
        written[size_t(part)] = decodeStretch(bytes, begin(part), begin(part + 1), out + qint64(begin(part)) * 3);
    });
    // Each part wrote from its own first record's place on: close the gaps
    // that left-out triangles leave, in file order.
    qint64 corners = 0;
    for (int part = 0; part < parts; ++part) {
        const QVector3D* from = out + qint64(begin(part)) * 3;
        if (out + corners != from && written[size_t(part)] > 0)
            std::memmove(static_cast<void*>(out + corners), from, size_t(written[size_t(part)]) * sizeof(QVector3D));
        corners += written[size_t(part)];
    }
    *nonFinite += qint64(count) - corners / 3;
    return corners;
}
