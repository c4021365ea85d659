/*
 * Decodes the head and the layer records of a contour file into the structures used for SLC,
 * testing the head's sizes against the file before relying on them. readLeadIn leaves the device
 * at the first record, and readLayerRecord reads wherever the device then stands, so the position
 * is the only state between calls. Contours are read by SlcLayout, with the micrometre decoder
 * from here.
 */
#include "formats/QdtLayout.h"

#include <QIODevice>
#include <QtEndian>

namespace {
const char qdtMagic[4] = {'Q', 'D', 'T', 'C'};
const float qdtMillimetresPerMicrometre = 0.001f;
// A layer record's head: lowest z and contour count.
const qint64 qdtRecordHeadSize = 8;

bool readQdtBytes(QIODevice& file, char* out, qint64 size)
{
    return file.read(out, size) == size;
}

// The stored number is signed: 12500 gives 12.5 mm and -2500 gives -2.5 mm.
float qdtMillimetresAt(const char* bytes)
{
    return float(qFromLittleEndian<int32_t>(bytes)) * qdtMillimetresPerMicrometre;
}
} // namespace

bool QdtLayout::isQdt(QIODevice& file)
{
    return file.peek(sizeof qdtMagic) == QByteArray::fromRawData(qdtMagic, sizeof qdtMagic);
}

bool QdtLayout::readLeadIn(QIODevice& file, std::vector<SlcSamplingEntry>& table)
{
    table.clear();
    if (!file.seek(0))
        return false;
    char head[headSize];
    if (!readQdtBytes(file, head, headSize)
        || QByteArray::fromRawData(head, sizeof qdtMagic) != QByteArray::fromRawData(qdtMagic, sizeof qdtMagic))
        return false;
    const uint32_t layoutVersion = qFromLittleEndian<uint32_t>(head + 4);
    const uint32_t size = qFromLittleEndian<uint32_t>(head + 8);
    const uint32_t layers = qFromLittleEndian<uint32_t>(head + 12);
    const uint32_t thicknessUm = qFromLittleEndian<uint32_t>(head + 16);
    // The first record starts at size, which may exceed 32, so a longer head is skipped, but not
    // one that runs past the file.
    if (layoutVersion != version || size < uint32_t(headSize) || qint64(size) > file.size())
        return false;
    // Every layer takes a record head at least.
    if (qint64(layers) > (file.size() - qint64(size)) / qdtRecordHeadSize || thicknessUm == 0)
        return false;
    if (!file.seek(size))
        return false;
    SlcSamplingEntry entry;
    entry.thickness = float(thicknessUm) * qdtMillimetresPerMicrometre;
    table.push_back(entry);
    return true;
}

bool QdtLayout::readLayerRecord(QIODevice& file, float& z, std::vector<SlcLayout::Boundary>* boundaries,
                                int64_t maxVertices, bool* boundariesCut)
{
    if (boundaries)
        boundaries->clear();
    if (boundariesCut)
        *boundariesCut = false;
    char head[qdtRecordHeadSize];
    if (!readQdtBytes(file, head, qdtRecordHeadSize))
        return false;
    z = qdtMillimetresAt(head);
    const uint32_t count = qFromLittleEndian<uint32_t>(head + 4);
    // The result is true whatever the contours hold: a record counts as soon as its eight head
    // bytes are read.
    SlcLayout::readBoundaries(file, count, 4, qdtMillimetresAt, boundaries, maxVertices, boundariesCut);
    return true;
}
