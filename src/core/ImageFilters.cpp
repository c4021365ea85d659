/*
 * Crops, fits, thresholds, blurs and convolves pictures. The two image filters copy the source
 * into a grey int array, compute on that copy and store the result through writePixels. The window
 * and kernel functions take such arrays directly, with pixel (x, y) at y * width + x.
 */
#include "core/ImageFilters.h"

#include <algorithm>
#include <vector>

namespace {

const QRgb kPreviewBackground = 0xFF5A5A5A;

std::vector<int> greyBuffer(const QImage& image)
{
    // ARGB32 makes each pixel one 32-bit QRgb whatever the source format, which the cast of the
    // scan line needs.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    const int width = argb.width();
    std::vector<int> grey(size_t(width) * size_t(argb.height()));
    for (int y = 0; y < argb.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < width; ++x)
            grey[size_t(y) * width + x] = greyOfPixel(line[x]);
    }
    return grey;
}

// count must be at least 1, as 0 would give index -1.
int clampIndex(int value, int count)
{
    return std::min(std::max(value, 0), count - 1);
}

// value must lie in 0..255, or its high bits run into the next channel.
QRgb opaqueGrey(int value)
{
    return 0xFF000000u | (QRgb(value) << 16) | (QRgb(value) << 8) | QRgb(value);
}

// Writes a grey buffer of source's size into the part of target that exists.
template <typename PixelOf>
void writePixels(QImage& target, int width, int height, PixelOf pixelOf)
{
    const int w = std::min(width, target.width());
    const int h = std::min(height, target.height());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            target.setPixel(x, y, pixelOf(x, y));
}

} // namespace

QRect contentBoundingRect(const QImage& image, bool small)
{
    const int width = image.width();
    const int height = image.height();
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    int minX = width, minY = height, maxX = -1, maxY = -1;
    for (int y = 0; y < height; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            if (line[x] == kPreviewBackground)
                continue;
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
    }
    // maxX is still -1 only when every pixel is background; a 140 x 80 box about the centre then
    // stands in for the content.
    if (maxX < 0) {
        minX = width / 2 - 70;
        maxX = width / 2 + 70;
        minY = height / 2 - 40;
        maxY = height / 2 + 40;
    }
    // A twentieth of the longer side within fixed limits: content spanning 600 pixels gets 30,
    // content spanning 100 gets 15, or 10 when small.
    int margin = std::max(small ? 10 : 15, std::max(maxX - minX, maxY - minY) / 20);
    margin = std::min(margin, small ? 50 : 150);

    const int x0 = minX > margin ? minX - margin : 0;
    const int y0 = minY > margin ? minY - margin : 0;
    const int x1 = maxX < width - margin - 1 ? maxX + margin : width - 1;
    const int y1 = maxY < height - margin - 1 ? maxY + margin : height - 1;
    return QRect(x0, y0, x1 - x0, y1 - y0);
}

QImage scaleImageToSize(const QImage& source, int width, int height, QRgb fill)
{
    const QImage scaled = source.scaled(width, height, Qt::KeepAspectRatio, Qt::FastTransformation)
                              .convertToFormat(QImage::Format_ARGB32);
    QImage target(width, height, QImage::Format_ARGB32);
    // A 200 x 100 source fitted into 100 x 100 becomes 100 x 50, so dy is 25 and rows 0..24 and
    // 75..99 take fill.
    const int dx = (width - scaled.width()) / 2;
    const int dy = (height - scaled.height()) / 2;
    for (int j = 0; j < height; ++j) {
        QRgb* line = reinterpret_cast<QRgb*>(target.scanLine(j));
        const int sy = j - dy;
        for (int i = 0; i < width; ++i) {
            const int sx = i - dx;
            const bool inside = sx >= 0 && sy >= 0 && sx < scaled.width() && sy < scaled.height();
            line[i] = inside ? scaled.pixel(sx, sy) : fill;
        }
    }
    return target;
}

