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
        // The triangles were taken out and reordered since the last fills.
        gridBuilt_ = false;
        grid_.clear();
        seen_.clear();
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
    // the walls beside it where another does not. Where every fill crosses
    // something, the one that crosses the fewest triangles.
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
        for (int c = 0; bestCrossings > 0; ++c) {
            std::vector<Triangle> other;
            if (c < 2) {
                const int axis = (facing + 1 + c) % 3;
                if (std::abs(normal[axis]) <= 1e-6f * normal.length())
                    continue;
                other = earClipped_(loop, axis, normal[axis] >= 0);
            } else if (size_t(c - 2) < loop.size() && loop.size() <= fanLimit) {
                const size_t from = size_t(c - 2);
                for (size_t i = 1; i + 1 < loop.size(); ++i)
                    other.push_back({loop[from], loop[(from + i) % loop.size()], loop[(from + i + 1) % loop.size()]});
            } else {
                break;
            }
            const size_t n = crossings_(other);
            if (n < bestCrossings) {
                best.swap(other);
                bestCrossings = n;
            }
        }
        for (size_t i = 0; i < best.size(); ++i)
            addToGrid_(int(triangles_.size() + i), best[i]);
        triangles_.insert(triangles_.end(), best.begin(), best.end());
        return true;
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
        if (!gridBuilt_)
            buildGrid_();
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

    // Whether the triangle passes through a triangle of the surface near it
    // that shares no corner with it.
    bool crossesSurface_(const Triangle& t)
    {
        int lo[3], hi[3];
        cellRange_(t, lo, hi);
        ++stamp_;
        for (int x = lo[0]; x <= hi[0]; ++x)
            for (int y = lo[1]; y <= hi[1]; ++y)
                for (int z = lo[2]; z <= hi[2]; ++z) {
                    const auto it = grid_.find(cellKey_(x, y, z));
                    if (it != grid_.end() && crossesAnyOf_(t, it->second))
                        return true;
                }
        return false;
    }

    // The cell's triangles not yet looked at for this question.
    bool crossesAnyOf_(const Triangle& t, const std::vector<int>& cell)
    {
        for (int k : cell) {
            if (seen_[size_t(k)] == stamp_)
                continue;
            seen_[size_t(k)] = stamp_;
            const Triangle& o = triangles_[size_t(k)];
            if (!sharesCorner_(t, o) && cross_(t, o))
                return true;
        }
        return false;
    }

    void buildGrid_()
    {
        gridBuilt_ = true;
        double sum = 0;
        for (const Triangle& t : triangles_)
            for (int k = 0; k < 3; ++k)
                sum += double((vertices_[size_t(t[size_t(k)])] - vertices_[size_t(t[size_t((k + 1) % 3)])]).length());
        cell_ = triangles_.empty() ? 1.0 : std::max(2.0 * sum / (3.0 * double(triangles_.size())), 1e-3);
        for (size_t i = 0; i < triangles_.size(); ++i)
            addToGrid_(int(i), triangles_[i]);
    }

    void addToGrid_(int index, const Triangle& t)
    {
        if (!gridBuilt_)
            return;
        int lo[3], hi[3];
        cellRange_(t, lo, hi);
        for (int x = lo[0]; x <= hi[0]; ++x)
            for (int y = lo[1]; y <= hi[1]; ++y)
                for (int z = lo[2]; z <= hi[2]; ++z)
                    grid_[cellKey_(x, y, z)].push_back(index);
        if (seen_.size() <= size_t(index))
            seen_.resize(size_t(index) + 1, 0);
    }

    void cellRange_(const Triangle& t, int* lo, int* hi) const
    {
        for (int a = 0; a < 3; ++a) {
            float l = vertices_[size_t(t[0])][a], h = l;
            for (int k = 1; k < 3; ++k) {
                l = std::min(l, vertices_[size_t(t[size_t(k)])][a]);
                h = std::max(h, vertices_[size_t(t[size_t(k)])][a]);
            }
            lo[a] = int(std::floor(double(l) / cell_));
            hi[a] = int(std::floor(double(h) / cell_));
        }
    }

    static CornerKey cellKey_(int x, int y, int z) { return {uint32_t(x), uint32_t(y), uint32_t(z)}; }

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
        // Two triangles that meet off a common plane meet along a segment
        // whose ends lie on edges of one or the other.
        for (int k = 0; k < 3; ++k) {
            if (pierces_(a[size_t(k)], a[size_t((k + 1) % 3)], b))
                return true;
            if (pierces_(b[size_t(k)], b[size_t((k + 1) % 3)], a))
                return true;
        }
        return false;
    }

    // Whether the segment passes through the triangle's inside, both ends
    // clearly off its plane and clearly inside its edges.
    bool pierces_(int from, int to, const Triangle& t) const
    {
        const QVector3D& fp = vertices_[size_t(from)];
        const QVector3D& tp = vertices_[size_t(to)];
        const double p[3] = {fp.x(), fp.y(), fp.z()}, q[3] = {tp.x(), tp.y(), tp.z()};
        double c[3][3];
        for (int k = 0; k < 3; ++k)
            for (int a = 0; a < 3; ++a)
                c[k][a] = vertices_[size_t(t[size_t(k)])][a];
        const auto sub = [](const double* x, const double* y, double* out) {
            for (int a = 0; a < 3; ++a)
                out[a] = x[a] - y[a];
        };
        const auto crossOf = [](const double* x, const double* y, double* out) {
            out[0] = x[1] * y[2] - x[2] * y[1];
            out[1] = x[2] * y[0] - x[0] * y[2];
            out[2] = x[0] * y[1] - x[1] * y[0];
        };
        const auto dotOf = [](const double* x, const double* y) { return x[0] * y[0] + x[1] * y[1] + x[2] * y[2]; };
        double e1[3], e2[3], n[3], w[3];
        sub(c[1], c[0], e1);
        sub(c[2], c[0], e2);
        crossOf(e1, e2, n);
        const double nl = std::sqrt(dotOf(n, n));
        if (!(nl > 0))
            return false;
        sub(p, c[0], w);
        const double dp = dotOf(n, w) / nl;
        sub(q, c[0], w);
        const double dq = dotOf(n, w) / nl;
        const double off = 1e-6;
        if (!((dp > off && dq < -off) || (dp < -off && dq > off)))
            return false;
        const double s = dp / (dp - dq);
        const double x[3] = {p[0] + (q[0] - p[0]) * s, p[1] + (q[1] - p[1]) * s, p[2] + (q[2] - p[2]) * s};
        for (int k = 0; k < 3; ++k) {
            double e[3], r[3], m[3];
            sub(c[(k + 1) % 3], c[k], e);
            sub(x, c[k], r);
            crossOf(e, r, m);
            const double el = std::sqrt(dotOf(e, e));
            if (!(el > 0) || !(dotOf(m, n) / (nl * el) > off))
                return false;
        }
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
    // Triangles by the cubes their boxes meet, for the fills' crossing
    // tests; made at the first fill and kept up as triangles are added.
    bool gridBuilt_ = false;
    double cell_ = 1.0;
    std::unordered_map<CornerKey, std::vector<int>, CornerHash> grid_;
    std::vector<int> seen_;
    int stamp_ = 0;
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
