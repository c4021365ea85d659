#pragma once

#include <QtGlobal>
#include <QVector3D>

#include <vector>

class QFileDevice;
class QIODevice;

// The 50-byte triangle records of a binary STL file, from the device's
// position on, taken a stretch at a time and decoded into corners on every
// core. Stretches come straight from the mapped file where the device can
// be mapped, and are read into a buffer where it cannot: decoding a large
// file record after record on one thread made its load wait for one core.
class StlRecordReader
{
public:
    static constexpr int recordSize = 50;

    // Room for corners that the decoding threads fill: not zeroed first,
    // so that each thread's first touch of its pages is its own.
    class CornerRoom
    {
    public:
        explicit CornerRoom(size_t corners);
        ~CornerRoom();
        CornerRoom(const CornerRoom&) = delete;
        CornerRoom& operator=(const CornerRoom&) = delete;
        QVector3D* data() { return data_; }

    private:
        QVector3D* data_;
        size_t capacity_;
    };

    // `bytes`: what the records take after the position, as the count says;
    // fewer may be there.
    StlRecordReader(QIODevice& device, qint64 bytes);
    ~StlRecordReader();
    StlRecordReader(const StlRecordReader&) = delete;
    StlRecordReader& operator=(const StlRecordReader&) = delete;

    // Decodes the next `records` records into out[0 ..], leaving out the
    // triangles with a corner that is not finite (counted in *nonFinite)
    // and keeping the others in file order. Returns the number of whole
    // records taken (fewer at the end of the file); *corners gets the
    // number of corners written.
    qint32 readCorners(qint32 records, QVector3D* out, qint64* corners, qint64* nonFinite);

    // The decoding alone: `count` records at `bytes` into out, as above;
    // returns the number of corners written.
    static qint64 decodeRecords(const char* bytes, qint32 count, QVector3D* out, qint64* nonFinite);

private:
    // Up to `records` whole records from where the last stretch ended.
    qint32 nextStretch_(qint32 records, const char** at);

    QIODevice& device_;
    QFileDevice* mappedFile_ = nullptr;
    uchar* mapped_ = nullptr;
    qint64 mappedBytes_ = 0;
    qint64 taken_ = 0;
    std::vector<char> buffer_;
};
