#include "slicer/TiledInfill.h"

#include "core/Model.h"
#include "core/PathUtils.h"
#include "geometry/EarClipTriangulator.h"
#include "geometry/GridCutModel.h"
#include "geometry/TriangleCutClassifier.h"
#include "slicer/HollowCellGrid.h"

#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>

// The cell model cut into unit cells, and where each grid cell takes its
// copy from.
struct TiledInfill::Tiling
{
    const HollowCellGrid& grid;
    GridCutModel unit;
    QVector3D lo, h, cell, origin, scale;

    // Per axis and unit cell: the cut edges on the unit cell's upper face
    // along that axis, in the cell model's frame; made when first asked.
    struct FaceEdges
    {
        bool made = false;
        std::vector<std::pair<QVector3D, QVector3D>> edges;
        // Per edge: the face of the cell model's box its triangle lies in
        // (2 * axis, + 1 on the upper side), or -1.
        std::vector<int> boxFaces;
    };
    mutable std::vector<FaceEdges> faceEdges[3];

    explicit Tiling(const HollowCellGrid& g) : grid(g)
    {
        for (std::vector<FaceEdges>& table : faceEdges)
            table.resize(size_t(period) * period * period);
    }
    const FaceEdges& upperFaceEdges(int axis, const int c[3]) const;

    int count(int axis) const { return axis == 0 ? grid.nx : axis == 1 ? grid.ny : grid.nz; }
    // The plane between grid cells k - 1 and k along axis, computed one way
    // for every copy and cap that meets there.
    float gridPlane(int axis, int k) const { return float(double(origin[axis]) + double(k) * double(cell[axis])); }
    // Within this of a unit cell's face, a point of the cell model is on it:
    // the tolerance the cut took it to be on the face by.
    static float faceTolerance() { return TriangleCutClassifier::onPlaneTol; }
    const GridCutModel::Corners& piece(const int c[3]) const
    {
        return unit.cells[size_t(c[0] % period)][size_t(c[1] % period)][size_t(c[2] % period)];
    }
    // A point of the unit cell that grid cell c copies, in the grid's frame.
    // A point on the unit cell's face lands exactly on the grid plane, so
    // that neighbouring copies and caps share their corners to the bit.
    QVector3D place(const QVector3D& v, const int c[3]) const
    {
        QVector3D index, unitIndex;
        for (int a = 0; a < 3; ++a) {
            index[a] = float(c[a]);
            unitIndex[a] = float(c[a] % period);
        }
        const QVector3D half(0.5f, 0.5f, 0.5f);
        QVector3D placed = (v - ((unitIndex + half) * h + lo)) * scale + (index + half) * cell + origin;
        for (int a = 0; a < 3; ++a) {
            const int u = c[a] % period;
            if (std::fabs(v[a] - (lo[a] + float(u) * h[a])) <= faceTolerance())
                placed[a] = gridPlane(a, c[a]);
            else if (std::fabs(v[a] - (lo[a] + float(u + 1) * h[a])) <= faceTolerance())
                placed[a] = gridPlane(a, c[a] + 1);
        }
        return placed;
    }
    // A triangle of unit cell c lying in a face of the cell model's box:
    // the tiling puts the next copy's face against it, or a cap closes it,
    // so it is no part of the tiled surface.
    bool onModelBox(const QVector3D* corners, const int c[3]) const { return boxFaceOf(corners, c) >= 0; }
    // The face of the cell model's box the triangle of unit cell c lies in
    // (2 * axis, + 1 on the upper side), or -1.
    int boxFaceOf(const QVector3D* corners, const int c[3]) const
    {
        for (int a = 0; a < 3; ++a) {
            const int u = c[a] % period;
            if (u != 0 && u != period - 1)
                continue;
            for (const int upper : {0, 1}) {
                const float at = upper ? lo[a] + float(period) * h[a] : lo[a];
                int on = 0;
                for (int k = 0; k < 3; ++k)
                    on += std::fabs(corners[k][a] - at) <= faceTolerance();
                if (on == 3)
                    return 2 * a + upper;
            }
        }
        return -1;
    }
    // Where the box face lies between two tiles of the section's whole
    // tiles: the next tile's copy goes on through it. The cell model's
    // opposite faces share their corners but not their triangles, so
    // their cut ends would leave corners on the seam that no copy has.
    bool betweenTiles(int boxFace, const int c[3], const int tiles[3]) const
    {
        if (boxFace < 0)
            return false;
        const int a = boxFace / 2;
        return boxFace % 2 ? c[a] + 1 < tiles[a] : c[a] > 0;
    }
};

