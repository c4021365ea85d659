#pragma once

#include <QImage>
#include <QRect>
#include <QString>

// Small filters for previews, thumbnails and picture layers. They share one
// grey conversion and clamp reads outside the image to its edge, except
// windowMean and localContrastStretch, which shrink their window instead.

// Grey value 0..255 of a pixel, alpha ignored.
inline int greyOfPixel(QRgb pixel)
{
    return (qRed(pixel) * 11 + qGreen(pixel) * 16 + qBlue(pixel) * 5) >> 5;
}

// The part of a rendered preview that is not background (0xFF5A5A5A), framed by
// a margin that grows with the content; small selects the thumbnail margins.
QRect contentBoundingRect(const QImage& image, bool small);

// Fits source into width x height keeping its aspect ratio, centred, with the
// uncovered pixels set to fill.
QImage scaleImageToSize(const QImage& source, int width, int height, QRgb fill);

// Black and white conversion. With method "localAverage" the grey image is
// first smoothed and locally contrast-stretched; any other method is a plain
// threshold. target must already have the size of source.
void imageLocalAverageFilter(int threshold, const QImage& source, QImage& target, QString method);

// Box blur over size x size pixels into target (already sized like source).
void imageSmoothFilter(int size, const QImage& source, QImage& target);

// Integer convolution with a size x size kernel, no normalisation.
void convolveKernel2D(const int* source, int width, int height, const int* kernel, int* target,
                      int size);

// Integer mean of the (size/2)-radius window around (x, y) that lies inside.
int windowMean(const int* values, int x, int y, int width, int height, int size);

// Stretches the value at (x, y) over the range of its window when that range
// reaches minRange; flat regions keep their value.
int localContrastStretch(const int* values, int x, int y, int width, int height, int size,
                         int minRange);
