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
    // triangle that touches such an edge's corners; the holes this opens are
    // filled after.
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
        if (corners.empty())
            return false;
        std::vector<Triangle> kept;
        kept.reserve(triangles_.size());
        for (const Triangle& t : triangles_) {
            bool tangled = false;
            for (int k = 0; k < 3 && !tangled; ++k)
                tangled = widen ? corners.count(t[size_t(k)]) > 0 : tangledEdge(t[size_t(k)], t[size_t((k + 1) % 3)]);
            if (!tangled)
                kept.push_back(t);
        }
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

    // Ear clipping in the plane the loop faces most (Newell's normal);
    // where no ear is left the rest is closed as a fan.
    bool fillLoop_(std::vector<int> loop)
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
        const int axis = std::abs(normal.x()) > std::abs(normal.y())
                             ? (std::abs(normal.x()) > std::abs(normal.z()) ? 0 : 2)
                             : (std::abs(normal.y()) > std::abs(normal.z()) ? 1 : 2);
        const int u = (axis + 1) % 3, v = (axis + 2) % 3;
        const double sign = normal[axis] >= 0 ? 1.0 : -1.0;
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
                triangles_.push_back({a, b, c});
                loop.erase(loop.begin() + long(i));
                clipped = true;
            }
            if (!clipped)
                break;
        }
        for (size_t i = 1; i + 1 < loop.size(); ++i)
            triangles_.push_back({loop[0], loop[i], loop[i + 1]});
        return true;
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
