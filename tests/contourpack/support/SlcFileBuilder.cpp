/*
 * Appends the pieces of an SLC file to one buffer in call order, without checking order or
 * content, so the same calls build good and damaged files. A well-formed file is header, sampling
 * table, layers, end marker. Multi-byte numbers all pass through uint32(), which fixes them as
 * little-endian.
 */
#include "SlcFileBuilder.h"

#include <QFile>
#include <QtEndian>

#include <cstring>

namespace {
const QByteArray headerText = "-SLCVER 2.0 -UNIT MM -TYPE PART -PACKAGE Default -EXTENTS -10,10 -5,5 0,12.5";
}

SlcFileBuilder& SlcFileBuilder::header(int textLength)
{
    headerWithoutTerminator(textLength);
    bytes_.append("\r\n\x1a", 3);
    bytes_.append(QByteArray(256, '\0'));
    return *this;
}

SlcFileBuilder& SlcFileBuilder::headerWithoutTerminator(int textLength)
{
    QByteArray text = headerText;
    // Also cuts a longer text, so the result is exactly textLength bytes; a negative length keeps
    // the text as it is.
    if (textLength >= 0)
        text = text.leftJustified(textLength, ' ', true);
    bytes_.append(text);
    return *this;
}

SlcFileBuilder& SlcFileBuilder::samplingTable(const QVector<float>& thicknesses)
{
    // The count is one byte, so at most 255 entries can be described.
    uint8(quint8(thicknesses.size()));
    float minZ = 0.0f;
    for (float thickness : thicknesses) {
        float32(minZ).float32(thickness).float32(0.0f).float32(0.0f);
        minZ += 1.0f;
    }
    return *this;
}

SlcFileBuilder& SlcFileBuilder::layer(float minZ, const QVector<Boundary>& boundaries)
{
    float32(minZ).uint32(quint32(boundaries.size()));
    for (const Boundary& boundary : boundaries) {
        // The list holds x and y in turn, hence half its size as vertex count.
        uint32(quint32(boundary.size() / 2)).uint32(0);
        for (float coordinate : boundary)
            float32(coordinate);
    }
    return *this;
}

SlcFileBuilder& SlcFileBuilder::endMarker()
{
    // Shaped like the start of a layer record, with all bits set where the boundary count would
    // be.
    return float32(0.0f).uint32(0xFFFFFFFFu);
}

SlcFileBuilder& SlcFileBuilder::uint8(quint8 value)
{
    bytes_.append(char(value));
    return *this;
}

SlcFileBuilder& SlcFileBuilder::uint32(quint32 value)
{
    char raw[4];
    qToLittleEndian(value, raw);
    bytes_.append(raw, 4);
    return *this;
}

SlcFileBuilder& SlcFileBuilder::float32(float value)
{
    quint32 bits;
    std::memcpy(&bits, &value, sizeof bits);
    return uint32(bits);
}

SlcFileBuilder& SlcFileBuilder::cut(int count)
{
    bytes_.chop(count);
    return *this;
}

bool SlcFileBuilder::save(const QString& path) const
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes_) == bytes_.size();
}

SlcFileBuilder::Boundary SlcFileBuilder::square(float cx, float cy, float halfEdge)
{
    // Five vertices: the first is repeated to close the loop.
    return {cx - halfEdge, cy - halfEdge, cx + halfEdge, cy - halfEdge, cx + halfEdge, cy + halfEdge,
            cx - halfEdge, cy + halfEdge, cx - halfEdge, cy - halfEdge};
}
