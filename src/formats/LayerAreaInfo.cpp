#include "formats/LayerAreaInfo.h"

#include <algorithm>
#include <climits>
#include <vector>

LayerAreaInfo computeLayerAreaInfo(const uint16_t* image, int width, int height)
{
    LayerAreaInfo r;
    if (!image || width < 3 || height < 3)
        return r;
    const size_t count = size_t(width) * size_t(height);
    std::vector<uint8_t> marked(count, 0);
    std::vector<int> queue;
    r.minArea = INT_MAX;
    r.minX = width;
    r.minY = height;
    auto visit = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return;
        const size_t at = size_t(y) * size_t(width) + size_t(x);
        if (image[at] == 0 || marked[at])
            return;
        marked[at] = 1;
        queue.push_back(int(at));
    };
    for (int y = 1; y < height - 1; ++y) {
        for (int x = 1; x < width - 1; ++x) {
            const size_t at = size_t(y) * size_t(width) + size_t(x);
            if (image[at] == 0)
                continue;
            r.minX = std::min(r.minX, x);
            r.maxX = std::max(r.maxX, x);
            r.minY = std::min(r.minY, y);
            r.maxY = std::max(r.maxY, y);
            if (marked[at])
                continue;
            queue.clear();
            visit(x, y);
            for (size_t q = 0; q < queue.size(); ++q) {
                const int px = queue[q] % width;
                const int py = queue[q] / width;
                visit(px - 1, py);
                visit(px, py + 1);
                visit(px + 1, py);
                visit(px, py - 1);
            }
            const int size = int(queue.size());
            r.totalPixel += size;
            r.maxArea = std::max(r.maxArea, size);
            r.minArea = std::min(r.minArea, size);
            ++r.areaCount;
        }
    }
    if (r.areaCount == 0)
        return LayerAreaInfo();
    return r;
}
