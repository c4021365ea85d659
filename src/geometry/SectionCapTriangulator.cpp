#include "geometry/SectionCapTriangulator.h"

#include <algorithm>

using CapGrid::cross;
using CapGrid::insideAngle;
using CapGrid::onSegment;
using CapGrid::orient;
using CapGrid::segmentsMeet;
using CapGrid::Wide;

bool SectionCapTriangulator::triangulate(const std::vector<QVector2D>& points,
                                         const std::vector<std::pair<int, int>>& edges,
                                         std::vector<int>& triangles)
{
    triangles.clear();
    grid_.resize(points.size());
    for (size_t i = 0; i < points.size(); ++i)
        if (!CapGridPoint::fromPlane(points[i], grid_[i]))
            return false;
    outgoing_.assign(points.size(), {});
    for (size_t e = 0; e < edges.size(); ++e) {
        const auto& [from, to] = edges[e];
        if (from < 0 || to < 0 || size_t(std::max(from, to)) >= points.size() || from == to)
            return false;
        outgoing_[size_t(from)].push_back(int(e));
    }
    if (!traceLoops_(edges))
        return false;
    Wide total = 0;
    areas_.clear();
    boxes_.clear();
    for (const Loop& loop : loops_) {
        areas_.push_back(twiceArea_(loop));
        boxes_.push_back(boxOf_(loop));
        if (areas_.back() == 0)
            return false;
        total += areas_.back();
    }
    // A mesh facing inwards gives every loop turned round: fill the face
    // the same way and turn the triangles back at the end.
    const bool inverted = total < 0;
    if (inverted) {
        for (size_t i = 0; i < loops_.size(); ++i) {
            std::reverse(loops_[i].begin(), loops_[i].end());
            areas_[i] = -areas_[i];
        }
    }
    clipper_.startCap(edges);
    std::vector<int> outlines;
    for (size_t i = 0; i < loops_.size(); ++i)
        if (areas_[i] > 0)
            outlines.push_back(int(i));
    std::vector<std::vector<int>> holesOf(loops_.size());
    for (size_t i = 0; i < loops_.size(); ++i) {
        if (areas_[i] > 0)
            continue;
        const int outline = containingOutline_(int(i), outlines);
        if (outline >= 0) {
            holesOf[size_t(outline)].push_back(int(i));
            continue;
        }
        // A clockwise loop no outline holds: the surface folds through
        // itself there, and the solid it bounds is turned inside out. Its
        // cap is filled on its own and turned with it, so that each part
        // still meets every section edge once.
        std::vector<int> ring(loops_[i].rbegin(), loops_[i].rend());
        const size_t first = triangles.size();
        clipper_.clip(ring, grid_, triangles);
        for (size_t t = first; t + 2 < triangles.size(); t += 3)
            std::swap(triangles[t], triangles[t + 2]);
    }
    for (int outline : outlines) {
        std::vector<int> ring = loops_[size_t(outline)];
        std::vector<int>& holes = holesOf[size_t(outline)];
        // Left to right: the way from a hole's leftmost point to the left
        // then meets only the ring and the holes already in it.
        const auto leftmost = [this](const Loop& l) {
            return grid_[size_t(*std::min_element(l.begin(), l.end(), [this](int a, int b) {
                return grid_[size_t(a)] < grid_[size_t(b)];
            }))];
        };
        std::stable_sort(holes.begin(), holes.end(), [&](int a, int b) {
            return leftmost(loops_[size_t(a)]) < leftmost(loops_[size_t(b)]);
        });
        for (int hole : holes)
            bridgeHole_(ring, loops_[size_t(hole)]);
        clipper_.clip(ring, grid_, triangles);
    }
    if (inverted)
        for (size_t t = 0; t + 2 < triangles.size(); t += 3)
            std::swap(triangles[t], triangles[t + 2]);
    return true;
}

// Each loop follows the solid on its left; where several edges leave a
// point, the first one clockwise from the way back keeps to the same face.
bool SectionCapTriangulator::traceLoops_(const std::vector<std::pair<int, int>>& edges)
{
    loops_.clear();
    std::vector<bool> used(edges.size(), false);
    for (size_t first = 0; first < edges.size(); ++first) {
        if (used[first])
            continue;
        used[first] = true;
        Loop loop{edges[first].first};
        int edge = int(first);
        for (size_t steps = 0;; ++steps) {
            const int at = edges[size_t(edge)].second;
            const int next = nextEdge_(at, edges[size_t(edge)].first, int(first), edges, used);
            if (next < 0 || steps > edges.size())
                return false;
            if (next == int(first))
                break;
            used[size_t(next)] = true;
            loop.push_back(at);
            edge = next;
        }
        loops_.push_back(std::move(loop));
    }
    return true;
}

int SectionCapTriangulator::nextEdge_(int at, int comingFrom, int startEdge,
                                      const std::vector<std::pair<int, int>>& edges,
                                      const std::vector<bool>& used) const
{
    const CapGridPoint& o = grid_[size_t(at)];
    const CapGridPoint& back = grid_[size_t(comingFrom)];
    // 0: less than a half turn clockwise from the way back, 1: from a half
    // turn on, 2: the way back itself, taken last.
    const auto half = [&](const CapGridPoint& u) {
        const Wide c = cross(o, back, u);
        if (c < 0)
            return 0;
        if (c > 0)
            return 1;
        const Wide along = Wide(back.x - o.x) * Wide(u.x - o.x) + Wide(back.y - o.y) * Wide(u.y - o.y);
        return along < 0 ? 1 : 2;
    };
    int best = -1;
    int bestHalf = 3;
    for (int e : outgoing_[size_t(at)]) {
        if (used[size_t(e)] && e != startEdge)
            continue;
        const CapGridPoint& u = grid_[size_t(edges[size_t(e)].second)];
        const int h = half(u);
        if (best >= 0) {
            const CapGridPoint& v = grid_[size_t(edges[size_t(best)].second)];
            if (h > bestHalf || (h == bestHalf && orient(o, v, u) <= 0))
                continue;
        }
        best = e;
        bestHalf = h;
    }
    return best;
}

