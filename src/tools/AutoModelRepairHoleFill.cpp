#include "tools/AutoModelRepairHoleFill.h"

#include <QQuaternion>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <utility>

#include "core/printerHelper.h"
#include "geometry/GridCoordinate.h"
#include "geometry/Triangulate.h"
#include "tools/AutoModelRepairPatchRaise.h"

namespace {

constexpr double flatGridScale = 200.0;
constexpr int solidTriangleMask = 4;

long long cross2(long long ax, long long ay, long long bx, long long by)
{
    return ax * by - ay * bx;
}

int sign(long long v)
{
    return (v > 0) - (v < 0);
}

// Whether the closed segments ab and cd share a point (exact on the grid).
bool segmentsMeet(long long ax, long long ay, long long bx, long long by, long long cx, long long cy,
                  long long dx, long long dy)
{
    if (std::max(ax, bx) < std::min(cx, dx) || std::max(cx, dx) < std::min(ax, bx)
        || std::max(ay, by) < std::min(cy, dy) || std::max(cy, dy) < std::min(ay, by))
        return false;
    const int d1 = sign(cross2(bx - ax, by - ay, cx - ax, cy - ay));
    const int d2 = sign(cross2(bx - ax, by - ay, dx - ax, dy - ay));
    const int d3 = sign(cross2(dx - cx, dy - cy, ax - cx, ay - cy));
    const int d4 = sign(cross2(dx - cx, dy - cy, bx - cx, by - cy));
    if (d1 * d2 > 0 || d3 * d4 > 0)
        return false;
    // Collinear: the boxes overlap, so the segments do.
    return true;
}

// How far two adjacent triangles bend against each other: 0 flat and
// facing alike, 2 folded flat onto each other. A triangle without area
// counts as a full fold; a missing neighbour as no bend.
float bend(const QVector3D& a, const QVector3D& b)
{
    if (b.isNull())
        return 0.0f;
    if (a.isNull())
        return 2.0f;
    return 1.0f - QVector3D::dotProduct(a, b);
}

// No bend sharper than the limit first, then fewest triangles through the
// surface, then least bending, then least area.
struct Cost
{
    bool overLimit = false;
    int crossings = 0;
    float bend = std::numeric_limits<float>::infinity();
    double area = 0.0;

    bool finite() const { return std::isfinite(bend); }
    bool operator<(const Cost& o) const
    {
        if (finite() != o.finite())
            return finite();
        if (overLimit != o.overLimit)
            return !overLimit;
        if (crossings != o.crossings)
            return crossings < o.crossings;
        return bend < o.bend || (bend == o.bend && area < o.area);
    }
};

} // namespace

AutoModelRepairHoleFill::AutoModelRepairHoleFill(Triangulate& planar, const Loop& loop, EdgeTaken taken,
                                                 Crosses crosses)
    : planar_(planar),
      loop_(loop),
      taken_(std::move(taken)),
      crossesSurface_(std::move(crosses)),
      n_(int(loop.points.size()))
{
}

AutoModelRepairHoleFill::Patch AutoModelRepairHoleFill::fill()
{
    Patch patch;
    if (n_ < 3)
        return patch;
    if (n_ == 3) {
        patch.triangles.push_back({0, 1, 2});
        return patch;
    }
    // A flat patch that passes through another part of the body gives way
    // to the patch in space that passes through less of it.
    Patch flat;
    const bool flatFilled = fillFlat_(flat);
    const int flatCrossing = flatFilled ? crossingCount_(flat.triangles, flat) : 0;
    if (flatFilled && flatCrossing == 0)
        return flat;
    std::vector<int> whole(static_cast<size_t>(n_));
    for (int i = 0; i < n_; ++i)
        whole[size_t(i)] = i;
    fillInSpace_(whole, patch);
    if (flatFilled && flatCrossing <= crossingCount_(patch.triangles, patch))
        patch = flat;
    if (crossingCount_(patch.triangles, patch) > 0)
        raiseOffTheBody_(patch);
    return patch;
}

