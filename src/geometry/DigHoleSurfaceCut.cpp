#include "geometry/DigHoleSurfaceCut.h"

#include <algorithm>
#include <array>
#include <map>
#include <cfloat>
#include <cmath>

#include "core/DistanceQueries.h"
#include "core/MeshTopology.h"
#include "core/printerHelper.h"
#include "geometry/DigHoleCutter.h"

using namespace printerHelper;

namespace {

// Cut segments whose ends are closer than this (Manhattan) join.
constexpr double joinDistance = 2e-4;
constexpr quint8 inside = DigHoleTriTreeData::insideTag;
// A new point this close to the edge of a triangle that stays lies on it.
constexpr double seamTolerance = 1e-5;
// An outline point this close to a triangle edge lies on it.
constexpr double borderTolerance = 1e-4;

using Triangle3 = std::array<QVector3D, 3>;

QVector3D centroidOf(const QVector3D* c)
{
    return (c[0] + c[1] + c[2]) / 3.0f;
}

bool lexLess(const QVector3D& a, const QVector3D& b)
{
    if (a.x() != b.x())
        return a.x() < b.x();
    if (a.y() != b.y())
        return a.y() < b.y();
    return a.z() < b.z();
}

// A side face of the cutter as its two triangles.
struct SideFace
{
    QVector3D f1[3], f2[3];
    QVector3D n1, n2;

    explicit SideFace(const QVector3D* p)
        : f1{p[0], p[1], p[2]}, f2{p[2], p[1], p[3]},
          n1(QVector3D::crossProduct(p[1] - p[0], p[2] - p[0])),
          n2(QVector3D::crossProduct(p[2] - p[3], p[1] - p[3]))
    {
    }

