#pragma once

#include <cstdint>
#include <vector>

#include "formats/SlcLayout.h"

class QIODevice;

// The ".qdt" contour files that the contourpack library makes of an SLC
// file: a 32-byte head ("QDTC", version 1, head size, layer count, layer
// thickness in micrometres, coordinate window, rotate flag, reserved), then
// per layer its lowest z and its closed contours, every length a whole
// micrometre and every number little-endian. Read into the same records as
// SLC, so that a written ".qdt" opens in the layer preview like its source.
class QdtLayout
{
public:
    static constexpr int headSize = 32;
    static constexpr uint32_t version = 1;

    // True when the device starts with the QDT magic; its position is kept.
    static bool isQdt(QIODevice& file);

    // Reads the head and leaves the device at the first layer record; the
    // table gets one entry with the file's layer thickness. False for a file
    // that is not QDT or whose head does not fit the file.
    [[nodiscard]] static bool readLeadIn(QIODevice& file, std::vector<SlcSamplingEntry>& table);

    // The record at the device's position, in millimetres; false at the end
    // of the file or a cut-off record head. The rules for cut-off and
    // oversized contours are those of SlcLayout::readLayerRecord.
    [[nodiscard]] static bool readLayerRecord(QIODevice& file, float& z, std::vector<SlcLayout::Boundary>* boundaries,
                                int64_t maxVertices = -1, bool* boundariesCut = nullptr);
};
