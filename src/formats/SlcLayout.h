#pragma once

#include <QByteArray>
#include <QString>
#include <QVector2D>

#include <cstdint>
#include <vector>

class QIODevice;
struct Box3f;

// One row of an SLC file's sampling table: from minZ on, layers are
// `thickness` thick (mm).
struct SlcSamplingEntry
{
    float minZ = 0.0f;
    float thickness = 0.0f;
    float lineWidthCompensation = 0.0f;
    float reserved = 0.0f;
};

// Where a layer record of an opened SLC file starts.
struct SlcLayerIndexEntry
{
    float z = 0.0f;
    int32_t offset = 0;
};

// The SLC 2.0 contour layout: a keyword header ended by CR LF SUB, 256
// reserved bytes, the sampling table, then one record of closed boundaries
// per layer and an end marker. Every number is little-endian, coordinates
// are millimetres.
class SlcLayout
{
public:
    static constexpr uint32_t endMarker = 0xFFFFFFFFu;
    // The header terminator must start at this offset or before it.
    static constexpr int lastTerminatorOffset = 2046;
    static constexpr int reservedSize = 256;
    static constexpr int samplingEntrySize = 16;

    using Boundary = std::vector<QVector2D>;

    // The keyword text without its terminator.
    static QByteArray headerText(const QString& producer, const Box3f& box);
    // Header text, terminator, reserved bytes and a one-entry sampling
    // table with the layer thickness.
    static QByteArray leadIn(const QString& producer, const Box3f& box, float thickness);
    // One layer record.
    static QByteArray layerRecord(float z, const std::vector<Boundary>& boundaries);
    // The record that ends the layer section.
    static QByteArray endRecord();

    // Reads header and sampling table from the start of the device and
    // leaves it at the first layer record. False for a file that is not SLC.
    [[nodiscard]] static bool readLeadIn(QIODevice& file, std::vector<SlcSamplingEntry>& table);

    // The record at the device's position. Returns false at the end of the
    // layer section (end marker or a short record head). Boundaries that
    // are cut off or longer than the rest of the file are skipped; so are
    // boundaries of more than maxVertices points, which also end the
    // record (boundariesCut set). boundaries may be null to only step over
    // the record.
    [[nodiscard]] static bool readLayerRecord(QIODevice& file, float& z, std::vector<Boundary>* boundaries,
                                int64_t maxVertices = -1, bool* boundariesCut = nullptr);

    // One coordinate of a vertex from its four bytes.
    using PointDecoder = float (*)(const char* bytes);
    // The count boundaries at the device's position, each a head of
    // headSize bytes (4 to 8) that starts with its vertex count, then the
    // vertices of two coordinates each; cut-off and oversized boundaries
    // as readLayerRecord says.
    static void readBoundaries(QIODevice& file, uint32_t count, int headSize, const PointDecoder& decode,
                               std::vector<Boundary>* boundaries, int64_t maxVertices, bool* boundariesCut);

    // The thickness that applies at a height: the last entry whose minZ is
    // not above it, 0.1 when none is.
    static float thicknessAt(const std::vector<SlcSamplingEntry>& table, float z);
};
