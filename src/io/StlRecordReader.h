#pragma once

#include <QtGlobal>
#include <QVector3D>

#include <vector>

class QFileDevice;
class QIODevice;

// The 50-byte triangle records of a binary STL file, from the device's
// position on, read and decoded into corners on every core: reading and
// decoding a large file record after record on one thread made its load
// wait for one core. Read, not mapped: a mapped file that shrinks or
// goes away while it is read (a removed stick, a rewrite) ends the program
// where a read only comes up short.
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

    explicit StlRecordReader(QIODevice& device) : device_(device) {}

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
    // From a file: every thread reads and decodes its own stretch, at its
    // place in the file.
    qint32 readInParallel_(QFileDevice& file, qint32 records, QVector3D* out, qint64* corners, qint64* nonFinite);

    QIODevice& device_;
    std::vector<char> buffer_;
};
