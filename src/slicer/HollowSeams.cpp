#include "slicer/HollowSeams.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "geometry/PointKeyTable.h"
#include "geometry/TriangleCrossings.h"

namespace {

using Triangle = std::array<int, 3>;

uint32_t bitsOf(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

struct CornerKey
{
    uint32_t x, y, z;
    bool operator==(const CornerKey& o) const { return x == o.x && y == o.y && z == o.z; }
};

struct CornerHash
{
    size_t operator()(const CornerKey& k) const
    {
        return size_t(k.x) * 73856093u ^ size_t(k.y) * 19349663u ^ size_t(k.z) * 83492791u;
    }
};

uint64_t edgeKey(int a, int b)
{
    const auto lo = uint32_t(std::min(a, b)), hi = uint32_t(std::max(a, b));
    return (uint64_t(lo) << 32) | hi;
}

// The corners of border edges at one height, bucketed in the plane.
class LevelBuckets
{
public:
    static constexpr float cell = 0.25f;

    void add(int vertex, const QVector3D& p) { buckets_[key_(bitsOf(p.z()), cellOf_(p.x()), cellOf_(p.y()))].push_back(vertex); }

    // Corners near the segment's box, each once.
    void near(const QVector3D& a, const QVector3D& b, float margin, std::vector<int>& out) const
    {
        out.clear();
        const uint32_t z = bitsOf(a.z());
        const int x0 = cellOf_(std::min(a.x(), b.x()) - margin), x1 = cellOf_(std::max(a.x(), b.x()) + margin);
        const int y0 = cellOf_(std::min(a.y(), b.y()) - margin), y1 = cellOf_(std::max(a.y(), b.y()) + margin);
        for (int x = x0; x <= x1; ++x)
            for (int y = y0; y <= y1; ++y) {
                const auto it = buckets_.find(key_(z, x, y));
                if (it != buckets_.end())
                    out.insert(out.end(), it->second.begin(), it->second.end());
            }
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
    }

private:
    static int cellOf_(float v) { return int(std::floor(v / cell)); }
    static CornerKey key_(uint32_t z, int x, int y) { return {z, uint32_t(x), uint32_t(y)}; }
    std::unordered_map<CornerKey, std::vector<int>, CornerHash> buckets_;
};

class Welder
{
public:
    explicit Welder(const std::vector<QVector3D>& corners)
    {
        std::unordered_map<CornerKey, int, CornerHash> index;
        for (size_t i = 0; i + 2 < corners.size(); i += 3) {
            Triangle t;
            for (int k = 0; k < 3; ++k) {
                const QVector3D& p = corners[i + size_t(k)];
                const CornerKey key{bitsOf(p.x()), bitsOf(p.y()), bitsOf(p.z())};
                const auto found = index.emplace(key, int(vertices_.size()));
                if (found.second)
                    vertices_.push_back(p);
                t[size_t(k)] = found.first->second;
            }
            triangles_.push_back(t);
        }
    }

    // One round of splits; false when no corner lay inside another edge.
    bool splitPass()
    {
        const PointKeyTable<int>& uses = countEdgeUses_();
        auto border = [&](int a, int b) {
            const int* count = uses.find(edgeKey(a, b));
            return count && *count == 1;
        };
        LevelBuckets buckets;
        std::unordered_set<int> added;
        for (const Triangle& t : triangles_)
            for (int k = 0; k < 3; ++k) {
                const int a = t[size_t(k)], b = t[size_t((k + 1) % 3)];
                if (vertices_[size_t(a)].z() != vertices_[size_t(b)].z() || !border(a, b))
                    continue;
                for (int v : {a, b})
                    if (added.insert(v).second)
                        buckets.add(v, vertices_[size_t(v)]);
            }
        bool changed = false;
        std::vector<Triangle> next;
        next.reserve(triangles_.size());
        std::vector<int> candidates;
        std::vector<std::pair<float, int>> inside;
        for (const Triangle& t : triangles_) {
            bool split = false;
            for (int k = 0; k < 3 && !split; ++k) {
                const int a = t[size_t(k)], b = t[size_t((k + 1) % 3)], c = t[size_t((k + 2) % 3)];
                const QVector3D& pa = vertices_[size_t(a)];
                const QVector3D& pb = vertices_[size_t(b)];
                if (pa.z() != pb.z() || !border(a, b))
                    continue;
                buckets.near(pa, pb, HollowSeams::tolerance, candidates);
                cornersInside_(a, b, candidates, inside);
                if (inside.empty())
                    continue;
                int from = a;
                for (const auto& [along, v] : inside) {
                    next.push_back({from, v, c});
                    from = v;
                }
                next.push_back({from, b, c});
                split = true;
            }
            if (!split)
                next.push_back(t);
            changed = changed || split;
        }
        triangles_.swap(next);
        return changed;
    }

    // A triangle and its own mirror image cover the same spot twice and
    // leave each of their edges used four times: both go.
    bool dropMirrorPairs()
    {
        std::unordered_map<CornerKey, std::vector<size_t>, CornerHash> bySet;
        for (size_t i = 0; i < triangles_.size(); ++i)
            bySet[sortedKey_(triangles_[i])].push_back(i);
        std::vector<bool> drop(triangles_.size(), false);
        bool any = false;
        for (size_t i = 0; i < triangles_.size(); ++i) {
            if (drop[i])
                continue;
            for (size_t j : bySet[sortedKey_(triangles_[i])])
                if (j != i && !drop[j] && mirrored_(triangles_[i], triangles_[j])) {
                    drop[i] = drop[j] = true;
                    any = true;
                    break;
                }
        }
        if (any) {
            std::vector<Triangle> kept;
            for (size_t i = 0; i < triangles_.size(); ++i)
                if (!drop[i])
                    kept.push_back(triangles_[i]);
            triangles_.swap(kept);
        }
        return any;
    }

    // Takes out every triangle on an edge used more than twice or twice the
    // same way, where the stitches' pieces overlap, and with widen every
    // triangle that touches such an edge's corners; and every triangle at
    // the corners of a fill that crossed something and of what it crossed.
    // The holes this opens are filled after.
    bool dropTangles(bool widen)
    {
        const PointKeyTable<int>& uses = countEdgeUses_();
        PointKeyTable<int>& sameWay = sameWayUses_;
        sameWay.clear();
        for (const Triangle& t : triangles_)
            for (int k = 0; k < 3; ++k) {
                const int a = t[size_t(k)], b = t[size_t((k + 1) % 3)];
                ++*sameWay.emplace((uint64_t(uint32_t(a)) << 32) | uint32_t(b), 0).first;
            }
        const auto tangledEdge = [&](int a, int b) {
            return *uses.find(edgeKey(a, b)) > 2 || *sameWay.find((uint64_t(uint32_t(a)) << 32) | uint32_t(b)) > 1;
        };
        std::unordered_set<int> corners;
        for (const Triangle& t : triangles_)
            for (int k = 0; k < 3; ++k)
                if (tangledEdge(t[size_t(k)], t[size_t((k + 1) % 3)]))
                    corners.insert({t[size_t(k)], t[size_t((k + 1) % 3)]});
        if (corners.empty() && crossingCorners_.empty())
            return false;
        std::vector<Triangle> kept;
        kept.reserve(triangles_.size());
        for (const Triangle& t : triangles_) {
            bool tangled = false;
            for (int k = 0; k < 3 && !tangled; ++k)
                tangled = (widen ? corners.count(t[size_t(k)]) > 0
                                 : tangledEdge(t[size_t(k)], t[size_t((k + 1) % 3)])) ||
                          crossingCorners_.count(t[size_t(k)]) > 0;
            if (!tangled)
                kept.push_back(t);
        }
        crossingCorners_.clear();
        triangles_.swap(kept);
        return true;
    }

    // Edge-connected pieces that enclose next to nothing: what the fills
    // closed on their own beside the surface.
    void dropEmptyShells()
    {
        std::vector<int> parent(triangles_.size());
        for (size_t i = 0; i < parent.size(); ++i)
            parent[i] = int(i);
        const auto root = [&](int i) {
            while (parent[size_t(i)] != i)
                i = parent[size_t(i)] = parent[size_t(parent[size_t(i)])];
            return i;
        };
        PointKeyTable<int>& firstOnEdge = firstOnEdge_;
        firstOnEdge.clear();
        for (size_t i = 0; i < triangles_.size(); ++i)
            for (int k = 0; k < 3; ++k) {
                const auto found = firstOnEdge.emplace(edgeKey(triangles_[i][size_t(k)], triangles_[i][size_t((k + 1) % 3)]), int(i));
                if (!found.second)
                    parent[size_t(root(int(i)))] = root(*found.first);
            }
        std::unordered_map<int, double> volume;
        for (size_t i = 0; i < triangles_.size(); ++i) {
            const QVector3D& a = vertices_[size_t(triangles_[i][0])];
            const QVector3D& b = vertices_[size_t(triangles_[i][1])];
            const QVector3D& c = vertices_[size_t(triangles_[i][2])];
            volume[root(int(i))] += double(QVector3D::dotProduct(a, QVector3D::crossProduct(b, c))) / 6.0;
        }
        std::vector<Triangle> kept;
        kept.reserve(triangles_.size());
        for (size_t i = 0; i < triangles_.size(); ++i)
            if (std::abs(volume[root(int(i))]) >= HollowSeams::emptyVolume)
                kept.push_back(triangles_[i]);
        triangles_.swap(kept);
    }

    // Closes every loop of open edges that is left, facing like the
    // triangles around it.
    bool fillHoles()
    {
        // The triangles were taken out and reordered since the last fills.
        gridBuilt_ = false;
        const PointKeyTable<int>& uses = countEdgeUses_();
        // Fill direction: against the open edge of its triangle.
        std::map<int, std::vector<int>> next;
        for (const Triangle& t : triangles_)
            for (int k = 0; k < 3; ++k) {
                const int a = t[size_t(k)], b = t[size_t((k + 1) % 3)];
                if (*uses.find(edgeKey(a, b)) == 1)
                    next[b].push_back(a);
            }
        bool any = false;
        while (!next.empty()) {
            std::vector<int> walk{next.begin()->first};
            for (;;) {
                auto it = next.find(walk.back());
                if (it == next.end())
                    break;
                const int to = it->second.back();
                it->second.pop_back();
                if (it->second.empty())
                    next.erase(it);
                const auto seen = std::find(walk.begin(), walk.end(), to);
                if (seen != walk.end()) {
                    std::vector<int> loop(seen, walk.end());
                    walk.erase(seen + 1, walk.end());
                    any = fillLoop_(loop) || any;
                    if (walk.size() == 1 && next.find(walk.back()) == next.end())
                        break;
                    continue;
                }
                walk.push_back(to);
            }
        }
        return any;
    }

    void write(std::vector<QVector3D>& corners) const
    {
        corners.clear();
        corners.reserve(triangles_.size() * 3);
        for (const Triangle& t : triangles_)
            for (int v : t)
                corners.push_back(vertices_[size_t(v)]);
    }

private:
    // How many triangles have each edge, either way round.
    const PointKeyTable<int>& countEdgeUses_()
    {
        edgeUses_.clear();
        for (const Triangle& t : triangles_)
            for (int k = 0; k < 3; ++k)
                ++*edgeUses_.emplace(edgeKey(t[size_t(k)], t[size_t((k + 1) % 3)]), 0).first;
        return edgeUses_;
    }

    static CornerKey sortedKey_(Triangle t)
    {
        std::sort(t.begin(), t.end());
        return {uint32_t(t[0]), uint32_t(t[1]), uint32_t(t[2])};
    }
    static bool mirrored_(const Triangle& a, const Triangle& b)
    {
        for (int k = 0; k < 3; ++k)
            if (a[0] == b[size_t(k)])
                return a[1] == b[size_t((k + 2) % 3)] && a[2] == b[size_t((k + 1) % 3)];
        return false;
    }

    // The fill of a loop that crosses no triangle near it: first ear
    // clipping in the plane the loop faces most, then in the other axis
    // planes, then a fan from each corner. A loop that runs over several
    // levels is far from flat, and one projection can fold its fill through
    // the walls beside it where another does not; last the triangulation of
    // least area among those crossing the fewest. Where every fill crosses
    // something, the one that crosses the fewest triangles, marked for the
    // next round to clear.
    bool fillLoop_(const std::vector<int>& loop)
    {
        if (loop.size() < 3)
            return false;
        QVector3D normal;
        for (size_t i = 0; i < loop.size(); ++i) {
            const QVector3D& p = vertices_[size_t(loop[i])];
            const QVector3D& q = vertices_[size_t(loop[(i + 1) % loop.size()])];
            normal += QVector3D((p.y() - q.y()) * (p.z() + q.z()), (p.z() - q.z()) * (p.x() + q.x()),
                                (p.x() - q.x()) * (p.y() + q.y()));
        }
        const int facing = std::abs(normal.x()) > std::abs(normal.y())
                               ? (std::abs(normal.x()) > std::abs(normal.z()) ? 0 : 2)
                               : (std::abs(normal.y()) > std::abs(normal.z()) ? 1 : 2);
        std::vector<Triangle> best = earClipped_(loop, facing, normal[facing] >= 0);
        size_t bestCrossings = loop.size() == 3 ? 0 : crossings_(best);
        const size_t fanLimit = 64;
        const size_t fans = loop.size() <= fanLimit ? loop.size() : 0;
        const size_t leastAreaLimit = 128;
        for (int c = 0; bestCrossings > 0; ++c) {
            std::vector<Triangle> other;
            if (c < 2) {
                const int axis = (facing + 1 + c) % 3;
                if (std::abs(normal[axis]) <= 1e-6f * normal.length())
                    continue;
                other = earClipped_(loop, axis, normal[axis] >= 0);
            } else if (size_t(c - 2) < fans) {
                const size_t from = size_t(c - 2);
                for (size_t i = 1; i + 1 < loop.size(); ++i)
                    other.push_back({loop[from], loop[(from + i) % loop.size()], loop[(from + i + 1) % loop.size()]});
            } else if (size_t(c - 2) == fans && loop.size() <= leastAreaLimit) {
                other = leastArea_(loop);
            } else {
                break;
            }
            const size_t n = crossings_(other);
            if (n < bestCrossings) {
                best.swap(other);
                bestCrossings = n;
            }
        }
        if (bestCrossings > 0)
            markCrossing_(best);
        if (gridBuilt_)
            for (const Triangle& t : best)
                nearby_.add(t);
        triangles_.insert(triangles_.end(), best.begin(), best.end());
        return true;
    }

    // The triangulation of the loop that crosses the fewest triangles near
    // it and, among those, covers the least area: a loop twisted over many
    // levels can have no flat projection whose ears all stay clear of the
    // walls beside it. Triangles keep the loop's order, so they face like
    // the other fills.
    std::vector<Triangle> leastArea_(const std::vector<int>& loop)
    {
        const size_t n = loop.size();
        struct Cost
        {
            size_t crossings = 0;
            double area = 0;
            bool operator<(const Cost& o) const
            {
                return crossings != o.crossings ? crossings < o.crossings : area < o.area;
            }
            Cost operator+(const Cost& o) const { return {crossings + o.crossings, area + o.area}; }
        };
        std::vector<Cost> cost(n * n);
        std::vector<size_t> apex(n * n, 0);
        for (size_t span = 2; span < n; ++span)
            for (size_t i = 0; i + span < n; ++i) {
                const size_t j = i + span;
                Cost best{SIZE_MAX / 4, 0};
                for (size_t k = i + 1; k < j; ++k) {
                    const Triangle t{loop[i], loop[k], loop[j]};
                    const QVector3D& a = vertices_[size_t(t[0])];
                    const QVector3D u = vertices_[size_t(t[1])] - a, v = vertices_[size_t(t[2])] - a;
                    const double area = double(QVector3D::crossProduct(u, v).length()) / 2;
                    const Cost own{crossesSurface_(t) ? size_t(1) : size_t(0), area};
                    const Cost total = cost[i * n + k] + cost[k * n + j] + own;
                    if (total < best) {
                        best = total;
                        apex[i * n + j] = k;
                    }
                }
                cost[i * n + j] = best;
            }
        std::vector<Triangle> out;
        std::vector<std::pair<size_t, size_t>> spans{{0, n - 1}};
        while (!spans.empty()) {
            const auto [i, j] = spans.back();
            spans.pop_back();
            if (j < i + 2)
                continue;
            const size_t k = apex[i * n + j];
            out.push_back({loop[i], loop[k], loop[j]});
            spans.push_back({i, k});
            spans.push_back({k, j});
        }
        return out;
    }

    // A fill that still crosses something marks its corners and those of
    // what it crosses, so that the next round clears the patch around them
    // and fills the wider hole, whose loop runs elsewhere.
    void markCrossing_(const std::vector<Triangle>& fill)
    {
        for (size_t i = 0; i < fill.size(); ++i) {
            const Triangle& t = fill[i];
            bool crossed = false;
            for (size_t j = 0; j < fill.size(); ++j)
                if (j != i && !sharesCorner_(t, fill[j]) && cross_(t, fill[j])) {
                    crossingCorners_.insert(fill[j].begin(), fill[j].end());
                    crossed = true;
                }
            const int k = crossedSurface_(t);
            if (k >= 0) {
                const Triangle& o = nearby_.triangle(k);
                crossingCorners_.insert(o.begin(), o.end());
                crossed = true;
            }
            if (crossed)
                crossingCorners_.insert(t.begin(), t.end());
        }
    }

    // Ear clipping in the plane across the axis, facing its way when
    // positive; where no ear is left the rest is closed as a fan.
    std::vector<Triangle> earClipped_(std::vector<int> loop, int axis, bool positive) const
    {
        std::vector<Triangle> out;
        const int u = (axis + 1) % 3, v = (axis + 2) % 3;
        const double sign = positive ? 1.0 : -1.0;
        auto cross = [&](int a, int b, int c) {
            const QVector3D &pa = vertices_[size_t(a)], &pb = vertices_[size_t(b)], &pc = vertices_[size_t(c)];
            return sign * ((double(pb[u]) - pa[u]) * (double(pc[v]) - pa[v]) -
                           (double(pb[v]) - pa[v]) * (double(pc[u]) - pa[u]));
        };
        while (loop.size() > 3) {
            bool clipped = false;
            for (size_t i = 0; i < loop.size() && !clipped; ++i) {
                const size_t n = loop.size();
                const int a = loop[(i + n - 1) % n], b = loop[i], c = loop[(i + 1) % n];
                if (cross(a, b, c) <= 0)
                    continue;
                bool empty = true;
                for (size_t k = 0; k < n && empty; ++k) {
                    const int p = loop[k];
                    if (p == a || p == b || p == c)
                        continue;
                    empty = !(cross(a, b, p) >= 0 && cross(b, c, p) >= 0 && cross(c, a, p) >= 0);
                }
                if (!empty)
                    continue;
                out.push_back({a, b, c});
                loop.erase(loop.begin() + long(i));
                clipped = true;
            }
            if (!clipped)
                break;
        }
        for (size_t i = 1; i + 1 < loop.size(); ++i)
            out.push_back({loop[0], loop[i], loop[i + 1]});
        return out;
    }

    // How many of the fill's triangles pass through a triangle of the
    // surface, or through another of the fill, that shares no corner with
    // them.
    size_t crossings_(const std::vector<Triangle>& fill)
    {
        size_t count = 0;
        for (size_t i = 0; i < fill.size(); ++i) {
            const Triangle& t = fill[i];
            bool crossed = false;
            for (size_t j = 0; j < fill.size() && !crossed; ++j)
                crossed = j != i && !sharesCorner_(t, fill[j]) && cross_(t, fill[j]);
            if (!crossed)
                crossed = crossesSurface_(t);
            count += crossed ? 1 : 0;
        }
        return count;
    }

    // The first triangle of the surface near it that the triangle passes
    // through and shares no corner with, or -1.
    int crossedSurface_(const Triangle& t)
    {
        if (!gridBuilt_) {
            gridBuilt_ = true;
            nearby_.reset(triangles_);
        }
        return nearby_.firstCrossed(nearby_.pointsOf(t), t);
    }
    bool crossesSurface_(const Triangle& t) { return crossedSurface_(t) >= 0; }

    static bool sharesCorner_(const Triangle& a, const Triangle& b)
    {
        for (int p : a)
            for (int q : b)
                if (p == q)
                    return true;
        return false;
    }

    bool cross_(const Triangle& a, const Triangle& b) const
    {
        return TriangleCrossings::cross(nearby_.pointsOf(a).data(), nearby_.pointsOf(b).data());
    }

    // Corners strictly between a and b, within the tolerance of the edge,
    // ordered from a.
    void cornersInside_(int a, int b, const std::vector<int>& candidates,
                        std::vector<std::pair<float, int>>& out) const
    {
        out.clear();
        const QVector3D& pa = vertices_[size_t(a)];
        const QVector3D& pb = vertices_[size_t(b)];
        const double dx = double(pb.x()) - pa.x(), dy = double(pb.y()) - pa.y();
        const double length = std::sqrt(dx * dx + dy * dy);
        if (!(length > 0))
            return;
        const double tol = HollowSeams::tolerance;
        for (int v : candidates) {
            if (v == a || v == b)
                continue;
            const QVector3D& p = vertices_[size_t(v)];
            const double px = double(p.x()) - pa.x(), py = double(p.y()) - pa.y();
            const double along = (px * dx + py * dy) / length;
            const double across = std::abs(px * dy - py * dx) / length;
            if (along > tol && along < length - tol && across <= tol)
                out.emplace_back(float(along), v);
        }
        std::sort(out.begin(), out.end());
    }

    std::vector<QVector3D> vertices_;
    std::vector<Triangle> triangles_;
    // Tables of the passes, kept so that their memory serves the next one.
    PointKeyTable<int> edgeUses_;
    PointKeyTable<int> sameWayUses_;
    PointKeyTable<int> firstOnEdge_;
    // Triangles near each fill, for its crossing tests: made at the first
    // fill and kept up as fills are added.
    TriangleCrossings nearby_{vertices_};
    bool gridBuilt_ = false;
    // Corners about fills that cross the surface or themselves, for the
    // next round to clear.
    std::unordered_set<int> crossingCorners_;
};

} // namespace

void HollowSeams::weld(std::vector<QVector3D>& triangles)
{
    Welder welder(triangles);
    // A split edge can uncover a corner inside one of the new edges; a few
    // rounds take every one.
    bool changed = false;
    for (int round = 0; round < 8 && welder.splitPass(); ++round)
        changed = true;
    changed = welder.dropMirrorPairs() || changed;
    changed = welder.fillHoles() || changed;
    // Each round that still finds a tangle clears a wider patch around it.
    for (int round = 0; round < 6 && welder.dropTangles(round > 0); ++round) {
        welder.fillHoles();
        welder.dropEmptyShells();
        changed = true;
    }
    if (changed)
        welder.write(triangles);
}