Wide SectionCapTriangulator::twiceArea_(const Loop& loop) const
{
    Wide area = 0;
    const CapGridPoint& o = grid_[size_t(loop.front())];
    for (size_t i = 1; i + 1 < loop.size(); ++i)
        area += cross(o, grid_[size_t(loop[i])], grid_[size_t(loop[i + 1])]);
    return area;
}

SectionCapTriangulator::Box SectionCapTriangulator::boxOf_(const Loop& loop) const
{
    Box b{INT64_MAX, INT64_MAX, INT64_MIN, INT64_MIN};
    for (int i : loop) {
        const CapGridPoint& p = grid_[size_t(i)];
        b.minX = std::min(b.minX, p.x);
        b.minY = std::min(b.minY, p.y);
        b.maxX = std::max(b.maxX, p.x);
        b.maxY = std::max(b.maxY, p.y);
    }
    return b;
}

// The smallest outline the hole lies in, told by the first of its points
// that is not on the outline's border; -1 when none holds it.
int SectionCapTriangulator::containingOutline_(int hole, const std::vector<int>& outlines) const
{
    int best = -1;
    for (int outline : outlines) {
        if (!boxes_[size_t(outline)].holds(boxes_[size_t(hole)]))
            continue;
        if (best >= 0 && areas_[size_t(outline)] >= areas_[size_t(best)])
            continue;
        for (int p : loops_[size_t(hole)]) {
            bool onBorder = false;
            const int winding = windingAround_(grid_[size_t(p)], loops_[size_t(outline)], onBorder);
            if (onBorder)
                continue;
            if (winding != 0)
                best = outline;
            break;
        }
    }
    return best;
}

int SectionCapTriangulator::windingAround_(const CapGridPoint& q, const Loop& loop, bool& onBorder) const
{
    int winding = 0;
    for (size_t i = 0; i < loop.size(); ++i) {
        const CapGridPoint& a = grid_[size_t(loop[i])];
        const CapGridPoint& b = grid_[size_t(loop[(i + 1) % loop.size()])];
        if (onSegment(q, a, b)) {
            onBorder = true;
            return 0;
        }
        if (a.y <= q.y) {
            if (b.y > q.y && orient(a, b, q) > 0)
                ++winding;
        } else if (b.y <= q.y && orient(a, b, q) < 0) {
            --winding;
        }
    }
    return winding;
}

// Joins the hole into the ring by a way from its leftmost point to the
// nearest ring point on its left that sees it; the way is walked there and
// back, so both its ends appear twice in the ring.
void SectionCapTriangulator::bridgeHole_(std::vector<int>& ring, const Loop& hole) const
{
    size_t k = 0;
    for (size_t i = 1; i < hole.size(); ++i)
        if (grid_[size_t(hole[i])] < grid_[size_t(hole[k])])
            k = i;
    const CapGridPoint& m = grid_[size_t(hole[k])];
    std::vector<std::pair<Wide, size_t>> candidates;
    for (size_t i = 0; i < ring.size(); ++i)
        if (grid_[size_t(ring[i])] < m)
            candidates.emplace_back(CapGrid::squaredDistance(grid_[size_t(ring[i])], m), i);
    std::sort(candidates.begin(), candidates.end());
    size_t at = candidates.empty() ? 0 : candidates.front().second;
    for (const auto& c : candidates)
        if (seesFrom_(ring, c.second, m)) {
            at = c.second;
            break;
        }
    std::vector<int> joined;
    joined.reserve(ring.size() + hole.size() + 2);
    joined.insert(joined.end(), ring.begin(), ring.begin() + long(at) + 1);
    for (size_t i = 0; i <= hole.size(); ++i)
        joined.push_back(hole[(k + i) % hole.size()]);
    joined.insert(joined.end(), ring.begin() + long(at), ring.end());
    ring.swap(joined);
}

// Whether the way from ring point at to m leaves into the ring's inside and
// meets no ring edge on its way.
bool SectionCapTriangulator::seesFrom_(const std::vector<int>& ring, size_t at, const CapGridPoint& m) const
{
    const size_t n = ring.size();
    const CapGridPoint& v = grid_[size_t(ring[at])];
    const CapGridPoint& before = grid_[size_t(ring[(at + n - 1) % n])];
    const CapGridPoint& after = grid_[size_t(ring[(at + 1) % n])];
    if (!insideAngle(v, after, before, m))
        return false;
    for (size_t i = 0; i < n; ++i) {
        const CapGridPoint& a = grid_[size_t(ring[i])];
        const CapGridPoint& b = grid_[size_t(ring[(i + 1) % n])];
        if (a == v || b == v) {
            if (onSegment(a == v ? b : a, v, m))
                return false;
            continue;
        }
        if (segmentsMeet(a, b, v, m))
            return false;
    }
    return true;
}
