/*
 * Builds the forest in two stages: build() records the orientation and bounding box of the loops,
 * then a search feeds pairs of them to the base class's discoverForest_. Up to slabThreshold
 * loops, the search runs once over boxes sorted by size; above that it runs per x slab, on the
 * loops bucketed there. Both ways settle a new pair with contains_, the box test first and the
 * exact path test second. In the slab way, the parent links and the processed and attached flags
 * carry results from one bucket to the next.
 */
#include "geometry/LoopNestingEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/PathContainment.h"
#include "core/PathUtils.h"
#include "core/printerHelper.h"

using printerHelper::pathContainPathInt;
using printerHelper::polygonArea2Int;

// Half the box perimeter. A box that contains another never has the smaller key, so a descending
// sort puts a possible container no later than its contents, save for ties: a 10 by 4 box (14)
// comes before a 6 by 3 box (9).
static int sizeKey(const LoopNestingEngine::BoxRecord& r)
{
    return (r.xmax - r.xmin) + (r.ymax - r.ymin);
}

// Touching sides count as contained, so two equal boxes contain each other and only the path test
// can tell such loops apart.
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
    // The clears above left parent empty, and the slab search reads it by loop index, so the
    // forest is reset to n loops before either search.
    resetForest_(n);
    // The slab search uses a loop's index as its position in boxRecords, so it has to run while
    // the records are still in loop order, before the sort below.
    if (int(n) > slabThreshold) {
        discoverBySlabs_(loops);
        return;
    }
    std::sort(boxRecords.begin(), boxRecords.end(),
              [](const BoxRecord& a, const BoxRecord& b) { return sizeKey(a) > sizeKey(b); });
    discover_(loops);
}

bool LoopNestingEngine::contains_(const std::vector<std::vector<Vec2i>>& loops, const BoxRecord& outer,
                                  const BoxRecord& inner) const
{
    return boxContains(outer, inner) && pathContainPathInt(loops[size_t(outer.index)], loops[size_t(inner.index)]);
}

void LoopNestingEngine::discover_(const std::vector<std::vector<Vec2i>>& loops)
{
    discoverForest_(
        int(boxRecords.size()), [this](int p) { return boxRecords[size_t(p)].index; },
        [&](int t, int j) { return contains_(loops, boxRecords[size_t(t)], boxRecords[size_t(j)]); });
}

// Cuts the x range into slabs that each hold about threshold loops, by
// bisection down to the minimum slab width. Slab k is (b[k], b[k + 1]].
std::vector<int> LoopNestingEngine::slabBoundaries_(int threshold) const
{
    const int n = int(boxRecords.size());
    std::vector<int> starts;
    std::vector<int> ends;
    for (const BoxRecord& r : boxRecords) {
        starts.push_back(r.xmin);
        ends.push_back(r.xmax);
    }
    std::sort(starts.begin(), starts.end());
    std::sort(ends.begin(), ends.end());
    const int x0 = starts.front();
    const int x1 = ends.back();
    auto countUpTo = [](const std::vector<int>& sorted, int x) {
        return int(std::upper_bound(sorted.begin(), sorted.end(), x) - sorted.begin());
    };
    // A width of 0 would make the bisection test mid - left >= w hold even when the two meet.
    const int w = std::max(1, minimumSlabWidth_);
    // Slabs are open on the left, so starting one below x0 puts the loops that begin at x0 inside
    // the first slab.
    std::vector<int> bounds{x0 - 1};
    int mid = 0;
    int ended = 0;
    for (;;) {
        const int lo = bounds.back();
        ended = countUpTo(ends, lo);
        int right = x1;
        int left = lo;
        // Summed in 64 bits, as two coordinates near 1200000000 already add up to more than an int
        // holds.
        mid = int((int64_t(right) + lo) / 2);
        if (mid - lo < w)
            break;
        do {
            const int started = countUpTo(starts, mid);
            // Loops started by mid less those ended by lo are the ones meeting (lo, mid]. With 30
            // started and 8 ended, 22 meet it: at threshold 22 the slab may still grow (21 < 22),
            // at 21 it must shrink.
            if (started - ended - 1 < threshold)
                left = mid;
            else
                right = mid;
            mid = int((int64_t(left) + right) / 2);
        } while (mid - left >= w);
        // A slab that cannot grow ends the cutting rather than repeat itself.
        if (right == x1 || mid <= lo)
            break;
        bounds.push_back(mid);
    }
    // ended still belongs to the last slab start tried. If more than twice the threshold of loops
    // reach past it, the rest is cut once more.
    if (n - ended > 2 * threshold && mid > bounds.back())
        bounds.push_back(mid);
    bounds.push_back(x1);
    return bounds;
}

