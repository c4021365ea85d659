/*
 * Places each part's triangles by rotation and shift, then answers two questions about them: the
 * box they cover, and whether two parts come nearer than a gap. The gap query narrows in stages,
 * from whole boxes to the triangles near the other part to a hash grid of buckets, and measures
 * exact distances only for the pairs that remain. The box of a part is computed on first request
 * and kept, while its triangles are walked afresh for each gap query.
 */
#include "layout/LayoutClearance.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <cstdint>

namespace {

using Box = LayoutClearance::Box;

// Bounds are inclusive, so boxes that only touch count as meeting.
bool boxesMeet(const Box& a, const Box& b)
{
    return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1;
}

Box grown(const Box& b, double by)
{
    return Box{b.x0 - by, b.y0 - by, b.x1 + by, b.y1 + by};
}

double orient(double ax, double ay, double bx, double by, double px, double py)
{
    return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
}

// Projects the point onto the segment's line and clamps to its ends. For (3,4) against
// (0,0)-(2,0), t is 6/4, clamped to 1, so the distance is measured to (2,0). A zero-length segment
// takes t = 0 and is measured as a point.
double pointToSegment(double px, double py, double ax, double ay, double bx, double by)
{
    const double dx = bx - ax, dy = by - ay;
    const double length2 = dx * dx + dy * dy;
    double t = length2 > 0.0 ? ((px - ax) * dx + (py - ay) * dy) / length2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(ax + t * dx - px, ay + t * dy - py);
}

template <typename T>
bool containsPoint(const T& t, double px, double py)
{
    const double a = orient(t.x[0], t.y[0], t.x[1], t.y[1], px, py);
    const double b = orient(t.x[1], t.y[1], t.x[2], t.y[2], px, py);
    const double c = orient(t.x[2], t.y[2], t.x[0], t.y[0], px, py);
    // Accepting both signs makes the test independent of winding; a zero puts the point on an edge
    // line, which still counts as inside.
    return (a >= 0 && b >= 0 && c >= 0) || (a <= 0 && b <= 0 && c <= 0);
}

bool edgesCross(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy)
{
    const double d1 = orient(ax, ay, bx, by, cx, cy), d2 = orient(ax, ay, bx, by, dx, dy);
    const double d3 = orient(cx, cy, dx, dy, ax, ay), d4 = orient(cx, cy, dx, dy, bx, by);
    // Strict signs leave out edges that merely touch; triangleGap still gets 0 for those from
    // pointToSegment.
    return d1 * d2 < 0 && d3 * d4 < 0;
}

// 0 when the triangles overlap, else the distance between their closest points.
template <typename T>
double triangleGap(const T& s, const T& t)
{
    for (int k = 0; k < 3; ++k)
        if (containsPoint(t, s.x[k], s.y[k]) || containsPoint(s, t.x[k], t.y[k]))
            return 0.0;
    double gap = INFINITY;
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3;
            // Triangles can overlap with no corner inside the other, as in a six-pointed star, so
            // the corner test alone is not enough.
            if (edgesCross(s.x[i], s.y[i], s.x[i1], s.y[i1], t.x[j], t.y[j], t.x[j1], t.y[j1]))
                return 0.0;
            // Between disjoint triangles the shortest distance always involves a corner of one and
            // an edge of the other, hence both directions.
            gap = std::min({gap, pointToSegment(s.x[i], s.y[i], t.x[j], t.y[j], t.x[j1], t.y[j1]),
                            pointToSegment(t.x[j], t.y[j], s.x[i], s.y[i], s.x[i1], s.y[i1])});
        }
    }
    return gap;
}

} // namespace

// Both vectors are held by reference and must outlive this object.
LayoutClearance::LayoutClearance(const std::vector<LayoutPart>& parts, const std::vector<LayoutPlacement>& placements)
    : parts_(parts), placements_(placements), measures_(parts.size())
{
}

bool LayoutClearance::placedBox(int part, Box& box) const
{
    Measure& m = measures_[size_t(part)];
    if (!m.known) {
        m.known = true;
        bool any = false;
        // The inverted infinite box lets the first triangle set all four sides.
        Box b{INFINITY, INFINITY, -INFINITY, -INFINITY};
        walkPlaced_(part, [&](const Triangle& t) {
            any = true;
            b.x0 = std::min(b.x0, t.box.x0), b.y0 = std::min(b.y0, t.box.y0);
            b.x1 = std::max(b.x1, t.box.x1), b.y1 = std::max(b.y1, t.box.y1);
        });
        m.hasTriangles = any;
        m.box = b;
    }
    box = m.box;
    return m.hasTriangles;
}

