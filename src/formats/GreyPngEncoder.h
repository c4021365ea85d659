#pragma once

#include <QByteArray>
#include <QRect>

#include <cstdint>
#include <optional>

// Writes 8-bit grey PNG files straight from slicer samples (the low byte of
// each sample is the grey). A slice layer is mostly long runs of one grey
// with a few anti-aliased pixels along the edges, and a general-purpose
// deflater spends far more time on it than the slicer spent drawing it.
// This encoder codes every run as one literal followed by copies of the
// byte before it, in a single deflate block whose codes are made for the
// layer (a dark row then costs a few bytes), and keeps the Adler-32 sum run
// by run: past reading the samples, its cost grows with the number of runs,
// not with the number of pixels. Rows are stored unfiltered.
class GreyPngEncoder
{
public:
    // `lit`, when given, is a box outside which every sample is dark (0 in
    // its low byte): only the box is read.
    static QByteArray encode(const uint16_t* samples, int width, int height,
                             const std::optional<QRect>& lit = std::nullopt);
};
