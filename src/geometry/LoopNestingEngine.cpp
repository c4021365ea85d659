#include "geometry/LoopNestingEngine.h"

#include <algorithm>

#include "core/PathContainment.h"
#include "core/PathUtils.h"
#include "core/printerHelper.h"

using printerHelper::pathContainPathInt;
using printerHelper::polygonArea2Int;

static int sizeKey(const LoopNestingEngine::BoxRecord& r)
{
    return (r.xmax - r.xmin) + (r.ymax - r.ymin);
}

static bool boxContains(const LoopNestingEngine::BoxRecord& outer, const LoopNestingEngine::BoxRecord& inner)
{
    return inner.xmin >= outer.xmin && inner.ymin >= outer.ymin && outer.xmax >= inner.xmax
        && outer.ymax >= inner.ymax;
}

LoopNestingEngine::LoopNestingEngine(int minimumSlabWidth) : minimumSlabWidth_(minimumSlabWidth) {}

void LoopNestingEngine::build(const std::vector<std::vector<Vec2i>>& loops)
{
    boxRecords.clear();
    children.clear();
    parent.clear();
    positive.clear();
    depth.clear();
    if (loops.empty())
        return;
    const size_t n = loops.size();
    positive.resize(n);
    for (size_t i = 0; i < n; ++i)
        positive[i] = polygonArea2Int(loops[i]) >= 0;
    for (size_t i = 0; i < n; ++i) {
        BoxRecord r{int(i), 1000000000, -1000000000, 1000000000, -1000000000};
        for (const Vec2i& p : loops[i]) {
            r.xmin = std::min(r.xmin, p.x);
            r.xmax = std::max(r.xmax, p.x);
            r.ymin = std::min(r.ymin, p.y);
            r.ymax = std::max(r.ymax, p.y);
        }
        boxRecords.push_back(r);
    }
    std::sort(boxRecords.begin(), boxRecords.end(),
              [](const BoxRecord& a, const BoxRecord& b) { return sizeKey(a) > sizeKey(b); });
    resetForest_(n);
    discover_(loops);
}

void LoopNestingEngine::discover_(const std::vector<std::vector<Vec2i>>& loops)
{
    discoverForest_(
        int(boxRecords.size()), [this](int p) { return boxRecords[size_t(p)].index; },
        [&](int t, int j) {
            const BoxRecord& outer = boxRecords[size_t(t)];
            const BoxRecord& inner = boxRecords[size_t(j)];
            return boxContains(outer, inner)
                && pathContainPathInt(loops[size_t(outer.index)], loops[size_t(inner.index)]);
        });
}