const TiledInfill::Tiling::FaceEdges& TiledInfill::Tiling::upperFaceEdges(int axis, const int c[3]) const
{
    const int u[3] = {c[0] % period, c[1] % period, c[2] % period};
    FaceEdges& face = faceEdges[axis][size_t((u[0] * period + u[1]) * period + u[2])];
    if (face.made)
        return face;
    face.made = true;
    const GridCutModel::Corners& piece = this->piece(c);
    const float at = lo[axis] + float(u[axis] + 1) * h[axis];
    const float tolerance = faceTolerance();
    // A triangle with two corners on the face leaves an edge there; one
    // lying in the face is part of the surface, not a cut end.
    for (size_t k = 0; k + 2 < piece.size(); k += 3) {
        int on[3], count = 0;
        for (int corner = 0; corner < 3; ++corner)
            if (std::fabs(piece[k + size_t(corner)][axis] - at) <= tolerance)
                on[count++] = corner;
        if (count != 2)
            continue;
        // In the order the triangle runs round.
        const bool wraps = on[0] == 0 && on[1] == 2;
        face.edges.emplace_back(piece[k + size_t(wraps ? on[1] : on[0])], piece[k + size_t(wraps ? on[0] : on[1])]);
        face.boxFaces.push_back(boxFaceOf(&piece[k], c));
    }
    return face;
}

namespace {

// Neighbour (direction 0 -x, 1 +x, 2 -y, 3 +y, 4 -z, 5 +z) of a cell on the
// grid's inner part (off its border), or -1.
int innerNeighbour(const HollowCellGrid& grid, int ix, int iy, int iz, int direction)
{
    int c[3] = {ix, iy, iz};
    const int n[3] = {grid.nx, grid.ny, grid.nz};
    c[direction / 2] += direction % 2 ? 1 : -1;
    for (int a = 0; a < 3; ++a)
        if (c[a] < 1 || c[a] > n[a] - 2)
            return -1;
    return grid.index(c[0], c[1], c[2]);
}

// Two filled cells that meet only along an edge, the other two around it
// empty, would give copies whose caps meet four to an edge. A filled wall
// cell among them only holds the infill to the wall, so it is let go until
// no such pair is left.
void separateEdgeContacts(const HollowCellGrid& grid, std::vector<bool>& filled)
{
    const auto letGo = [&](int a, int b) {
        for (const int i : {a, b})
            if (grid.cells[size_t(i)] == HollowCellGrid::wall) {
                filled[size_t(i)] = false;
                return true;
            }
        return false;
    };
    const int step[3] = {grid.stride, grid.nz, 1};
    const int n[3] = {grid.nx, grid.ny, grid.nz};
    for (bool changed = true; changed;) {
        changed = false;
        for (int i = 0; i < int(grid.cells.size()); ++i) {
            int c[3];
            grid.coordinatesOf(i, c[0], c[1], c[2]);
            for (int a = 0; a < 3; ++a) {
                const int b = (a + 1) % 3;
                if (c[a] + 1 >= n[a] || c[b] + 1 >= n[b])
                    continue;
                const int p = i, q = i + step[a], r = i + step[b], d = i + step[a] + step[b];
                if (filled[size_t(p)] == filled[size_t(d)] && filled[size_t(q)] == filled[size_t(r)] &&
                    filled[size_t(p)] != filled[size_t(q)])
                    changed |= filled[size_t(p)] ? letGo(p, d) : letGo(q, r);
            }
        }
    }
}

struct Edge
{
    QVector3D a, b;
    bool used = false;
};

// Joins edges that meet head to tail into closed outlines; open chains (cut
// off by the grid's extent) are dropped. Edges keep the direction their
// triangles run round, so outlines of crossing shells, and of holes, keep
// their sense.
std::vector<std::vector<QVector3D>> outlinesOf(std::vector<Edge>& edges, float tolerance)
{
    // Edges by the bucket of their start, buckets larger than the
    // tolerance: a matching start is in the end's bucket or a neighbour.
    const float bucket = 4 * tolerance;
    const auto keyOf = [bucket](const QVector3D& p, int dx, int dy, int dz) {
        const auto at = [bucket](float c, int d) { return qint64(std::floor(c / bucket)) + d; };
        return (at(p.x(), dx) * 73856093) ^ (at(p.y(), dy) * 19349663) ^ (at(p.z(), dz) * 83492791);
    };
    std::unordered_multimap<qint64, size_t> starts;
    for (size_t i = 0; i < edges.size(); ++i)
        starts.emplace(keyOf(edges[i].a, 0, 0, 0), i);
    const float near = tolerance * tolerance;
    const auto nextFrom = [&](const QVector3D& end) -> Edge* {
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                for (int dz = -1; dz <= 1; ++dz) {
                    const auto range = starts.equal_range(keyOf(end, dx, dy, dz));
                    for (auto it = range.first; it != range.second; ++it) {
                        Edge& e = edges[it->second];
                        if (!e.used && (e.a - end).lengthSquared() <= near)
                            return &e;
                    }
                }
        return nullptr;
    };
    std::vector<std::vector<QVector3D>> outlines;
    for (Edge& first : edges) {
        if (first.used)
            continue;
        first.used = true;
        std::vector<QVector3D> outline{first.a, first.b};
        while ((outline.back() - outline.front()).lengthSquared() > near) {
            Edge* next = nextFrom(outline.back());
            if (!next)
                break;
            next->used = true;
            outline.push_back(next->b);
        }
        if (outline.size() > 3 && (outline.back() - outline.front()).lengthSquared() <= near) {
            outline.pop_back();
            outlines.push_back(outline);
        }
    }
    return outlines;
}

// Plane coordinates of a point: the two axes other than `axis`.
void acrossAxes(int axis, int& u, int& v)
{
    u = axis == 0 ? 1 : 0;
    v = axis == 2 ? 1 : 2;
}

} // namespace