void AutoModelRepairHoleFill::raiseOffTheBody_(Patch& patch)
{
    std::vector<QVector3D> points = loop_.points;
    points.insert(points.end(), patch.extraPoints.begin(), patch.extraPoints.end());
    auto crosses = [this](const std::array<int, 3>& t, const std::vector<QVector3D>& at) {
        std::array<QVector3D, 3> corners;
        std::array<int, 3> onLoop;
        for (size_t k = 0; k < 3; ++k) {
            corners[k] = at[size_t(t[k])];
            onLoop[k] = t[k] < n_ ? t[k] : -1;
        }
        return crossesSurface_(corners, onLoop);
    };
    AutoModelRepairPatchRaise(points, patch.triangles, n_, crosses).run();
    patch.extraPoints.assign(points.begin() + n_, points.end());
}

bool AutoModelRepairHoleFill::isLoopEdge_(int a, int b) const
{
    return b == (a + 1) % n_ || a == (b + 1) % n_;
}

QVector3D AutoModelRepairHoleFill::besideNormal_(int from, int to) const
{
    return to == (from + 1) % n_ ? loop_.besideNormals[size_t(from)] : QVector3D();
}

// The loop seen along its area normal, on the triangulator's grid: it must
// be a simple polygon there, turning counter-clockwise, and the constrained
// triangulation of it must use its own points only.
bool AutoModelRepairHoleFill::fillFlat_(Patch& patch)
{
    const std::vector<QVector3D>& p = loop_.points;
    QVector3D across;
    for (int i = 0; i < n_; ++i)
        across += QVector3D::crossProduct(p[size_t(i)] - p[0], p[size_t((i + 1) % n_)] - p[0]);
    if (across.isNull())
        return false;
    const QQuaternion rotation = QQuaternion::rotationTo(across, QVector3D(0, 0, 1));
    planar_.clear();
    DelaunayTriangulate& dt = *planar_.delaunay;
    const size_t count = size_t(n_);
    std::vector<long long> xs(count), ys(count);
    std::vector<Vec2i> grid(count);
    for (int i = 0; i < n_; ++i) {
        if (!GridCoordinate::toGrid(rotation.rotatedVector(p[size_t(i)]).toVector2D(), flatGridScale, grid[size_t(i)]))
            return false;
        // Two points on one grid point: not a clean outline.
        if (dt.addPnt(grid[size_t(i)]) != i)
            return false;
        xs[size_t(i)] = grid[size_t(i)].x;
        ys[size_t(i)] = grid[size_t(i)].y;
    }
    if (!projectsSimply_(xs, ys))
        return false;
    long long twiceArea = 0;
    for (int i = 0; i < n_; ++i)
        twiceArea += cross2(xs[size_t(i)], ys[size_t(i)], xs[size_t((i + 1) % n_)], ys[size_t((i + 1) % n_)]);
    if (twiceArea <= 0)
        return false;

    std::vector<Vec2i> segments;
    for (int i = 0; i < n_; ++i) {
        segments.push_back(grid[size_t(i)]);
        segments.push_back(grid[size_t((i + 1) % n_)]);
    }
    planar_.preprocessPathSegs(segments, true);
    for (size_t k = 0; k + 1 < planar_.segPnts.size(); k += 2) {
        int a = 0, b = 0;
        dt.addEdgePnts(planar_.segPnts[k], planar_.segPnts[k + 1], a, b);
        if (a != b)
            planar_.constraintEdges.insert(printerHelper::edgeKey(a, b));
    }
    if (int(dt.points.size()) != n_)
        return false;
    dt.triangulate();
    planar_.run();
    std::vector<int> solid;
    planar_.getTriIndices(solidTriangleMask, solid);
    std::vector<std::array<int, 3>> triangles;
    for (size_t t = 0; t + 2 < solid.size(); t += 3) {
        std::array<int, 3> tri{solid[t], solid[t + 1], solid[t + 2]};
        if (tri[0] >= n_ || tri[1] >= n_ || tri[2] >= n_)
            return false;
        // In loop order, each triangle runs the way the loop does.
        std::sort(tri.begin(), tri.end());
        triangles.push_back(tri);
    }
    if (!isTriangulatedDisk_(triangles))
        return false;
    patch.triangles.insert(patch.triangles.end(), triangles.begin(), triangles.end());
    return true;
}