    // Where ab crosses the face. The ends are taken in a fixed order, so that
    // two triangles sharing the edge get bit for bit the same point.
    bool cross(QVector3D a, QVector3D b, QVector3D& hit) const
    {
        if (lexLess(b, a))
            std::swap(a, b);
        return DigHoleCutter::segmentCutsTriangle(a, b, f1, n1.normalized(), hit, DigHoleCutter::crossingTolerance)
               || DigHoleCutter::segmentCutsTriangle(a, b, f2, n2.normalized(), hit, DigHoleCutter::crossingTolerance);
    }
};

// The crossings of the triangle's edges with the face, from corner `first` on.
std::vector<OutlinePoint> edgeCrossings(const DigHoleTriTreeData& t, const SideFace& face, int first)
{
    std::vector<OutlinePoint> out;
    for (int e = 0; e < 3; ++e) {
        const int i = (first + e) % 3;
        QVector3D hit;
        if (face.cross(t.corners[i], t.corners[(i + 1) % 3], hit))
            out.push_back({hit, quint8(i)});
    }
    return out;
}

// How far p lies inside the triangle (negative outside), from its nearest edge.
double insideMargin(const QVector3D& p, const QVector3D* c, const QVector3D& n)
{
    double margin = 1e9;
    for (int k = 0; k < 3; ++k) {
        const QVector3D inward = QVector3D::crossProduct(n, c[(k + 1) % 3] - c[k]).normalized();
        margin = std::min(margin, double(QVector3D::dotProduct(p - c[k], inward)));
    }
    return margin;
}

void addSegment(DigHoleTriTreeData& t, const OutlinePoint& a, const OutlinePoint& b)
{
    t.segments.push_back({a.point, b.point});
    t.segmentTags.push_back({a.tag, b.tag});
    t.state = DigHoleTriTreeData::Crossed;
}

double signedArea2(const std::vector<std::array<double, 2>>& p, const std::vector<int>& idx)
{
    double a = 0;
    for (size_t i = 0; i < idx.size(); ++i) {
        const auto& s = p[size_t(idx[i])];
        const auto& e = p[size_t(idx[(i + 1) % idx.size()])];
        a += s[0] * e[1] - e[0] * s[1];
    }
    return a;
}

double turn(const std::array<double, 2>& a, const std::array<double, 2>& b, const std::array<double, 2>& c)
{
    return (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
}

// A simple polygon (a keyhole with its bridge walked twice is fine) lying
// in the plane of `normal`, cut into triangles that face along it. Only
// strictly convex corners are clipped, so that a point on a straight run of
// the border (where a neighbouring triangle has a corner) stays a corner of
// the result.
std::vector<Triangle3> earClip(const std::vector<QVector3D>& polygon, const QVector3D& normal)
{
    std::vector<Triangle3> out;
    std::vector<QVector3D> pts;
    for (const QVector3D& p : polygon)
        if (pts.empty() || pts.back() != p)
            pts.push_back(p);
    while (pts.size() > 1 && pts.front() == pts.back())
        pts.pop_back();
    if (pts.size() < 3)
        return out;
    const QVector3D n = normal.normalized();
    const QVector3D seed = std::fabs(n.x()) < 0.9f ? QVector3D(1, 0, 0) : QVector3D(0, 1, 0);
    const QVector3D u = (seed - n * QVector3D::dotProduct(seed, n)).normalized();
    const QVector3D v = QVector3D::crossProduct(n, u);
    std::vector<std::array<double, 2>> flat;
    double extent = 0;
    for (const QVector3D& p : pts) {
        flat.push_back({double(QVector3D::dotProduct(p, u)), double(QVector3D::dotProduct(p, v))});
        extent = std::max({extent, std::fabs(flat.back()[0] - flat[0][0]), std::fabs(flat.back()[1] - flat[0][1])});
    }
    std::vector<int> idx(pts.size());
    for (size_t i = 0; i < idx.size(); ++i)
        idx[i] = int(i);
    if (signedArea2(flat, idx) < 0)
        std::reverse(idx.begin(), idx.end());
    const double eps = 1e-12 * extent * extent;
    auto blocks = [&](int k, int a, int b, int c) {
        if (pts[size_t(k)] == pts[size_t(a)] || pts[size_t(k)] == pts[size_t(b)] || pts[size_t(k)] == pts[size_t(c)])
            return false;
        const auto& p = flat[size_t(k)];
        return turn(flat[size_t(a)], flat[size_t(b)], p) >= -eps && turn(flat[size_t(b)], flat[size_t(c)], p) >= -eps
               && turn(flat[size_t(c)], flat[size_t(a)], p) >= -eps;
    };
    while (idx.size() > 3) {
        const size_t m = idx.size();
        int ear = -1;
        for (size_t i = 0; i < m && ear < 0; ++i) {
            const int a = idx[(i + m - 1) % m], b = idx[i], c = idx[(i + 1) % m];
            if (turn(flat[size_t(a)], flat[size_t(b)], flat[size_t(c)]) <= eps)
                continue;
            bool free = true;
            for (size_t k = 0; k < m && free; ++k)
                free = !blocks(idx[k], a, b, c);
            if (free)
                ear = int(i);
        }
        // Rounding in a nearly degenerate polygon: any convex corner will do.
        for (size_t i = 0; i < m && ear < 0; ++i)
            if (turn(flat[size_t(idx[(i + m - 1) % m])], flat[size_t(idx[i])], flat[size_t(idx[(i + 1) % m])]) > 0)
                ear = int(i);
        if (ear < 0)
            break;
        const size_t i = size_t(ear);
        out.push_back({pts[size_t(idx[(i + m - 1) % m])], pts[size_t(idx[i])], pts[size_t(idx[(i + 1) % m])]});
        idx.erase(idx.begin() + ear);
    }
    if (idx.size() == 3 && turn(flat[size_t(idx[0])], flat[size_t(idx[1])], flat[size_t(idx[2])]) > eps)
        out.push_back({pts[size_t(idx[0])], pts[size_t(idx[1])], pts[size_t(idx[2])]});
    return out;
}

double areaOf(const Triangle3& t)
{
    return 0.5 * double(QVector3D::crossProduct(t[1] - t[0], t[2] - t[0]).length());
}

// Where p lies along the edge from corner e to corner e + 1 (0 at corner e).
double alongEdge(const DigHoleTriTreeData& t, int e, const QVector3D& p)
{
    const QVector3D d = t.corners[(e + 1) % 3] - t.corners[e];
    return double(QVector3D::dotProduct(p - t.corners[e], d));
}

// The corners met walking forward along the triangle's border from `from` on
// edge fromEdge to `to` on edge toEdge.
std::vector<int> cornersBetween(const DigHoleTriTreeData& t, int fromEdge, const QVector3D& from, int toEdge,
                                const QVector3D& to)
{
    std::vector<int> out;
    if (fromEdge == toEdge && alongEdge(t, fromEdge, to) > alongEdge(t, fromEdge, from))
        return out;
    int k = (fromEdge + 1) % 3;
    for (;;) {
        out.push_back(k);
        if (k == toEdge)
            break;
        k = (k + 1) % 3;
    }
    return out;
}

} // namespace

struct DigHoleSurfaceCut::WallSegment
{
    int side = 0;
    int patch = 0;
    QVector3D g1, g2;
    double t1 = 0, t2 = 0;
};

DigHoleSurfaceCut::DigHoleSurfaceCut(DigHoleCutter& cutter, const MeshTopology& topology,
                                     const std::vector<DigHoleTriTreeData*>& nearby)
    : cutter_(cutter), topology_(topology), nearby_(nearby)
{
}

DigHoleSurfaceCut::Result DigHoleSurfaceCut::run(const StepCheck& step)
{
    const int n = cutter_.segmentCount;
    cutter_.firstHits = cutter_.farRing;
    cutter_.lastHits = cutter_.nearRing;
    if (!step(0.2f))
        return Stopped;
    collectSurfacePatch_(cutter_.entryTriangle, Outer);
    collectSurfacePatch_(cutter_.exitTriangle, Inner);
    if (!step(0.3f))
        return Stopped;
    const auto& nearRing = cutter_.nearRing;
    const auto& farRing = cutter_.farRing;
    for (int k = 0; k < n; ++k) {
        if (k == n / 2 && !step(0.4f))
            return Stopped;
        const int k1 = (k + 1) % n;
        const QVector3D face[4] = {nearRing[size_t(k)], farRing[size_t(k)], nearRing[size_t(k1)], farRing[size_t(k1)]};
        if (!cutSideFace_(face, k, k1, patches[Outer]))
            return Missed;
    }
    if (!step(0.5f))
        return Stopped;
    for (int i = n - 1; i >= 0; --i) {
        if (i == n / 2 && !step(0.6f))
            return Stopped;
        const int i1 = (i + n - 1) % n;
        const QVector3D face[4] = {farRing[size_t(i)], nearRing[size_t(i)], farRing[size_t(i1)], nearRing[size_t(i1)]};
        if (!cutSideFace_(face, i, i1, patches[Inner]))
            return Missed;
    }
    if (!step(0.7f))
        return Stopped;
    splitCrossedTriangles_(patches[Outer]);
    splitCrossedTriangles_(patches[Inner]);
    if (!step(0.8f))
        return Stopped;
    buildWall_();
    if (!step(0.9f))
        return Stopped;
    takeInnerTriangles_();
    closeSeams_();
    return Done;
}

void DigHoleSurfaceCut::collectSurfacePatch_(DigHoleTriTreeData* start, int pass)
{
    std::vector<DigHoleTriTreeData*>& patch = patches[pass];
    patch.clear();
    if (!start)
        return;
    const QVector3D g = pass == Outer ? -cutter_.axis : cutter_.axis;
    start->state = DigHoleTriTreeData::InPatch;
    patch.push_back(start);
    for (size_t next = 0; next < patch.size(); ++next) {
        const int* v = topology_.triangles[size_t(patch[next]->index)].v;
        for (int i = 0; i < 3; ++i) {
            const auto edge = topology_.edges.find(quint64(edgeKey(v[i], v[(i + 1) % 3])));
            if (edge == topology_.edges.end())
                continue;
            for (int t : edge->second->triangles) {
                DigHoleTriTreeData* record = nearby_[size_t(t)];
                if (record->state == DigHoleTriTreeData::Untouched
                    && QVector3D::dotProduct(record->normal, g) >= 0) {
                    record->state = DigHoleTriTreeData::InPatch;
                    patch.push_back(record);
                }
            }
        }
    }
}

bool DigHoleSurfaceCut::cutSideFace_(const QVector3D* p, int j, int j2, const std::vector<DigHoleTriTreeData*>& patch)
{
    const SideFace face(p);
    bool hitJ = false, hitJ2 = false;
    for (DigHoleTriTreeData* t : patch) {
        QVector3D a, b;
        const bool crossesJ = DigHoleCutter::segmentCutsTriangle(p[0], p[1], t->corners, t->normal, a, DigHoleCutter::crossingTolerance);
        const bool crossesJ2 =
            DigHoleCutter::segmentCutsTriangle(p[2], p[3], t->corners, t->normal, b, DigHoleCutter::crossingTolerance);
        if (crossesJ) {
            cutter_.updateHitRange_(a, j);
            hitJ = true;
        }
        if (crossesJ2) {
            cutter_.updateHitRange_(b, j2);
            hitJ2 = true;
        }
        // Where a long edge passes within the tolerance of a mesh edge, both
        // triangles report it; only the one it passes through most deeply
        // cuts there, so that the outline goes through the point once.
        const bool ownJ = crossesJ && ownsCrossing_(*t, p[0], p[1], a, patch);
        const bool ownJ2 = crossesJ2 && ownsCrossing_(*t, p[2], p[3], b, patch);
        if (ownJ && ownJ2) {
            addSegment(*t, {a, inside}, {b, inside});
        } else if (ownJ || ownJ2) {
            const QVector3D end = ownJ ? a : b;
            const std::vector<OutlinePoint> points = edgeCrossings(*t, face, 0);
            if (points.empty())
                continue;
            size_t far = 0;
            for (size_t k = 1; k < points.size(); ++k)
                if (squaredDistance3f(points[k].point, end) > squaredDistance3f(points[far].point, end))
                    far = k;
            if (ownJ)
                addSegment(*t, {a, inside}, points[far]);
            else
                addSegment(*t, points[far], {b, inside});
        } else {
            int first = -1;
            for (int i = 0; i < 3 && first < 0; ++i)
                if (QVector3D::dotProduct(t->corners[i] - p[0], face.n1) < 0
                    && QVector3D::dotProduct(t->corners[i] - p[2], face.n2) < 0)
                    first = i;
            if (first < 0)
                continue;
            const std::vector<OutlinePoint> points = edgeCrossings(*t, face, first);
            if (points.size() < 2)
                continue;
            size_t x = 0, y = 1;
            for (size_t k = 0; k < points.size(); ++k)
                for (size_t l = k + 1; l < points.size(); ++l)
                    if (squaredDistance3f(points[k].point, points[l].point)
                        > squaredDistance3f(points[x].point, points[y].point))
                        x = k, y = l;
            addSegment(*t, points[x], points[y]);
        }
    }
    return hitJ && hitJ2;
}

bool DigHoleSurfaceCut::ownsCrossing_(const DigHoleTriTreeData& t, const QVector3D& from, const QVector3D& to,
                                      const QVector3D& hit, const std::vector<DigHoleTriTreeData*>& patch) const
{
    const double own = insideMargin(hit, t.corners, t.normal);
    for (const DigHoleTriTreeData* other : patch) {
        if (other == &t)
            continue;
        QVector3D there;
        if (!DigHoleCutter::segmentCutsTriangle(from, to, other->corners, other->normal, there, DigHoleCutter::crossingTolerance)
            || manhattanDistance3f(there, hit) > 0.01)
            continue;
        const double margin = insideMargin(there, other->corners, other->normal);
        if (margin > own || (margin == own && other < &t))
            return false;
    }
    return true;
}

void DigHoleSurfaceCut::splitCrossedTriangles_(const std::vector<DigHoleTriTreeData*>& patch)
{
    for (DigHoleTriTreeData* t : patch) {
        if (t->state != DigHoleTriTreeData::Crossed)
            continue;
        if (cutter_.isTriangleClear(t->corners)) {
            t->state = DigHoleTriTreeData::InPatch;
            continue;
        }
        splitTriangle_(*t, chainCutSegments_(*t));
    }
}

std::vector<OutlinePoint> DigHoleSurfaceCut::chainCutSegments_(DigHoleTriTreeData& record) const
{
    std::vector<std::vector<OutlinePoint>> chains;
    for (size_t s = 0; s < record.segments.size(); ++s)
        chains.push_back({{record.segments[s][0], record.segmentTags[s][0]},
                          {record.segments[s][1], record.segmentTags[s][1]}});
    auto append = [&chains](size_t to, size_t from) {
        chains[to].insert(chains[to].end(), chains[from].begin(), chains[from].end());
        chains.erase(chains.begin() + long(from));
    };
    while (chains.size() > 1) {
        bool joined = false;
        double best = 9999999;
        size_t first = 0, second = 1;
        for (size_t c = 0; c < chains.size() && !joined; ++c)
            for (size_t e = c + 1; e < chains.size() && !joined; ++e) {
                const double forward = manhattanDistance3f(chains[c].back().point, chains[e].front().point);
                const double backward = manhattanDistance3f(chains[c].front().point, chains[e].back().point);
                if (forward < joinDistance) {
                    chains[c].pop_back();
                    append(c, e);
                    joined = true;
                } else if (backward < joinDistance) {
                    chains[e].pop_back();
                    append(e, c);
                    joined = true;
                } else {
                    if (forward < best)
                        best = forward, first = c, second = e;
                    if (backward < best)
                        best = backward, first = e, second = c;
                }
            }
        if (joined)
            continue;
        // A gap: bridged by a segment of its own, which the wall uses too.
        // Not where the outline leaves through an edge and comes back through
        // the same edge: it runs on in the neighbour, whose own segments
        // carry the wall there.
        const OutlinePoint from = chains[first].back(), to = chains[second].front();
        if (from.tag == inside || from.tag != to.tag) {
            record.segments.push_back({from.point, to.point});
            record.segmentTags.push_back({from.tag, to.tag});
        }
        append(first, second);
    }
    return chains.empty() ? std::vector<OutlinePoint>() : chains.front();
}

void DigHoleSurfaceCut::splitTriangle_(DigHoleTriTreeData& record, std::vector<OutlinePoint> outline)
{
    if (outline.size() < 2)
        return;
    if (nearlyEqual3f(outline.front().point, outline.back().point, 1e-4)) {
        if (splitAroundClosedOutline_(record, outline))
            return;
        Box3f box;
        box.setEmpty();
        for (const OutlinePoint& q : outline)
            box.extend(q.point);
        if (box.maxX - box.minX <= 4e-4 && box.maxY - box.minY <= 4e-4 && box.maxZ - box.minZ <= 4e-4
            && cutter_.isOutsideCutter(centroidOf(record.corners), 0.002)) {
            // A degenerate outline: the centroid decides later.
            record.state = DigHoleTriTreeData::InPatch;
            return;
        }
    }
    splitAlongOpenOutline_(record, std::move(outline));
}

bool DigHoleSurfaceCut::splitAroundClosedOutline_(DigHoleTriTreeData& record, const std::vector<OutlinePoint>& outline)
{
    QVector3D hit;
    if (!DigHoleCutter::segmentCutsTriangle(cutter_.nearCentre, cutter_.farCentre, record.corners, record.normal, hit,
                                            DigHoleCutter::crossingTolerance))
        return false;
    std::vector<QVector3D> loop;
    for (size_t i = 0; i + 1 < outline.size(); ++i) {
        if (!pointInTriangleStrict(outline[i].point, record.corners, record.normal))
            return false;
        loop.push_back(outline[i].point);
    }
    if (loop.size() < 3)
        return false;
    addPiece_(loop, record.normal, true);
    // The ring between the corners and the outline, as one polygon through a
    // bridge from corner 0 to the nearest outline point; the outline is
    // walked against the corners' turn.
    double area = 0;
    for (size_t i = 0; i < loop.size(); ++i)
        area += double(QVector3D::dotProduct(QVector3D::crossProduct(loop[i], loop[(i + 1) % loop.size()]),
                                             record.normal));
    if (area > 0)
        std::reverse(loop.begin(), loop.end());
    size_t nearest = 0;
    for (size_t i = 1; i < loop.size(); ++i)
        if (squaredDistance3f(loop[i], record.corners[0]) < squaredDistance3f(loop[nearest], record.corners[0]))
            nearest = i;
    std::vector<QVector3D> ring{record.corners[0], record.corners[1], record.corners[2], record.corners[0]};
    for (size_t i = 0; i <= loop.size(); ++i)
        ring.push_back(loop[(nearest + i) % loop.size()]);
    addPiece_(ring, record.normal, false);
    return true;
}

void DigHoleSurfaceCut::openClosedOutline_(const DigHoleTriTreeData& record, std::vector<OutlinePoint>& outline)
{
    if (outline.size() < 3 || !nearlyEqual3f(outline.front().point, outline.back().point, 1e-4))
        return;
    outline.pop_back();
    const size_t m = outline.size();
    std::vector<int> edgeOf(m, -1);
    for (size_t i = 0; i < m; ++i) {
        if (outline[i].tag != inside) {
            edgeOf[i] = outline[i].tag;
            continue;
        }
        for (int e = 0; e < 3 && edgeOf[i] < 0; ++e) {
            QVector3D c;
            if (distancePointToSegment3f(outline[i].point, record.corners[e], record.corners[(e + 1) % 3], c)
                < borderTolerance)
                edgeOf[i] = e;
        }
    }
    // Open it where it runs along an edge (from q_i to q_i+1), else where it touches one.
    size_t start = m;
    for (size_t i = 0; i < m && start == m; ++i)
        if (edgeOf[i] >= 0 && edgeOf[i] == edgeOf[(i + 1) % m])
            start = (i + 1) % m;
    bool alongEdge = start != m;
    for (size_t i = 0; i < m && start == m; ++i)
        if (edgeOf[i] >= 0)
            start = i;
    if (start == m) {
        outline.push_back(outline.front());
        return;
    }
    std::vector<OutlinePoint> open;
    for (size_t k = 0; k < m; ++k)
        open.push_back(outline[(start + k) % m]);
    if (!alongEdge)
        open.push_back(open.front());
    open.front().tag = quint8(edgeOf[start]);
    open.back().tag = quint8(edgeOf[(start + (alongEdge ? m - 1 : 0)) % m]);
    outline = std::move(open);
}

void DigHoleSurfaceCut::splitAlongOpenOutline_(DigHoleTriTreeData& record, std::vector<OutlinePoint> outline)
{
    // A closed outline that reaches the border (where the hole touches the
    // triangle's edge) is cut open there.
    openClosedOutline_(record, outline);
    // An end inside the triangle goes onto the nearest edge. Ends already on
    // an edge stay as they are: the neighbour across it has the same point.
    auto onNearestEdge = [&record](const QVector3D& p) {
        double best = 1e9;
        OutlinePoint out{p, 0};
        for (int e = 0; e < 3; ++e) {
            QVector3D c;
            const double d = distancePointToSegment3f(p, record.corners[e], record.corners[(e + 1) % 3], c);
            if (d < best)
                best = d, out = {c, quint8(e)};
        }
        return out;
    };
    if (outline.front().tag == inside)
        outline.insert(outline.begin(), onNearestEdge(outline.front().point));
    if (outline.back().tag == inside)
        outline.push_back(onNearestEdge(outline.back().point));
    std::vector<OutlinePoint> kept;
    for (size_t i = 0; i < outline.size(); ++i) {
        if (!kept.empty() && nearlyEqual3f(kept.back().point, outline[i].point, 1e-5)) {
            // Of two equal points the end of the outline is the one kept.
            if (i + 1 == outline.size() && kept.size() > 1)
                kept.back() = outline[i];
            continue;
        }
        kept.push_back(outline[i]);
    }
    // A cut that shrank to a point leaves the triangle whole; its centroid decides later.
    if (kept.size() < 2) {
        record.state = DigHoleTriTreeData::InPatch;
        return;
    }
    const OutlinePoint& entry = kept.front();
    const OutlinePoint& exit = kept.back();
    std::vector<int> cornersOfOne = cornersBetween(record, exit.tag, exit.point, entry.tag, entry.point);
    std::vector<int> cornersOfOther = cornersBetween(record, entry.tag, entry.point, exit.tag, exit.point);
    if (entry.point == exit.point) {
        // A loop touching the border at one point: the corners go with the
        // side that walks the loop against the corners' turn.
        double turn = 0;
        for (size_t i = 0; i + 1 < kept.size(); ++i)
            turn += double(QVector3D::dotProduct(QVector3D::crossProduct(kept[i].point, kept[i + 1].point),
                                                 record.normal));
        (turn < 0 ? cornersOfOther : cornersOfOne).clear();
    }
    std::vector<QVector3D> one, other;
    for (const OutlinePoint& q : kept)
        one.push_back(q.point);
    for (int c : cornersOfOne)
        one.push_back(record.corners[c]);
    for (auto it = kept.rbegin(); it != kept.rend(); ++it)
        other.push_back(it->point);
    for (int c : cornersOfOther)
        other.push_back(record.corners[c]);
    // The side that lies mostly within the cutter is the plug's.
    double outside[2] = {0, 0}, within[2] = {0, 0};
    const std::vector<Triangle3> pieces[2] = {earClip(one, record.normal), earClip(other, record.normal)};
    if (pieces[0].empty() && pieces[1].empty()) {
        record.state = DigHoleTriTreeData::InPatch;
        return;
    }
    for (int s = 0; s < 2; ++s)
        for (const Triangle3& t : pieces[s])
            (cutter_.isOutsideCutter(centroidOf(t.data()), 0.0) ? outside[s] : within[s]) += areaOf(t);
    const int plugSide = within[0] - outside[0] >= within[1] - outside[1] ? 0 : 1;
    for (int s = 0; s < 2; ++s)
        for (const Triangle3& t : pieces[s])
            (s == plugSide ? plugTriangles : newTriangles).push_back({{t[0], t[1], t[2]}});
}

void DigHoleSurfaceCut::addPiece_(const std::vector<QVector3D>& polygon, const QVector3D& normal, bool plug)
{
    for (const Triangle3& t : earClip(polygon, normal))
        (plug ? plugTriangles : newTriangles).push_back({{t[0], t[1], t[2]}});
}

std::vector<DigHoleSurfaceCut::WallSegment> DigHoleSurfaceCut::wallSegments_() const
{
    const int n = cutter_.segmentCount;
    const auto& nearRing = cutter_.nearRing;
    const auto& farRing = cutter_.farRing;
    std::vector<QVector3D> outward(nearRing.size()), mid(nearRing.size());
    for (int j = 0; j < n; ++j) {
        const int j1 = (j + 1) % n;
        outward[size_t(j)] = QVector3D::crossProduct(nearRing[size_t(j)] - nearRing[size_t(j1)],
                                                     farRing[size_t(j1)] - nearRing[size_t(j1)])
                                 .normalized();
        mid[size_t(j)] = 0.5f * (cutter_.firstHits[size_t(j)] + cutter_.lastHits[size_t(j)]);
    }
    auto onLongEdge = [this](const QVector3D& g, int j) {
        QVector3D c;
        distancePointToSegment3f(g, cutter_.firstHits[size_t(j)], cutter_.lastHits[size_t(j)], c);
        return nearlyEqual3f(g, c, 0.002);
    };
    // Where g lies along the mid-depth chord of side j (0 at long edge j).
    auto along = [&](const QVector3D& g, int j) {
        const int j1 = (j + 1) % n;
        if (onLongEdge(g, j))
            return 0.0;
        if (onLongEdge(g, j1))
            return 1.0;
        const QVector3D d = mid[size_t(j1)] - mid[size_t(j)];
        const double len2 = double(QVector3D::dotProduct(d, d));
        if (len2 <= 0)
            return 0.0;
        return std::clamp(double(QVector3D::dotProduct(g - mid[size_t(j)], d)) / len2, 0.0, 1.0);
    };
    std::vector<WallSegment> out;
    for (int p = 0; p < 2; ++p)
        for (const DigHoleTriTreeData* t : patches[p]) {
            if (t->state != DigHoleTriTreeData::Crossed)
                continue;
            for (const auto& s : t->segments) {
                if (!cutter_.isOutsideCutter(0.5f * (s[0] + s[1]), 0.01))
                    continue;
                int side = 0;
                double best = 9999999;
                for (int j = 0; j < n; ++j) {
                    const double d =
                        std::fabs(double(QVector3D::dotProduct(s[0] - nearRing[size_t(j)], outward[size_t(j)])))
                        + std::fabs(double(QVector3D::dotProduct(s[1] - nearRing[size_t(j)], outward[size_t(j)])));
                    if (d < best)
                        best = d, side = j;
                }
                out.push_back({side, p, s[0], s[1], along(s[0], side), along(s[1], side)});
            }
        }
    return out;
}

void DigHoleSurfaceCut::buildWall_()
{
    // The outer half of the wall runs from the outer outline to the
    // mid-depth line of each side, the inner half from the cavity outline up
    // to it. Both halves get every point either of them puts on that line,
    // so that they meet edge to edge.
    const int n = cutter_.segmentCount;
    const std::vector<WallSegment> segments = wallSegments_();
    std::vector<std::vector<double>> stops(size_t(n), std::vector<double>{0.0, 1.0});
    std::vector<QVector3D> mid(cutter_.nearRing.size());
    for (int j = 0; j < n; ++j)
        mid[size_t(j)] = 0.5f * (cutter_.firstHits[size_t(j)] + cutter_.lastHits[size_t(j)]);
    auto tolerance = [&](int j) {
        const double len = double((mid[size_t((j + 1) % n)] - mid[size_t(j)]).length());
        return len > 0 ? 1e-4 / len : 1.0;
    };
    // Points closer than 1e-4 along the line are one stop.
    auto findStop = [&](int j, double t) {
        for (double s : stops[size_t(j)])
            if (std::fabs(s - t) <= tolerance(j))
                return s;
        return -1.0;
    };
    for (const WallSegment& s : segments)
        for (double t : {s.t1, s.t2})
            if (findStop(s.side, t) < 0)
                stops[size_t(s.side)].push_back(t);
    for (auto& list : stops)
        std::sort(list.begin(), list.end());
    auto stopOf = [&](int j, double t) { return findStop(j, t); };
    auto pointAt = [&](int j, double t) {
        if (t <= 0.0)
            return mid[size_t(j)];
        if (t >= 1.0)
            return mid[size_t((j + 1) % n)];
        return mid[size_t(j)] + float(t) * (mid[size_t((j + 1) % n)] - mid[size_t(j)]);
    };
    for (const WallSegment& s : segments) {
        QVector3D g1 = s.g1, g2 = s.g2;
        double a = stopOf(s.side, s.t1), b = stopOf(s.side, s.t2);
        std::vector<QVector3D> line;
        auto fillLine = [&] {
            line.clear();
            const auto& list = stops[size_t(s.side)];
            if (a <= b) {
                for (double t : list)
                    if (t >= a && t <= b)
                        line.push_back(pointAt(s.side, t));
            } else {
                for (auto it = list.rbegin(); it != list.rend(); ++it)
                    if (*it <= a && *it >= b)
                        line.push_back(pointAt(s.side, *it));
            }
        };
        fillLine();
        // The model's wall faces into the hole, toward the axis.
        QVector3D facing;
        for (size_t k = 0; k + 1 < line.size(); ++k)
            facing += QVector3D::crossProduct(line[k] - line[k + 1], g1 - line[k + 1]);
        facing += QVector3D::crossProduct(line.back() - g2, g1 - g2);
        if (QVector3D::dotProduct(facing, cutter_.sideNormals[size_t(s.side)]) < 0) {
            std::swap(g1, g2);
            std::swap(a, b);
            fillLine();
        }
        auto add = [this](const QVector3D& x, const QVector3D& y, const QVector3D& z) {
            newTriangles.push_back({{x, y, z}});
            plugTriangles.push_back({{z, y, x}});
        };
        for (size_t k = 0; k + 1 < line.size(); ++k)
            add(line[k + 1], line[k], g1);
        add(g2, line.back(), g1);
    }
}

namespace {

// The corners of the triangles, each position once.
std::vector<QVector3D> cornerSet(const std::vector<DigHoleTriangle>& triangles)
{
    std::vector<QVector3D> points;
    for (const DigHoleTriangle& t : triangles)
        points.insert(points.end(), std::begin(t.corners), std::end(t.corners));
    std::sort(points.begin(), points.end(), lexLess);
    points.erase(std::unique(points.begin(), points.end()), points.end());
    return points;
}

// The edges and corners of the model's own triangles near the hole. A
// corner of the model that lies on one of those edges was there before the
// drilling, with the seam the model leaves open there (a scan's halves meet
// at corners a few micrometres apart): splitting the edge there would close
// a piece of that seam and open another, so such a pair stays as it is.
class OwnEdges
{
public:
    explicit OwnEdges(const std::vector<DigHoleTriTreeData*>& nearby)
    {
        for (const DigHoleTriTreeData* t : nearby)
            for (int k = 0; k < 3; ++k) {
                corners_.push_back(t->corners[k]);
                edges_.push_back(keyOf_(t->corners[k], t->corners[(k + 1) % 3]));
            }
        std::sort(corners_.begin(), corners_.end(), lexLess);
        std::sort(edges_.begin(), edges_.end());
    }

