/*
 * Builds the byte sequences of an SLC file and reads them back. The writing half returns byte
 * arrays that the caller stores in file order: lead-in, layer records, end record. The reading
 * half works on the device's current position, so the lead-in has to be read first and the records
 * one after another from there. All numbers pass through the same small little-endian helpers, and
 * the functions keep no state between calls.
 */
#include "formats/SlcLayout.h"

#include "core/Box3f.h"

#include <QIODevice>
#include <QtEndian>

#include <cstring>

namespace {
const char terminator[] = {'\r', '\n', '\x1a'};
const float defaultThickness = 0.1f;

void appendU32(QByteArray& out, uint32_t value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

// Copies the bits with memcpy, since reading a float through an integer pointer would break the
// aliasing rules.
void appendF32(QByteArray& out, float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    appendU32(out, bits);
}

float f32At(const char* bytes)
{
    const uint32_t bits = qFromLittleEndian<uint32_t>(bytes);
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

bool readExactly(QIODevice& file, char* out, qint64 size)
{
    return file.read(out, size) == size;
}
} // namespace

QByteArray SlcLayout::headerText(const QString& producer, const Box3f& box)
{
    QString text = QStringLiteral("-SLCVER 2.0 -UNIT MM -TYPE PART -PACKAGE %1 ").arg(producer);
    // Six significant digits, so 123.45678 is written as 123.457.
    const auto n = [](float v) { return QString::number(double(v), 'g', 6); };
    text += QStringLiteral("-EXTENTS %1,%2 %3,%4 %5,%6")
                .arg(n(box.minX), n(box.maxX), n(box.minY), n(box.maxY), n(box.minZ), n(box.maxZ));
    return text.toUtf8();
}

QByteArray SlcLayout::leadIn(const QString& producer, const Box3f& box, float thickness)
{
    QByteArray out = headerText(producer, box);
    out.append(terminator, 3);
    out.append(QByteArray(reservedSize, '\0'));
    // One table entry follows, as four floats in the order readLeadIn expects: start height,
    // thickness, line width compensation, reserved.
    out.append(char(1));
    appendF32(out, 0.0f);
    appendF32(out, thickness);
    appendF32(out, 0.0f);
    appendF32(out, 0.0f);
    return out;
}

QByteArray SlcLayout::layerRecord(float z, const std::vector<Boundary>& boundaries)
{
    QByteArray out;
    appendF32(out, z);
    appendU32(out, uint32_t(boundaries.size()));
    for (const Boundary& boundary : boundaries) {
        appendU32(out, uint32_t(boundary.size()));
        // Second word of the boundary head. It makes the head 8 bytes long, the size
        // readLayerRecord passes on.
        appendU32(out, 0);
        for (const QVector2D& p : boundary) {
            appendF32(out, p.x());
            appendF32(out, p.y());
        }
    }
    return out;
}

QByteArray SlcLayout::endRecord()
{
    QByteArray out;
    appendF32(out, 0.0f);
    appendU32(out, endMarker);
    return out;
}

bool SlcLayout::readLeadIn(QIODevice& file, std::vector<SlcSamplingEntry>& table)
{
    table.clear();
    if (!file.seek(0))
        return false;
    // Reads 2046 + 3 bytes, so a terminator that starts at the last allowed offset is still seen
    // whole.
    const QByteArray head = file.read(lastTerminatorOffset + 3);
    const int at = head.indexOf(QByteArray(terminator, 3));
    if (at < 0 || at > lastTerminatorOffset)
        return false;
    char count = 0;
    if (!file.seek(qint64(at) + 3 + reservedSize) || !file.getChar(&count) || count == 0)
        return false;
    // Through uchar, because a plain char may be signed and a count of 200 would turn into -56.
    const int entries = int(uchar(count));
    std::vector<char> bytes(size_t(entries) * samplingEntrySize);
    if (!readExactly(file, bytes.data(), qint64(bytes.size())))
        return false;
    for (int i = 0; i < entries; ++i) {
        const char* e = bytes.data() + size_t(i) * samplingEntrySize;
        table.push_back({f32At(e), f32At(e + 4), f32At(e + 8), f32At(e + 12)});
    }
    return true;
}

bool SlcLayout::readLayerRecord(QIODevice& file, float& z, std::vector<Boundary>* boundaries,
                                int64_t maxVertices, bool* boundariesCut)
{
    if (boundaries)
        boundaries->clear();
    if (boundariesCut)
        *boundariesCut = false;
    char head[8];
    if (!readExactly(file, head, 8))
        return false;
    // Set before the end marker is tested, so z also changes when the end record makes this return
    // false.
    z = f32At(head);
    const uint32_t count = qFromLittleEndian<uint32_t>(head + 4);
    if (count == endMarker)
        return false;
    readBoundaries(file, count, 8, f32At, boundaries, maxVertices, boundariesCut);
    return true;
}

void SlcLayout::readBoundaries(QIODevice& file, uint32_t count, int headSize, const PointDecoder& decode,
                               std::vector<Boundary>* boundaries, int64_t maxVertices, bool* boundariesCut)
{
    for (uint32_t b = 0; b < count; ++b) {
        char boundaryHead[8];
        if (headSize < 4 || headSize > int(sizeof boundaryHead) || !readExactly(file, boundaryHead, headSize))
            break;
        const uint32_t vertices = qFromLittleEndian<uint32_t>(boundaryHead);
        if (vertices == 0)
            continue;
        // A negative limit turns this check off. The walk stops right behind the boundary's head,
        // so the device is then not at the next layer record.
        if (maxVertices >= 0 && int64_t(vertices) > maxVertices) {
            if (boundariesCut)
                *boundariesCut = true;
            break;
        }
        // A count the rest of the file cannot hold is a cut-off boundary:
        // skip it without reserving memory for it.
        const qint64 bytes = qint64(vertices) * 8;
        if (bytes > file.size() - file.pos()) {
            // Moving to the end makes the next readLayerRecord meet a short head and report the
            // end of the layers, instead of reading vertex bytes as a record.
            file.seek(file.size());
            break;
        }
        if (!boundaries) {
            file.seek(file.pos() + bytes);
            continue;
        }
        std::vector<char> data(static_cast<size_t>(bytes));
        if (!readExactly(file, data.data(), bytes))
            break;
        Boundary boundary;
        boundary.reserve(vertices);
        for (uint32_t v = 0; v < vertices; ++v)
            boundary.emplace_back(decode(data.data() + v * 8), decode(data.data() + v * 8 + 4));
        boundaries->push_back(std::move(boundary));
    }
}

// Relies on entries sorted by rising minZ, since the loop stops at the first one above z. With
// entries 0 -> 0.05 and 5 -> 0.2, z = 3 gives 0.05 and z = 5 gives 0.2.
float SlcLayout::thicknessAt(const std::vector<SlcSamplingEntry>& table, float z)
{
    float thickness = defaultThickness;
    for (const SlcSamplingEntry& entry : table) {
        if (entry.minZ > z)
            break;
        thickness = entry.thickness;
    }
    return thickness;
}
