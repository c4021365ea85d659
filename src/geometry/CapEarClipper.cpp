#include "geometry/CapEarClipper.h"

#include <algorithm>

using CapGrid::insideAngle;
using CapGrid::orient;

void CapEarClipper::clip(const std::vector<int>& ring, const std::vector<CapGridPoint>& points,
                         std::vector<int>& triangles)
{
    points_ = &points;
    ring_ = ring;
    const int n = int(ring.size());
    if (n < 3)
        return;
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

bool CapEarClipper::isEar_(int node) const
{
    const int a = prev_[size_t(node)], c = next_[size_t(node)];
    const CapGridPoint &A = at_(a), &B = at_(node), &C = at_(c);
    if (orient(A, B, C) <= 0)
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

// The first convex corner from start, else start: clipping it keeps the
// cap closed where no true ear is left.
int CapEarClipper::forcedEar_(int start) const
{
    int node = start;
    do {
        if (orient(at_(prev_[size_t(node)]), at_(node), at_(next_[size_t(node)])) > 0)
            return node;
        node = next_[size_t(node)];
    } while (node != start);
    return start;
}

void CapEarClipper::cut_(int node, std::vector<int>& triangles)
{
    const int a = prev_[size_t(node)], c = next_[size_t(node)];
    triangles.insert(triangles.end(), {ring_[size_t(a)], ring_[size_t(node)], ring_[size_t(c)]});
    next_[size_t(a)] = c;
    prev_[size_t(c)] = a;
    gone_[size_t(node)] = true;
}
