#pragma once

#include <QByteArray>
#include <QRect>

#include <cstdint>
#include <memory>
#include <optional>

class LayerRunImage;

// Writes 8-bit grey PNG files of slice layers. A layer is mostly long runs
// of one grey with a few anti-aliased pixels along the edges, and a
// general-purpose deflater spends far more time on it than the slicer spent
// drawing it. This encoder works on the layer's runs: each row is stored
// unfiltered or, when that gives fewer runs (a row repeating the one above
// becomes a single run of zeros), with the Up filter; every run becomes one
// literal followed by copies of the byte before it, in a single deflate
// block whose codes are made for the layer, and the Adler-32 sum is kept
// run by run. Its cost follows the runs and the rows, not the pixels.
//
// The buffers stay with the encoder from one layer to the next: give every
// worker an encoder of its own.
class GreyPngEncoder
{
public:
    GreyPngEncoder();
    ~GreyPngEncoder();
    GreyPngEncoder(const GreyPngEncoder&) = delete;
    GreyPngEncoder& operator=(const GreyPngEncoder&) = delete;
    GreyPngEncoder(GreyPngEncoder&&) noexcept;
    GreyPngEncoder& operator=(GreyPngEncoder&&) noexcept;

    QByteArray encodeRuns(const LayerRunImage& image);
    // Samples of width x height, the low byte of each the grey. `lit`, when
    // given, is a box outside which every sample is dark: only the box is read.
    QByteArray encodeSamples(const uint16_t* samples, int width, int height,
                             const std::optional<QRect>& lit = std::nullopt);

    // One picture with an encoder of its own.
    static QByteArray encode(const uint16_t* samples, int width, int height,
                             const std::optional<QRect>& lit = std::nullopt);

private:
    struct Buffers;
    std::unique_ptr<Buffers> buffers_;
};
