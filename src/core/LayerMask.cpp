/*
 * Turns a mask picture into an int grid and multiplies a layer by it. loadMaskImage returns a
 * pointer into the caller's grid, so it holds only until that grid is resized or destroyed; it can
 * serve as the mask of applyMaskToLayer. There, layer and mask must both have width x height
 * cells, row by row.
 */
#include "core/LayerMask.h"

#include <QFileInfo>
#include <QImage>

#include <algorithm>

#include "core/ImageFilters.h"

namespace {

void averageRowRuns(const QImage& image, int y, int width, int block, int* row)
{
    for (int start = 0; start < width; start += block) {
        const int end = std::min(start + block, width);
        int sum = 0;
        for (int x = start; x < end; ++x)
            sum += greyOfPixel(image.pixel(x, y));
        // The last run may be shorter and is divided by its own length: width 10 with block 4
        // gives runs of 4, 4 and 2.
        const int mean = sum / (end - start);
        std::fill(row + start, row + end, mean);
    }
}

int mirroredIndex(int index, int width, int height, const std::vector<int>& mirrors)
{
    // In a 4 x 3 grid index 1 goes to 2 by code 0 and from there to 10 by code 1; code 2 alone
    // also gives 10.
    for (auto code = mirrors.rbegin(); code != mirrors.rend(); ++code) {
        const int row = index / width;
        const int column = index % width;
        if (*code == 0)
            index = row * width + (width - 1 - column);
        else if (*code == 1)
            index = (height - 1 - row) * width + column;
        else if (*code == 2)
            index = width * height - 1 - index;
    }
    return index;
}

} // namespace

int* loadMaskImage(QVector<int>& grid, QString path, int width, int height, int block)
{
    if (!QFileInfo::exists(path))
        return nullptr;
    width = std::max(width, 0);
    height = std::max(height, 0);
    const QImage image =
        QImage(path).scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    grid.resize(width * height);
    grid.fill(0);
    if (image.width() == width && image.height() == height) {
        const int run = std::max(block, 1);
        for (int y = 0; y < height; ++y)
            averageRowRuns(image, y, width, run, grid.data() + y * width);
    }
    return grid.data();
}

void applyMaskToLayer(short* layer, const int* mask, int width, int height,
                      const std::vector<int>& mirrors)
{
    const int count = width * height;
    for (int i = 0; i < count; ++i) {
        if (layer[i] == 0)
            continue;
        const int c = mirrors.empty() ? i : mirroredIndex(i, width, height, mirrors);
        // Computed in int and rounded down: 200 under mask 128 becomes 100.
        layer[i] = short(layer[i] * mask[c] / 255);
    }
}