    // Whether q is a corner of the model and ab an edge of it.
    bool holds(const QVector3D& a, const QVector3D& b, const QVector3D& q) const
    {
        return std::binary_search(corners_.begin(), corners_.end(), q, lexLess)
               && std::binary_search(edges_.begin(), edges_.end(), keyOf_(a, b));
    }

private:
    using Key = std::array<float, 6>;
    static Key keyOf_(QVector3D a, QVector3D b)
    {
        if (lexLess(b, a))
            std::swap(a, b);
        return {a.x(), a.y(), a.z(), b.x(), b.y(), b.z()};
    }

    std::vector<QVector3D> corners_;
    std::vector<Key> edges_;
};

// The triangle's border with every point that lies on one of its edges
// inserted in order, but for the model's own corners on its own edges; just
// the corners when none does.
std::vector<QVector3D> borderWithPointsOn(const QVector3D* corners, const std::vector<QVector3D>& points,
                                          const OwnEdges& own)
{
    std::vector<QVector3D> polygon;
    for (int k = 0; k < 3; ++k) {
        const QVector3D& a = corners[k];
        const QVector3D& b = corners[(k + 1) % 3];
        const QVector3D d = b - a;
        const double len2 = double(QVector3D::dotProduct(d, d));
        std::vector<std::pair<double, QVector3D>> onEdge;
        // Only points within the edge's box can lie on it.
        const Box3f box = Box3f::fromTwoPoints(a, b, false);
        auto first = std::lower_bound(points.begin(), points.end(), QVector3D(box.minX - 1e-4f, -FLT_MAX, -FLT_MAX), lexLess);
        for (auto it = first; it != points.end() && it->x() <= box.maxX + 1e-4f; ++it) {
            const QVector3D& q = *it;
            if (q == a || q == b || len2 <= 0 || own.holds(a, b, q))
                continue;
            const double along = double(QVector3D::dotProduct(q - a, d)) / len2;
            QVector3D c;
            if (along > 0 && along < 1 && distancePointToSegment3f(q, a, b, c) < seamTolerance)
                onEdge.push_back({along, q});
        }
        std::sort(onEdge.begin(), onEdge.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
        polygon.push_back(a);
        for (const auto& e : onEdge)
            polygon.push_back(e.second);
    }
    return polygon;
}

// Every triangle of the list with a corner of another on one of its edges
// is cut again with that point on its border.
void splitAtPointsOnEdges(std::vector<DigHoleTriangle>& triangles, const OwnEdges& own)
{
    const std::vector<QVector3D> points = cornerSet(triangles);
    std::vector<DigHoleTriangle> out;
    for (const DigHoleTriangle& t : triangles) {
        const std::vector<QVector3D> polygon = borderWithPointsOn(t.corners, points, own);
        if (polygon.size() == 3) {
            out.push_back(t);
            continue;
        }
        const QVector3D normal = QVector3D::crossProduct(t.corners[1] - t.corners[0], t.corners[2] - t.corners[0]);
        for (const Triangle3& piece : earClip(polygon, normal))
            out.push_back({{piece[0], piece[1], piece[2]}});
    }
    triangles = std::move(out);
}

} // namespace

void DigHoleSurfaceCut::closeSeams_()
{
    const OwnEdges own(nearby_);
    splitAtPointsOnEdges(newTriangles, own);
    splitAtPointsOnEdges(plugTriangles, own);
    const std::vector<QVector3D> points = cornerSet(newTriangles);
    std::vector<DigHoleTriTreeData*> split;
    for (DigHoleTriTreeData* t : nearby_) {
        if (t->state != DigHoleTriTreeData::Untouched && t->state != DigHoleTriTreeData::InPatch)
            continue;
        const std::vector<QVector3D> polygon = borderWithPointsOn(t->corners, points, own);
        if (polygon.size() == 3)
            continue;
        addPiece_(polygon, t->normal, false);
        t->state = DigHoleTriTreeData::Crossed;
        split.push_back(t);
    }
    patches[Outer].insert(patches[Outer].end(), split.begin(), split.end());
}

bool DigHoleSurfaceCut::leavesOpenSeams() const
{
    using Edge = std::array<float, 6>;
    auto edgeOf = [](const QVector3D& a, const QVector3D& b) {
        return Edge{a.x(), a.y(), a.z(), b.x(), b.y(), b.z()};
    };
    auto countEdges = [&edgeOf](std::map<Edge, int>& directed, const QVector3D* c) {
        for (int k = 0; k < 3; ++k)
            ++directed[edgeOf(c[k], c[(k + 1) % 3])];
    };
    auto count = [](const std::map<Edge, int>& directed, const Edge& e) {
        const auto it = directed.find(e);
        return it == directed.end() ? 0 : it->second;
    };
    // The plug is closed on its own.
    std::map<Edge, int> plug;
    for (const DigHoleTriangle& t : plugTriangles)
        countEdges(plug, t.corners);
    for (const auto& e : plug)
        if (e.second != 1 || count(plug, {e.first[3], e.first[4], e.first[5], e.first[0], e.first[1], e.first[2]}) != 1)
            return true;
    // In the model, every edge the drilling makes or takes a triangle from is
    // shared by one face each way, is gone with both its faces, or is as it
    // was: an edge of the model's own seams may stay open, but none opens.
    std::map<Edge, int> before, after;
    for (const DigHoleTriTreeData* t : nearby_) {
        countEdges(before, t->corners);
        if (t->state == DigHoleTriTreeData::Untouched || t->state == DigHoleTriTreeData::InPatch)
            countEdges(after, t->corners);
    }
    for (const DigHoleTriangle& t : newTriangles)
        countEdges(after, t.corners);
    auto worsened = [&](const QVector3D& a, const QVector3D& b) {
        const std::pair<int, int> was{count(before, edgeOf(a, b)), count(before, edgeOf(b, a))};
        const std::pair<int, int> is{count(after, edgeOf(a, b)), count(after, edgeOf(b, a))};
        const std::pair<int, int> shared{1, 1}, gone{0, 0};
        return is != shared && is != was && !(is == gone && was == shared);
    };
    auto worsensAnEdge = [&worsened](const QVector3D* c) {
        for (int k = 0; k < 3; ++k)
            if (worsened(c[k], c[(k + 1) % 3]))
                return true;
        return false;
    };
    for (const DigHoleTriangle& t : newTriangles)
        if (worsensAnEdge(t.corners))
            return true;
    for (const DigHoleTriTreeData* t : nearby_)
        if ((t->state == DigHoleTriTreeData::RemoveWhole || t->state == DigHoleTriTreeData::Crossed)
            && worsensAnEdge(t->corners))
            return true;
    return false;
}

void DigHoleSurfaceCut::takeInnerTriangles_()
{
    const int n = cutter_.segmentCount;
    const auto& nearRing = cutter_.nearRing;
    size_t shallow = 0, deep = 0;
    for (size_t j = 1; j < size_t(n); ++j) {
        if (manhattanDistance3f(cutter_.firstHits[j], nearRing[j])
            < manhattanDistance3f(cutter_.firstHits[shallow], nearRing[shallow]))
            shallow = j;
        if (manhattanDistance3f(cutter_.lastHits[j], nearRing[j])
            > manhattanDistance3f(cutter_.lastHits[deep], nearRing[deep]))
            deep = j;
    }
    auto depthOf = [this](const QVector3D& p) {
        return std::fabs(double(QVector3D::dotProduct(p - cutter_.nearCentre, cutter_.axis)));
    };
    cutter_.hitDepthMin = depthOf(cutter_.firstHits[shallow]);
    cutter_.hitDepthMax = depthOf(cutter_.lastHits[deep]);
    auto toPlug = [this](DigHoleTriTreeData* t) {
        t->state = DigHoleTriTreeData::RemoveWhole;
        plugTriangles.push_back({{t->corners[0], t->corners[1], t->corners[2]}});
    };
    // Other surfaces within the hole's depth, such as bars across the cavity.
    for (DigHoleTriTreeData* t : nearby_) {
        if (t->state != DigHoleTriTreeData::Untouched)
            continue;
        const QVector3D c = centroidOf(t->corners);
        const double depth = depthOf(c);
        if (depth < cutter_.hitDepthMin || depth > cutter_.hitDepthMax)
            continue;
        bool within = true;
        for (int j = 0; j < n && within; ++j)
            within = QVector3D::dotProduct(c - nearRing[size_t(j)], cutter_.sideNormals[size_t(j)]) >= 0;
        if (!within)
            continue;
        toPlug(t);
        patches[Inner].push_back(t);
    }
    // The surface pieces inside the hole's outline.
    for (auto& patch : patches)
        for (DigHoleTriTreeData* t : patch)
            if (t->state == DigHoleTriTreeData::InPatch && !cutter_.isOutsideCutter(centroidOf(t->corners), 0.005))
                toPlug(t);
    plugTriangles.erase(std::remove_if(plugTriangles.begin(), plugTriangles.end(),
                                       [this](const DigHoleTriangle& t) {
                                           for (const QVector3D& c : t.corners)
                                               if (cutter_.isOutsideCutter(c, -0.005))
                                                   return true;
                                           return false;
                                       }),
                        plugTriangles.end());
}