int windowMean(const int* values, int x, int y, int width, int height, int size)
{
    // Size 3 spans 3 x 3 cells and size 10 spans 11 x 11. In a corner size 3 keeps only 4 cells,
    // hence the division by the counted cells.
    const int h = size / 2;
    const int x0 = std::max(0, x - h), x1 = std::min(x + h, width - 1);
    const int y0 = std::max(0, y - h), y1 = std::min(y + h, height - 1);
    long long sum = 0;
    int cells = 0;
    for (int wy = y0; wy <= y1; ++wy)
        for (int wx = x0; wx <= x1; ++wx) {
            sum += values[wy * width + wx];
            ++cells;
        }
    return cells > 0 ? int(sum / cells) : 0;
}

int localContrastStretch(const int* values, int x, int y, int width, int height, int size,
                         int minRange)
{
    const int v = values[y * width + x];
    const int h = size / 2;
    const int x0 = std::max(0, x - h), x1 = std::min(x + h, width - 1);
    const int y0 = std::max(0, y - h), y1 = std::min(y + h, height - 1);
    int lo = 255, hi = 0;
    for (int wy = y0; wy <= y1; ++wy)
        for (int wx = x0; wx <= x1; ++wx) {
            lo = std::min(lo, values[wy * width + wx]);
            hi = std::max(hi, values[wy * width + wx]);
        }
    // minRange must be positive, because this return also keeps hi - lo from being zero in the
    // division below. In a window of 50..150 the value 100 becomes 50 * 255 / 100 = 127.
    if (hi - lo < minRange)
        return v;
    return std::min(std::max((v - lo) * 255 / (hi - lo), 0), 255);
}

void imageLocalAverageFilter(int threshold, const QImage& source, QImage& target, QString method)
{
    const int width = source.width();
    const int height = source.height();
    if (width == 0 || height == 0)
        return;
    std::vector<int> grey = greyBuffer(source);
    if (method == QLatin1String("localAverage")) {
        std::vector<int> mean(grey.size());
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                mean[size_t(y) * width + x] = windowMean(grey.data(), x, y, width, height, 3);
        // The stretch reads mean and writes grey, so a window never sees values already stretched.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                grey[size_t(y) * width + x] =
                    localContrastStretch(mean.data(), x, y, width, height, 10, 80);
    }
    // A grey equal to threshold turns black; white needs a value above it.
    writePixels(target, width, height, [&](int x, int y) {
        return grey[size_t(y) * width + x] > threshold ? QRgb(0xFFFFFFFF) : QRgb(0xFF000000);
    });
}

void imageSmoothFilter(int size, const QImage& source, QImage& target)
{
    const int width = source.width();
    const int height = source.height();
    if (width == 0 || height == 0 || size <= 0)
        return;
    const std::vector<int> grey = greyBuffer(source);
    const int half = size / 2;
    // Reading from the grey copy lets source and target be the same image. An even size reaches
    // one pixel further left and up: 4 covers x - 2 to x + 1.
    writePixels(target, width, height, [&](int x, int y) {
        long long sum = 0;
        for (int ky = 0; ky < size; ++ky) {
            const int row = clampIndex(y - half + ky, height);
            for (int kx = 0; kx < size; ++kx)
                sum += grey[size_t(row) * width + clampIndex(x - half + kx, width)];
        }
        return opaqueGrey(int(sum / (size * size)));
    });
}

void convolveKernel2D(const int* source, int width, int height, const int* kernel, int* target,
                      int size)
{
    // target must not overlap source, whose neighbours are still read for later pixels. The kernel
    // is applied as laid out, not mirrored: with size 3, kernel[0] weighs the pixel at (x - 1, y -
    // 1). The weighted sum has to fit an int.
    const int half = size / 2;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            int sum = 0;
            for (int ky = 0; ky < size; ++ky) {
                const int row = clampIndex(y - half + ky, height);
                for (int kx = 0; kx < size; ++kx)
                    sum += source[row * width + clampIndex(x - half + kx, width)] *
                           kernel[ky * size + kx];
            }
            target[y * width + x] = sum;
        }
}