std::vector<bool> TiledInfill::filledCells(const HollowCellGrid& grid)
{
    std::vector<bool> filled(grid.cells.size(), false);
    for (size_t i = 0; i < grid.cells.size(); ++i)
        filled[i] = grid.cells[i] == HollowCellGrid::open || grid.cells[i] == HollowCellGrid::front;
    for (int i = 0; i < int(grid.cells.size()); ++i) {
        if (grid.cells[size_t(i)] != HollowCellGrid::front)
            continue;
        int ix, iy, iz;
        grid.coordinatesOf(i, ix, iy, iz);
        for (int d = 0; d < 6; ++d) {
            const int j = innerNeighbour(grid, ix, iy, iz, d);
            if (j >= 0 && grid.cells[size_t(j)] == HollowCellGrid::wall)
                filled[size_t(j)] = true;
        }
    }
    separateEdgeContacts(grid, filled);
    return filled;
}

std::vector<std::vector<QVector3D>> TiledInfill::sectionOutlines_(const Tiling& t, int axis, int plane)
{
    int u, v;
    acrossAxes(axis, u, v);
    // Every cell before the plane, whether it takes a copy or not, and on
    // to whole tiles: a cell model closed in its box then gives closed
    // outlines, also of struts that run along the plane.
    const auto wholeTiles = [](int count) { return (count + period - 1) / period * period; };
    std::vector<Edge> edges;
    int c[3], tiles[3];
    c[axis] = plane - 1;
    tiles[axis] = t.count(axis);
    tiles[u] = wholeTiles(t.count(u));
    tiles[v] = wholeTiles(t.count(v));
    for (c[u] = 0; c[u] < tiles[u]; ++c[u])
        for (c[v] = 0; c[v] < tiles[v]; ++c[v]) {
            const Tiling::FaceEdges& face = t.upperFaceEdges(axis, c);
            for (size_t i = 0; i < face.edges.size(); ++i)
                if (!t.betweenTiles(face.boxFaces[i], c, tiles))
                    edges.push_back({t.place(face.edges[i].first, c), t.place(face.edges[i].second, c)});
        }
    // The copies meet the plane at the same floats; corners of the pattern
    // may stand a thousandth of a cell apart.
    return outlinesOf(edges, 1e-6f * t.cell[axis]);
}

namespace {

// The section of the tiled pattern on one grid plane, in the integer plane
// coordinates the clipping works in (1/10000 of a cell), with the exact
// corners of the copies each integer point stands for.
struct CapPlane
{
    int axis = 0, u = 0, v = 0;
    float at = 0;
    double su = 0, sv = 0;
    ClipperLib::Paths section;
    std::vector<ClipperLib::IntRect> bounds;
    std::unordered_map<qint64, std::pair<float, float>> exact;
    std::vector<std::vector<QVector3D>> outlines;
    // The orientation of the outer outlines, that of the largest.
    bool sense = true;