bool AutoModelRepairHoleFill::projectsSimply_(const std::vector<long long>& xs, const std::vector<long long>& ys) const
{
    auto at = [&](int i) { return std::make_pair(xs[size_t(i % n_)], ys[size_t(i % n_)]); };
    for (int i = 0; i < n_; ++i) {
        const auto a = at(i), b = at(i + 1), c = at(i + 2);
        // A spike: the next edge runs back along this one.
        if (cross2(b.first - a.first, b.second - a.second, c.first - b.first, c.second - b.second) == 0
            && (a.first - b.first) * (c.first - b.first) + (a.second - b.second) * (c.second - b.second) > 0)
            return false;
        for (int j = i + 2; j < n_; ++j) {
            if (i == 0 && j == n_ - 1)
                continue;
            const auto c0 = at(j), d0 = at(j + 1);
            if (segmentsMeet(a.first, a.second, b.first, b.second, c0.first, c0.second, d0.first, d0.second))
                return false;
        }
    }
    return true;
}

// Exactly n - 2 triangles, each loop edge in one of them, every other edge
// in two and none the mesh has already.
bool AutoModelRepairHoleFill::isTriangulatedDisk_(const std::vector<std::array<int, 3>>& triangles) const
{
    if (int(triangles.size()) != n_ - 2)
        return false;
    std::map<std::pair<int, int>, int> uses;
    for (const std::array<int, 3>& t : triangles)
        for (int k = 0; k < 3; ++k) {
            const int a = std::min(t[size_t(k)], t[size_t((k + 1) % 3)]);
            const int b = std::max(t[size_t(k)], t[size_t((k + 1) % 3)]);
            ++uses[{a, b}];
        }
    int loopEdges = 0;
    for (const auto& use : uses) {
        const int a = use.first.first, b = use.first.second;
        if (isLoopEdge_(a, b)) {
            if (use.second != 1)
                return false;
            ++loopEdges;
        } else if (use.second != 2 || taken_(a, b)) {
            return false;
        }
    }
    return loopEdges == n_;
}

void AutoModelRepairHoleFill::fillInSpace_(const std::vector<int>& loop, Patch& patch)
{
    const int m = int(loop.size());
    if (m <= wholeLoopLimit) {
        // The crossings are looked for in every triangle the choice weighs
        // only where the first choice passes through the surface.
        Patch least;
        float sharpest = 0.0f;
        if (!fillByLeastBending_(loop, least, false, std::numeric_limits<float>::infinity(), &sharpest)) {
            fillFromCentre_(loop, patch);
            return;
        }
        if (crossingCount_(least.triangles, least) > 0 && m <= crossingCheckedLimit) {
            least.triangles.clear();
            fillByLeastBending_(loop, least, true, std::max(sharpest, foldLimit), &sharpest);
        }
        patch.triangles.insert(patch.triangles.end(), least.triangles.begin(), least.triangles.end());
        return;
    }
    // Across the middle, where the loop comes closest to itself.
    const std::vector<QVector3D>& p = loop_.points;
    int split = -1;
    float best = std::numeric_limits<float>::infinity();
    for (int s = 0; s < m / 2; ++s) {
        const int a = loop[size_t(s)], b = loop[size_t(s + m / 2)];
        const float d = (p[size_t(a)] - p[size_t(b)]).lengthSquared();
        if (d < best && !taken_(a, b)) {
            best = d;
            split = s;
        }
    }
    if (split < 0) {
        fillFromCentre_(loop, patch);
        return;
    }
    const int t = split + m / 2;
    std::vector<int> first(loop.begin() + split, loop.begin() + t + 1);
    std::vector<int> second(loop.begin() + t, loop.end());
    second.insert(second.end(), loop.begin(), loop.begin() + split + 1);
    fillInSpace_(first, patch);
    fillInSpace_(second, patch);
}

