#include "geometry/CapEarClipper.h"

#include <algorithm>
#include <deque>
#include <map>

using CapGrid::insideAngle;
using CapGrid::orient;

namespace {

uint64_t joinKey(int a, int b)
{
    const auto [low, high] = std::minmax(a, b);
    return (uint64_t(uint32_t(low)) << 32) | uint32_t(high);
}

} // namespace

void CapEarClipper::startCap(const std::vector<std::pair<int, int>>& edges)
{
    joined_.clear();
    for (const auto& [a, b] : edges)
        joined_.insert(joinKey(a, b));
}

void CapEarClipper::clip(const std::vector<int>& ring, const std::vector<CapGridPoint>& points,
                         std::vector<int>& triangles)
{
    points_ = &points;
    ring_ = ring;
    const int n = int(ring.size());
    if (n < 3)
        return;
    // Bridges into holes are edges of the ring too.
    for (int i = 0; i < n; ++i)
        joined_.insert(joinKey(ring[size_t(i)], ring[size_t((i + 1) % n)]));
    const size_t first = triangles.size();
    prev_.resize(size_t(n));
    next_.resize(size_t(n));
    gone_.assign(size_t(n), false);
    for (int i = 0; i < n; ++i) {
        prev_[size_t(i)] = (i + n - 1) % n;
        next_[size_t(i)] = (i + 1) % n;
    }
    sortByX_();
    int left = n;
    int node = 0;
    int tried = 0;
    while (left > 3) {
        if (isEar_(node)) {
            const int after = next_[size_t(node)];
            cut_(node, triangles);
            --left;
            tried = 0;
            node = after;
            continue;
        }
        node = next_[size_t(node)];
        if (++tried < left)
            continue;
        // A whole round without an ear: the ring is not simple here.
        const int forced = forcedEar_(node);
        node = next_[size_t(forced)];
        cut_(forced, triangles);
        --left;
        tried = 0;
    }
    triangles.insert(triangles.end(), {ring_[size_t(prev_[size_t(node)])], ring_[size_t(node)],
                                       ring_[size_t(next_[size_t(node)])]});
    flipToDelaunay_(ring, triangles, first);
}

namespace {

// Whether d lies inside the circle through the counter-clockwise a, b, c;
// in long double, which only the shape of the triangles depends on.
bool inCircle(const CapGridPoint& a, const CapGridPoint& b, const CapGridPoint& c, const CapGridPoint& d)
{
    using R = long double;
    const R adx = R(a.x - d.x), ady = R(a.y - d.y), bdx = R(b.x - d.x), bdy = R(b.y - d.y);
    const R cdx = R(c.x - d.x), cdy = R(c.y - d.y);
    const R det = (adx * adx + ady * ady) * (bdx * cdy - cdx * bdy) + (bdx * bdx + bdy * bdy) * (cdx * ady - adx * cdy)
                + (cdx * cdx + cdy * cdy) * (adx * bdy - bdx * ady);
    return det > 0;
}

using EdgeKey = std::pair<int, int>;

EdgeKey keyOf(int a, int b)
{
    return a < b ? EdgeKey(a, b) : EdgeKey(b, a);
}

} // namespace

// Lawson's flips over the inner edges of the ring's triangles, from first
// on; the ring's own edges stay. An edge whose ends the ring passes more
// than once may belong to more than two triangles and is left as it is.
void CapEarClipper::flipToDelaunay_(const std::vector<int>& ring, std::vector<int>& triangles, size_t first)
{
    const std::vector<CapGridPoint>& pts = *points_;
    std::map<EdgeKey, int> fixed;
    for (size_t i = 0; i < ring.size(); ++i)
        ++fixed[keyOf(ring[i], ring[(i + 1) % ring.size()])];
    std::map<EdgeKey, std::vector<size_t>> around;
    const auto note = [&](size_t t) {
        for (int k = 0; k < 3; ++k)
            around[keyOf(triangles[t + size_t(k)], triangles[t + size_t(k + 1) % 3])].push_back(t);
    };
    const auto forget = [&](size_t t) {
        for (int k = 0; k < 3; ++k) {
            std::vector<size_t>& list = around[keyOf(triangles[t + size_t(k)], triangles[t + size_t(k + 1) % 3])];
            list.erase(std::remove(list.begin(), list.end(), t), list.end());
        }
    };
    std::deque<EdgeKey> queue;
    for (size_t t = first; t + 2 < triangles.size(); t += 3) {
        note(t);
        for (int k = 0; k < 3; ++k)
            queue.push_back(keyOf(triangles[t + size_t(k)], triangles[t + size_t(k + 1) % 3]));
    }
    // Each flip makes the triangulation strictly more Delaunay in exact
    // arithmetic; the bound only guards against rounding in the circle test.
    size_t flipsLeft = 16 * ring.size() + 64;
    while (!queue.empty() && flipsLeft > 0) {
        const EdgeKey e = queue.front();
        queue.pop_front();
        if (fixed.count(e))
            continue;
        const auto found = around.find(e);
        if (found == around.end() || found->second.size() != 2)
            continue;
        const size_t t1 = found->second[0], t2 = found->second[1];
        // Turn t1 to (a, b, c) with a -> b the edge, t2 to (b, a, d).
        int k1 = 0, k2 = 0;
        while (k1 < 3 && keyOf(triangles[t1 + size_t(k1)], triangles[t1 + size_t(k1 + 1) % 3]) != e)
            ++k1;
        while (k2 < 3 && keyOf(triangles[t2 + size_t(k2)], triangles[t2 + size_t(k2 + 1) % 3]) != e)
            ++k2;
        const int a = triangles[t1 + size_t(k1)], b = triangles[t1 + size_t(k1 + 1) % 3];
        const int c = triangles[t1 + size_t(k1 + 2) % 3], d = triangles[t2 + size_t(k2 + 2) % 3];
        if (triangles[t2 + size_t(k2)] != b || c == d)
            continue;
        const CapGridPoint &A = pts[size_t(a)], &B = pts[size_t(b)], &C = pts[size_t(c)], &D = pts[size_t(d)];
        if (orient(A, B, C) <= 0 || orient(B, A, D) <= 0 || orient(A, D, C) <= 0 || orient(D, B, C) <= 0)
            continue;
        if (!inCircle(A, B, C, D) || around.count(keyOf(c, d)) || joined_.count(joinKey(c, d)))
            continue;
        forget(t1);
        forget(t2);
        joined_.erase(joinKey(a, b));
        joined_.insert(joinKey(c, d));
        triangles[t1] = a, triangles[t1 + 1] = d, triangles[t1 + 2] = c;
        triangles[t2] = d, triangles[t2 + 1] = b, triangles[t2 + 2] = c;
        note(t1);
        note(t2);
        --flipsLeft;
        for (const EdgeKey& next : {keyOf(a, d), keyOf(d, b), keyOf(b, c), keyOf(c, a)})
            queue.push_back(next);
    }
}