bool LayoutClearance::closerThan(int a, int b, double gap) const
{
    Box boxA, boxB;
    // Growing one box by the gap suffices: triangles are never nearer than the boxes around them.
    if (!placedBox(a, boxA) || !placedBox(b, boxB) || !boxesMeet(grown(boxA, gap), boxB))
        return false;
    const std::vector<Triangle> near = trianglesWithin_(a, grown(boxB, gap));
    const std::vector<Triangle> others = trianglesWithin_(b, grown(boxA, gap));
    if (near.empty() || others.empty())
        return false;
    // Buckets of the other part's triangles, so that each triangle is tested
    // only against the ones around it.
    const Box span = grown(boxB, gap);
    // The cell is at least the gap and at most 256 cells span a side: a 100 wide box with gap 5
    // gives a span of 110 and cells of 5.
    const double cell = std::max({gap, (span.x1 - span.x0) / 256.0, (span.y1 - span.y0) / 256.0, 1e-6});
    // Narrowing the row to 32 bits keeps a negative one from spilling into the column's half.
    auto key = [](long long i, long long j) { return (uint64_t(i) << 32) ^ uint64_t(uint32_t(j)); };
    auto column = [&](double x) { return (long long)(std::floor((x - span.x0) / cell)); };
    auto row = [&](double y) { return (long long)(std::floor((y - span.y0) / cell)); };
    std::unordered_map<uint64_t, std::vector<size_t>> buckets;
    for (size_t k = 0; k < others.size(); ++k) {
        const Box& tb = others[k].box;
        for (long long i = column(tb.x0); i <= column(tb.x1); ++i)
            for (long long j = row(tb.y0); j <= row(tb.y1); ++j)
                buckets[key(i, j)].push_back(k);
    }
    // Holds the last near triangle each entry was tested against, since one triangle may lie in
    // several buckets.
    std::vector<size_t> lastSeen(others.size(), SIZE_MAX);
    for (size_t n = 0; n < near.size(); ++n) {
        const Box reach = grown(near[n].box, gap);
        for (long long i = column(reach.x0); i <= column(reach.x1); ++i)
            for (long long j = row(reach.y0); j <= row(reach.y1); ++j) {
                const auto found = buckets.find(key(i, j));
                if (found == buckets.end())
                    continue;
                for (size_t k : found->second) {
                    if (lastSeen[k] == n)
                        continue;
                    lastSeen[k] = n;
                    // The comparison is strict, so parts exactly the gap apart are not closer.
                    if (boxesMeet(reach, others[k].box) && triangleGap(near[n], others[k]) < gap)
                        return true;
                }
            }
    }
    return false;
}

std::vector<LayoutClearance::Triangle> LayoutClearance::trianglesWithin_(int part, const Box& within) const
{
    std::vector<Triangle> out;
    walkPlaced_(part, [&](const Triangle& t) {
        if (boxesMeet(t.box, within))
            out.push_back(t);
    });
    return out;
}

void LayoutClearance::walkPlaced_(int part, const std::function<void(const Triangle&)>& visit) const
{
    const LayoutPart& p = parts_[size_t(part)];
    if (!p.triangles)
        return;
    const LayoutPlacement& placement = placements_[size_t(part)];
    const double c = std::cos(double(placement.angle)), s = std::sin(double(placement.angle));
    const double px = placement.position.x(), py = placement.position.y();
    p.triangles([&](const QVector2D& a, const QVector2D& b, const QVector2D& d) {
        Triangle t;
        const QVector2D* corners[3] = {&a, &b, &d};
        for (int k = 0; k < 3; ++k) {
            const double x = corners[k]->x(), y = corners[k]->y();
            // Turns about the part's own origin before shifting: a quarter turn takes (2,0) to
            // (0,2), and position (10,5) then gives (10,7).
            t.x[k] = x * c - y * s + px;
            t.y[k] = x * s + y * c + py;
        }
        t.box = Box{std::min({t.x[0], t.x[1], t.x[2]}), std::min({t.y[0], t.y[1], t.y[2]}),
                    std::max({t.x[0], t.x[1], t.x[2]}), std::max({t.y[0], t.y[1], t.y[2]})};
        visit(t);
    });
}