// The plain discovery per slab bucket. Loops met in an earlier bucket keep
// what was found there: between two of them only the recorded parent link
// is followed, and a loop is attached only once.
void LoopNestingEngine::discoverBySlabs_(const std::vector<std::vector<Vec2i>>& loops)
{
    const int n = int(boxRecords.size());
    // Grows with the root of the loop count: 900 loops give 20, and fewer than 100 would go
    // negative but for the clamp.
    const int threshold = std::max(0, int(std::sqrt(double(n)) - 10));
    const std::vector<int> bounds = slabBoundaries_(threshold);
    const size_t slabs = bounds.size() - 1;
    std::vector<int> byStart(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        byStart[size_t(i)] = i;
    std::sort(byStart.begin(), byStart.end(),
              [this](int a, int b) { return boxRecords[size_t(a)].xmin < boxRecords[size_t(b)].xmin; });
    std::vector<std::vector<int>> buckets(slabs);
    size_t s = 0;
    for (int i : byStart) {
        const BoxRecord& r = boxRecords[size_t(i)];
        // Starts come in ascending order, so s only moves forward.
        while (s + 1 < slabs && r.xmin > bounds[s + 1])
            ++s;
        buckets[s].push_back(i);
        // With bounds 0, 10, 20, 30 a loop from 5 to 18 lands in buckets 0 and 1. A container
        // starts no later and ends no earlier than its contents, so it is present in the first
        // bucket of any loop it holds.
        for (size_t k = s + 1; k < slabs; ++k) {
            buckets[k].push_back(i);
            if (bounds[k + 1] >= r.xmax)
                break;
        }
    }
    std::vector<bool> processed(size_t(n), false);
    std::vector<bool> attached(size_t(n), false);
    std::vector<BoxRecord> records;
    for (const std::vector<int>& bucket : buckets) {
        if (std::all_of(bucket.begin(), bucket.end(), [&](int i) { return processed[size_t(i)]; }))
            continue;
        records.clear();
        for (int i : bucket)
            records.push_back(boxRecords[size_t(i)]);
        std::sort(records.begin(), records.end(),
                  [](const BoxRecord& a, const BoxRecord& b) { return sizeKey(a) > sizeKey(b); });
        // A snapshot, because processed changes while this bucket is searched. Reading the live
        // flags would make two loops first met here look already compared, and their containment
        // would never be tested.
        const std::vector<bool> seenBefore = processed;
        discoverForest_(
            int(records.size()), [&records](int p) { return records[size_t(p)].index; },
            [&](int t, int j) {
                const int ct = records[size_t(t)].index;
                const int cj = records[size_t(j)].index;
                if (seenBefore[size_t(ct)] && seenBefore[size_t(cj)])
                    return parent[size_t(cj)] == ct;
                return contains_(loops, records[size_t(t)], records[size_t(j)]);
            },
            [&](int root) { processed[size_t(root)] = true; },
            [&](int container, int child) {
                processed[size_t(child)] = true;
                if (attached[size_t(child)] || parent[size_t(child)] == container)
                    return;
                attached[size_t(child)] = true;
                attach_(container, child);
            });
    }
}