    // Shifted as unsigned: the left shift of a negative coordinate is
    // undefined, and the key's bits are the same either way.
    static qint64 keyOf(const ClipperLib::IntPoint& p)
    {
        return qint64(quint64(p.X) << 32) ^ (p.Y & 0xffffffff);
    }
    ClipperLib::IntPoint toInt(float a, float b) const
    {
        return {ClipperLib::cInt(std::llround(double(a) * su)), ClipperLib::cInt(std::llround(double(b) * sv))};
    }
    // Remembers where the integer point came from.
    ClipperLib::IntPoint remembered(float a, float b)
    {
        const ClipperLib::IntPoint p = toInt(a, b);
        exact.emplace(keyOf(p), std::make_pair(a, b));
        return p;
    }
    // A corner of the cap: the copies' own corner where the clipping kept
    // one, so that the cap meets them edge to edge.
    QVector3D pointOf(const ClipperLib::IntPoint& ip) const
    {
        QVector3D p;
        p[axis] = at;
        const auto it = exact.find(keyOf(ip));
        p[u] = it != exact.end() ? it->second.first : float(double(ip.X) / su);
        p[v] = it != exact.end() ? it->second.second : float(double(ip.Y) / sv);
        return p;
    }
    // Where the cap runs along a side of its face, the clipping keeps only
    // the ends of a straight run there; the outline's corners between them
    // (where the copies' edges end) go back in, in order from a to b. The
    // ends come by value: a is usually out's own last point, which a growing
    // out moves.
    void addCornersOnSide(const std::vector<size_t>& meeting, const QVector3D a, const QVector3D b,
                          std::vector<QVector3D>& out) const
    {
        for (int along : {u, v}) {
            const int across = along == u ? v : u;
            if (a[across] != b[across] || a[along] == b[along])
                continue;
            std::vector<QVector3D> between;
            const float low = std::min(a[along], b[along]), high = std::max(a[along], b[along]);
            for (const size_t k : meeting)
                for (const QVector3D& p : outlines[k])
                    if (p[across] == a[across] && p[along] > low && p[along] < high)
                        between.push_back(p);
            const bool rising = b[along] > a[along];
            std::sort(between.begin(), between.end(), [along, rising](const QVector3D& p, const QVector3D& q) {
                return rising ? p[along] < q[along] : p[along] > q[along];
            });
            for (QVector3D& p : between) {
                p[axis] = at;
                if (out.back() != p)
                    out.push_back(p);
            }
        }
    }
    void takeSense()
    {
        double largest = 0;
        for (const ClipperLib::Path& path : section) {
            const double area = ClipperLib::Area(path);
            if (std::fabs(area) > std::fabs(largest))
                largest = area;
        }
        sense = largest >= 0;
    }
    void addOutline(const std::vector<QVector3D>& outline)
    {
        outlines.push_back(outline);
        ClipperLib::Path path;
        for (const QVector3D& p : outline)
            path.push_back(remembered(p[u], p[v]));
        ClipperLib::IntRect r{path[0].X, path[0].Y, path[0].X, path[0].Y};
        for (const ClipperLib::IntPoint& p : path) {
            r.left = std::min(r.left, p.X);
            r.right = std::max(r.right, p.X);
            r.top = std::min(r.top, p.Y);
            r.bottom = std::max(r.bottom, p.Y);
        }
        section.push_back(std::move(path));
        bounds.push_back(r);
    }
};

// Caps the face [u0, u1] x [v0, v1] of the plane between a filled and an
// empty cell.
void capFace(CapPlane& plane, float u0, float u1, float v0, float v1, bool filledBefore,
             EarClipTriangulator& triangulator, std::vector<InfillTriangle>& out)
{
    using namespace ClipperLib;
    const IntPoint p0 = plane.remembered(u0, v0), p1 = plane.remembered(u1, v1);
    const Path face{p0, plane.remembered(u1, v0), p1, plane.remembered(u0, v1)};
    // The cell model is one closed surface, so its outlines on the plane
    // nest: the region they enclose together is capped, holes left open.
    Clipper clipper;
    // A corner in the middle of a straight run is where a neighbour's
    // edge ends: dropping it would leave that edge unmatched.
    clipper.PreserveCollinear(true);
    std::vector<size_t> meeting;
    for (size_t k = 0; k < plane.section.size(); ++k) {
        const IntRect& r = plane.bounds[k];
        if (r.right <= p0.X || r.left >= p1.X || r.bottom <= p0.Y || r.top >= p1.Y)
            continue;
        clipper.AddPath(plane.section[k], ptSubject, true);
        meeting.push_back(k);
    }
    if (meeting.empty())
        return;
    clipper.AddPath(face, ptClip, true);
    Paths pieces;
    if (!clipper.Execute(ctIntersection, pieces, pftNonZero, pftNonZero))
        return;
    for (Path& piece : pieces) {
        // Outer boundaries come out counter-clockwise; the outlines run the
        // way the surface before the plane ends.
        if (Orientation(piece) != plane.sense)
            ReversePath(piece);
        std::vector<QVector3D> polygon;
        for (size_t i = 0; i < piece.size(); ++i) {
            polygon.push_back(plane.pointOf(piece[i]));
            plane.addCornersOnSide(meeting, polygon.back(), plane.pointOf(piece[(i + 1) % piece.size()]), polygon);
        }
        // The cap runs against the surface it closes: the outlines are the
        // ends of the surface before the plane.
        if (filledBefore)
            std::reverse(polygon.begin(), polygon.end());
        const QVector3D normal = printerHelper::polygonNormal3f(polygon).normalized();
        std::vector<QVector3D> positions, normals;
        triangulator.triangulate(polygon, normal, positions, normals);
        for (size_t n = 0; n + 2 < positions.size(); n += 3) {
            InfillTriangle tri;
            tri.v[0] = positions[n];
            tri.v[1] = positions[n + 1];
            tri.v[2] = positions[n + 2];
            tri.normal = normal;
            out.push_back(tri);
        }
    }
}

} // namespace