void CapEarClipper::sortByX_()
{
    byX_.resize(ring_.size());
    for (size_t i = 0; i < byX_.size(); ++i)
        byX_[i] = int(i);
    std::sort(byX_.begin(), byX_.end(), [this](int a, int b) {
        const CapGridPoint &p = at_(a), &q = at_(b);
        return p.x < q.x || (p.x == q.x && a < b);
    });
}

bool CapEarClipper::freshDiagonal_(int node) const
{
    const int a = ring_[size_t(prev_[size_t(node)])], c = ring_[size_t(next_[size_t(node)])];
    return a != c && !joined_.count(joinKey(a, c));
}

bool CapEarClipper::isEar_(int node) const
{
    const int a = prev_[size_t(node)], c = next_[size_t(node)];
    const CapGridPoint &A = at_(a), &B = at_(node), &C = at_(c);
    if (orient(A, B, C) <= 0 || !freshDiagonal_(node))
        return false;
    const int64_t minX = std::min({A.x, B.x, C.x}), maxX = std::max({A.x, B.x, C.x});
    const int64_t minY = std::min({A.y, B.y, C.y}), maxY = std::max({A.y, B.y, C.y});
    auto it = std::lower_bound(byX_.begin(), byX_.end(), minX,
                               [this](int k, int64_t x) { return at_(k).x < x; });
    for (; it != byX_.end() && at_(*it).x <= maxX; ++it) {
        const int other = *it;
        if (gone_[size_t(other)] || other == a || other == node || other == c)
            continue;
        const CapGridPoint& P = at_(other);
        if (P.y >= minY && P.y <= maxY && blocks_(other, a, node, c))
            return false;
    }
    return true;
}

// Whether another ring node keeps the triangle a, b, c from being an ear:
// it lies in the triangle or on its border, or it is a copy of a corner
// with an edge running into the triangle there.
bool CapEarClipper::blocks_(int other, int a, int b, int c) const
{
    const CapGridPoint &P = at_(other), &A = at_(a), &B = at_(b), &C = at_(c);
    if (P == A)
        return edgeRunsInto_(other, A, B, C);
    if (P == B)
        return edgeRunsInto_(other, B, C, A);
    if (P == C)
        return edgeRunsInto_(other, C, A, B);
    return orient(A, B, P) >= 0 && orient(B, C, P) >= 0 && orient(C, A, P) >= 0;
}

bool CapEarClipper::edgeRunsInto_(int other, const CapGridPoint& corner, const CapGridPoint& from,
                                  const CapGridPoint& to) const
{
    return insideAngle(corner, from, to, at_(prev_[size_t(other)]))
        || insideAngle(corner, from, to, at_(next_[size_t(other)]));
}

// The first convex corner from start whose diagonal is new, else the first
// corner whose diagonal is new, else the first convex one, else start:
// clipping it keeps the cap closed where no true ear is left.
int CapEarClipper::forcedEar_(int start) const
{
    const auto convex = [this](int node) {
        return orient(at_(prev_[size_t(node)]), at_(node), at_(next_[size_t(node)])) > 0;
    };
    int fresh = -1, firstConvex = -1;
    int node = start;
    do {
        const bool isFresh = freshDiagonal_(node), isConvex = convex(node);
        if (isFresh && isConvex)
            return node;
        if (isFresh && fresh < 0)
            fresh = node;
        if (isConvex && firstConvex < 0)
            firstConvex = node;
        node = next_[size_t(node)];
    } while (node != start);
    return fresh >= 0 ? fresh : firstConvex >= 0 ? firstConvex : start;
}

void CapEarClipper::cut_(int node, std::vector<int>& triangles)
{
    const int a = prev_[size_t(node)], c = next_[size_t(node)];
    triangles.insert(triangles.end(), {ring_[size_t(a)], ring_[size_t(node)], ring_[size_t(c)]});
    joined_.insert(joinKey(ring_[size_t(a)], ring_[size_t(c)]));
    next_[size_t(a)] = c;
    prev_[size_t(c)] = a;
    gone_[size_t(node)] = true;
}
