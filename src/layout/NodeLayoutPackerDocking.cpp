// Docking an item against a side of a node's rectangle: the free depth under
// the side is probed, the side, orientation and offset that grow the node
// least are chosen, and the item is pushed in until it touches.
#include "layout/NodeLayoutPacker.h"

#include <algorithm>
#include <cmath>
#include <deque>

#include "core/printerHelper.h"
#include "layout/LayoutGrid.h"
#include "layout/NodeGeometry.h"

using namespace NodeGeometry;
using printerHelper::rotate2f;

namespace {

// Minimum of every window of the given width sliding over values (the
// windows that stick out at either end included): values.size() + width - 1
// results.
std::vector<int> slidingWindowMin(const std::vector<int>& values, int width)
{
    const int n = int(values.size());
    std::vector<int> out;
    if (n == 0 || width < 1)
        return out;
    out.resize(size_t(n + width - 1));
    std::deque<int> window;
    // The deque holds indices whose values rise from front to back, so the front is the minimum of
    // the current window. Result l covers the values l - width + 1 to l, cut off at the start: {3,
    // 1, 2} with width 2 gives {3, 1, 1, 2}.
    for (int l = 0; l < n; ++l) {
        while (!window.empty() && values[size_t(window.back())] >= values[size_t(l)])
            window.pop_back();
        window.push_back(l);
        while (l - window.front() >= width)
            window.pop_front();
        out[size_t(l)] = values[size_t(window.front())];
    }
    // Windows past the last value take in nothing new and just lose old indices. The deque cannot
    // run empty here, because index n - 1 stays inside the window up to the last k, n + width - 2.
    for (int k = n; k < n + width - 1; ++k) {
        while (k - window.front() >= width)
            window.pop_front();
        out[size_t(k)] = values[size_t(window.front())];
    }
    return out;
}

// a, a + step u, a + 2 step u, ... while within |b - a|.
std::vector<QVector2D> samplesAtStep(const QVector2D& a, const QVector2D& b, float step)
{
    std::vector<QVector2D> out;
    const double length = (b - a).length();
    const QVector2D u = unit(b - a);
    // Each point is computed from k, not from its predecessor, so rounding does not add up. The
    // end b is sampled only when the length is a multiple of the step. The cap bounds the loop for
    // a tiny step.
    for (int k = 0; double(k) * step <= length && k < 10000000; ++k)
        out.push_back(a + u * (float(k) * step));
    return out;
}

} // namespace

// Tries the four sides of the node's rectangle and docks the item at the cheapest. The node's
// outline has to be in the grid already, as the depth probes march until they meet it. Neither
// item changes unless some side is accepted.
bool NodeLayoutPacker::tryMergeSmallNode4Sides_(int nodeIndex, int itemIndex, int mode)
{
    const LayoutItem& node = items_[size_t(nodeIndex)];
    const LayoutItem& item = items_[size_t(itemIndex)];
    const float big = std::max(plateWidth_, plateDepth_), small = std::min(plateWidth_, plateDepth_);
    const float longLength = node.rectLong.length(), shortLength = node.rectShort.length();
    const float growAlongLong = big - longLength, growAlongShort = small - shortLength;
    // Extents in probe steps, rounded down plus one, so the item is not taken for smaller than it
    // is: 10.4 steps count as 11.
    const int f = int(item.rectLong.length() / probeStep_ + 1), j = int(item.rectShort.length() / probeStep_ + 1);
    const QVector2D c[5] = {node.rectOrigin, node.rectOrigin + node.rectLong,
                            node.rectOrigin + node.rectLong + node.rectShort, node.rectOrigin + node.rectShort,
                            node.rectOrigin};
    SidePlacement best;
    bool any = false;
    for (int k = 0; k < 4; ++k) {
        const bool alongLong = k % 2 == 0;
        SideSearch search;
        search.start = c[k];
        search.end = c[k + 1];
        search.item = itemIndex;
        search.extentA = f;
        search.extentB = j;
        search.probeLimit = int((alongLong ? shortLength : longLength) / probeStep_);
        search.room = int((alongLong ? growAlongLong : growAlongShort) / probeStep_);
        // Growth outward from a long side uses the room left along the short axis, and the other
        // way round. A negative count makes the tolerance negative, and searchSide_ then refuses
        // the side.
        const int across = int((alongLong ? growAlongShort : growAlongLong) / probeStep_);
        // Outside mode 0 the growth is also capped by the item's size: extents 50 and 34 give 84 *
        // 0.15 = 12.6, so at most 12 steps.
        search.tolerance = mode == 0 ? across : std::min(int((f + j) * 0.15), across);
        SidePlacement found;
        if (!searchSide_(search, found))
            continue;
        found.side = k;
        // At equal cost the deeper free space wins, except that a short side does not displace a
        // long side already chosen.
        const bool better = !any || found.cost < best.cost ||
                            (found.cost == best.cost && found.freeDepth > best.freeDepth &&
                             (alongLong || best.side % 2 == 1));
        if (better) {
            best = found;
            any = true;
        }
    }
    return any && putSmallSuccCommon_(best, nodeIndex, itemIndex);
}