// Of all triangulations of the loop with its own points (when
// `weighCrossings`, of those bending no more sharply than `bendLimit`, those
// with the fewest triangles through the surface) the one whose sharpest
// bend (between two patch triangles, or a patch triangle and the surface
// beyond the loop) is least, and then of least area; `sharpest` gets that
// bend. A triangle on points i < j < k of the loop runs the loop's way.
bool AutoModelRepairHoleFill::fillByLeastBending_(const std::vector<int>& loop, Patch& patch, bool weighCrossings,
                                                  float bendLimit, float* sharpest)
{
    const int m = int(loop.size());
    const std::vector<QVector3D>& p = loop_.points;
    const size_t cells = size_t(m) * size_t(m);
    std::vector<Cost> cost(cells);
    std::vector<int> apex(cells, -1);
    std::vector<QVector3D> normal(cells);
    auto at = [m](int i, int k) { return size_t(i) * size_t(m) + size_t(k); };
    for (int i = 0; i + 1 < m; ++i)
        cost[at(i, i + 1)] = Cost{false, 0, 0.0f, 0.0};
    auto sideNormal = [&](int i, int k) {
        return k == i + 1 ? besideNormal_(loop[size_t(i)], loop[size_t(k)]) : normal[at(i, k)];
    };
    for (int len = 2; len < m; ++len) {
        for (int i = 0; i + len < m; ++i) {
            const int k = i + len;
            const bool closing = i == 0 && k == m - 1;
            if (!closing && taken_(loop[size_t(i)], loop[size_t(k)]))
                continue;
            const QVector3D& pi = p[size_t(loop[size_t(i)])];
            const QVector3D& pk = p[size_t(loop[size_t(k)])];
            Cost best;
            for (int j = i + 1; j < k; ++j) {
                const Cost& left = cost[at(i, j)];
                const Cost& right = cost[at(j, k)];
                if (!left.finite() || !right.finite())
                    continue;
                const QVector3D c = QVector3D::crossProduct(p[size_t(loop[size_t(j)])] - pi, pk - pi);
                const QVector3D n = c.normalized();
                Cost here;
                here.crossings = left.crossings + right.crossings;
                if (weighCrossings && crosses_(loop[size_t(i)], loop[size_t(j)], loop[size_t(k)], patch))
                    ++here.crossings;
                here.bend = std::max({left.bend, right.bend, bend(n, sideNormal(i, j)), bend(n, sideNormal(j, k))});
                if (closing)
                    here.bend = std::max(here.bend, bend(n, besideNormal_(loop[size_t(k)], loop[size_t(i)])));
                here.area = left.area + right.area + 0.5 * double(c.length());
                here.overLimit = here.bend > bendLimit;
                if (here < best) {
                    best = here;
                    apex[at(i, k)] = j;
                    normal[at(i, k)] = n;
                }
            }
            cost[at(i, k)] = best;
        }
    }
    if (!cost[at(0, m - 1)].finite())
        return false;
    *sharpest = cost[at(0, m - 1)].bend;
    std::vector<std::pair<int, int>> pending{{0, m - 1}};
    while (!pending.empty()) {
        const std::pair<int, int> span = pending.back();
        pending.pop_back();
        if (span.second - span.first < 2)
            continue;
        const int j = apex[at(span.first, span.second)];
        patch.triangles.push_back({loop[size_t(span.first)], loop[size_t(j)], loop[size_t(span.second)]});
        pending.push_back({span.first, j});
        pending.push_back({j, span.second});
    }
    return true;
}

// A fan from the loop's centre: it needs no edge between two loop points,
// so it closes a loop every triangulation of which would repeat a mesh edge.
void AutoModelRepairHoleFill::fillFromCentre_(const std::vector<int>& loop, Patch& patch)
{
    QVector3D centre;
    for (int v : loop)
        centre += loop_.points[size_t(v)];
    centre /= float(loop.size());
    const int c = n_ + int(patch.extraPoints.size());
    patch.extraPoints.push_back(centre);
    for (size_t i = 0; i < loop.size(); ++i)
        patch.triangles.push_back({loop[i], loop[(i + 1) % loop.size()], c});
}

bool AutoModelRepairHoleFill::crosses_(int a, int b, int c, const Patch& patch) const
{
    if (!crossesSurface_)
        return false;
    const std::array<int, 3> t{a, b, c};
    std::array<QVector3D, 3> points;
    std::array<int, 3> corners;
    for (size_t k = 0; k < 3; ++k) {
        const bool onLoop = t[k] < n_;
        points[k] = onLoop ? loop_.points[size_t(t[k])] : patch.extraPoints[size_t(t[k] - n_)];
        corners[k] = onLoop ? t[k] : -1;
    }
    return crossesSurface_(points, corners);
}

int AutoModelRepairHoleFill::crossingCount_(const std::vector<std::array<int, 3>>& triangles, const Patch& patch) const
{
    int count = 0;
    for (const std::array<int, 3>& t : triangles)
        count += crosses_(t[0], t[1], t[2], patch) ? 1 : 0;
    return count;
}