void TiledInfill::addCaps_(const Tiling& t, const std::vector<bool>& filled, std::vector<InfillTriangle>& out)
{
    EarClipTriangulator triangulator;
    for (int axis = 0; axis < 3; ++axis) {
        CapPlane plane;
        plane.axis = axis;
        acrossAxes(axis, plane.u, plane.v);
        const int u = plane.u, v = plane.v;
        plane.su = 1e4 / double(t.cell[u]);
        plane.sv = 1e4 / double(t.cell[v]);
        for (int k = 1; k < t.count(axis); ++k) {
            plane.at = t.gridPlane(axis, k);
            plane.section.clear();
            plane.bounds.clear();
            plane.exact.clear();
            plane.outlines.clear();
            bool sectionMade = false;
            int before[3], after[3];
            before[axis] = k - 1;
            after[axis] = k;
            for (before[u] = 0; before[u] < t.count(u); ++before[u])
                for (before[v] = 0; before[v] < t.count(v); ++before[v]) {
                    after[u] = before[u];
                    after[v] = before[v];
                    const bool filledBefore = filled[size_t(t.grid.index(before[0], before[1], before[2]))];
                    if (filledBefore == filled[size_t(t.grid.index(after[0], after[1], after[2]))])
                        continue;
                    if (!sectionMade) {
                        sectionMade = true;
                        for (const std::vector<QVector3D>& outline : sectionOutlines_(t, axis, k))
                            plane.addOutline(outline);
                        plane.takeSense();
                    }
                    capFace(plane, t.gridPlane(u, before[u]), t.gridPlane(u, before[u] + 1),
                             t.gridPlane(v, before[v]), t.gridPlane(v, before[v] + 1), filledBefore, triangulator,
                             out);
                }
        }
    }
}

bool TiledInfill::build(const HollowCellGrid& grid, Model* cellModel, std::vector<InfillTriangle>& out)
{
    if (!cellModel || cellModel->_m_mesh.triangleCount() == 0)
        return false;
    Tiling t(grid);
    t.unit.cut(cellModel, planes, planes, planes);
    t.lo = cellModel->_m_boxMin;
    t.h = (cellModel->_m_boxMax - t.lo) / float(period);
    if (t.h.x() <= 0 || t.h.y() <= 0 || t.h.z() <= 0)
        return false;
    t.cell = QVector3D(float(grid.cellX), float(grid.cellY), float(grid.cellZ));
    t.origin = QVector3D(grid.originX, grid.originY, grid.originZ);
    t.scale = t.cell / t.h;
    const std::vector<bool> filled = filledCells(grid);
    for (int i = 0; i < int(grid.cells.size()); ++i) {
        if (!filled[size_t(i)])
            continue;
        int c[3];
        grid.coordinatesOf(i, c[0], c[1], c[2]);
        const GridCutModel::Corners& piece = t.piece(c);
        for (size_t k = 0; k + 2 < piece.size(); k += 3) {
            if (t.onModelBox(&piece[k], c))
                continue;
            InfillTriangle tri;
            for (int corner = 0; corner < 3; ++corner)
                tri.v[corner] = t.place(piece[k + size_t(corner)], c);
            // A sliver the snap to the grid plane closed up carries no
            // surface; its edges pair with each other.
            if (tri.v[0] == tri.v[1] || tri.v[1] == tri.v[2] || tri.v[2] == tri.v[0])
                continue;
            tri.normal = QVector3D::normal(tri.v[0], tri.v[1], tri.v[2]);
            out.push_back(tri);
        }
    }
    addCaps_(t, filled, out);
    return true;
}