bool NodeLayoutPacker::searchSide_(const SideSearch& search, SidePlacement& result) const
{
    result = SidePlacement();
    const std::vector<QVector2D> samples = samplesAtStep(search.start, search.end, probeStep_);
    const int n = int(samples.size());
    if (n == 0 || search.tolerance < 0)
        return false;
    // The corners run counterclockwise, so the left normal of a side points into the rectangle.
    const QVector2D inward = leftNormal(unit(search.end - search.start)) * probeStep_;
    std::vector<int> depths(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        depths[size_t(i)] = marchFreeSteps_(samples[size_t(i)], inward, outlineBit, search.probeLimit);
    const int limit = std::min(search.room, search.tolerance);
    for (int orientation = 0; orientation < 2; ++orientation) {
        const int along = orientation == 0 ? search.extentA : search.extentB;
        const int depth = orientation == 0 ? search.extentB : search.extentA;
        const std::vector<int> window = slidingWindowMin(depths, along);
        // Index w is the window's last sample, so these bounds keep the overhang at either end
        // within limit. With 100 samples, along 30 and limit 5, w runs from 24 to 104 and the
        // offset from -5 to 75.
        const int from = std::max(0, along - 1 - limit), to = std::min(n + along - 1, n + limit);
        for (int w = from; w < to; ++w) {
            const int offset = w - along + 1;
            const int before = std::max(0, -offset);
            const int after = std::max(0, offset + along - n);
            // The window minimum is how deep the whole width can sink in; what remains of the
            // item's depth sticks out. A depth of 20 over 15 free steps grows the node by 5.
            const int outward = std::max(0, depth - window[size_t(w)]);
            const int cost = std::max({before, after, outward});
            if (cost > search.tolerance)
                continue;
            if (cost < result.cost || (cost == result.cost && window[size_t(w)] > result.freeDepth)) {
                result.cost = cost;
                result.before = before;
                result.after = after;
                result.outward = outward;
                result.longAlong = orientation == 0;
                result.offset = offset;
                result.freeDepth = window[size_t(w)];
            }
        }
    }
    // If no window was accepted, this tests the cost of a fresh SidePlacement, so that default has
    // to lie above any tolerance.
    return result.cost <= search.tolerance;
}

bool NodeLayoutPacker::putSmallSuccCommon_(const SidePlacement& placement, int nodeIndex, int itemIndex)
{
    LayoutItem& node = items_[size_t(nodeIndex)];
    LayoutItem& item = items_[size_t(itemIndex)];
    const int k = std::max(0, std::min(3, placement.side));
    const QVector2D ic[4] = {item.rectOrigin, item.rectOrigin + item.rectLong,
                             item.rectOrigin + item.rectLong + item.rectShort, item.rectOrigin + item.rectShort};
    // r is the item corner that ends up innermost and first along the side, d the item direction
    // laid along it. The two choices for one orientation are half a turn apart and cover the same
    // rectangle.
    QVector2D r, d;
    if (placement.longAlong) {
        r = k <= 1 ? ic[3] : ic[1];
        d = k <= 1 ? unit(item.rectLong) : -unit(item.rectLong);
    } else {
        r = k <= 2 ? ic[0] : ic[2];
        d = k <= 2 ? unit(item.rectShort) : -unit(item.rectShort);
    }
    const QVector2D nc[4] = {node.rectOrigin, node.rectOrigin + node.rectLong,
                             node.rectOrigin + node.rectLong + node.rectShort, node.rectOrigin + node.rectShort};
    const QVector2D sides[4] = {unit(node.rectLong), unit(node.rectShort), -unit(node.rectLong), -unit(node.rectShort)};
    const QVector2D uk = sides[k];
    const QVector2D inward = leftNormal(uk);
    const QVector2D target = nc[k] + uk * (float(placement.offset) * probeStep_);
    const float a = signedAngle(d, uk);
    // Puts r at the chosen offset and already at the free depth found by the probes. The fit below
    // then pushes on from there by at most half the item's shorter side.
    const QVector2D t = target - rotate2f(r, a) + inward * (float(placement.freeDepth) * probeStep_);
    std::vector<QVector2D> points;
    points.reserve(item.outline.size());
    for (const QVector2D& p : item.outline)
        points.push_back(rotate2f(p, a) + t);
    const float s = fitDistance_(points, inward, item.rectShort.length() * 0.5f);
    item.angle = a;
    item.offset = t + inward * s;
    for (QVector2D& p : points)
        p += inward * s;
    // The node takes a placed copy of the points, while the item's own outline stays in its own
    // frame and is described by angle and offset. Stamping the copy lets later probes meet this
    // item too.
    node.outline.insert(node.outline.end(), points.begin(), points.end());
    stampPoints_(points);
    growNodeRect_(node, ic, a, item.offset);
    return true;
}

// Extends the rectangle along its own axes, without refitting its direction. The ranges start at
// the present rectangle, so it can only grow: a long side of 100 and corners reaching from 90 to
// 112 give 112.
void NodeLayoutPacker::growNodeRect_(LayoutItem& node, const QVector2D itemCorners[4], float angle,
                                     const QVector2D& offset)
{
    const QVector2D nl = unit(node.rectLong), ns = unit(node.rectShort), o = node.rectOrigin;
    double minL = 0.0, maxL = node.rectLong.length(), minS = 0.0, maxS = node.rectShort.length();
    for (int i = 0; i < 4; ++i) {
        const QVector2D q = rotate2f(itemCorners[i], angle) + offset - o;
        const double l = dot(q, nl), s = dot(q, ns);
        minL = std::min(minL, l), maxL = std::max(maxL, l);
        minS = std::min(minS, s), maxS = std::max(maxS, s);
    }
    node.rectOrigin = o + nl * float(minL) + ns * float(minS);
    node.rectLong = nl * float(maxL - minL);
    node.rectShort = ns * float(maxS - minS);
    // Swaps the axes with a quarter turn that keeps rectShort to the left of rectLong. Origin (0,
    // 0), long (4, 0), short (0, 6) become origin (0, 6), long (0, -6), short (4, 0).
    if (strategy_ == 0 && node.rectLong.length() < node.rectShort.length()) {
        const QVector2D formerLong = node.rectLong;
        node.rectOrigin = node.rectOrigin + node.rectShort;
        node.rectLong = -node.rectShort;
        node.rectShort = formerLong;
    }
}
