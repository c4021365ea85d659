#include "slicer/TiledInfill.h"

#include "core/Model.h"
#include "core/PathUtils.h"
#include "geometry/EarClipTriangulator.h"
#include "geometry/GridCutModel.h"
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
    };
    mutable std::vector<FaceEdges> faceEdges[3];

    explicit Tiling(const HollowCellGrid& g) : grid(g)
    {
        for (std::vector<FaceEdges>& table : faceEdges)
            table.resize(size_t(period) * period * period);
    }
    const std::vector<std::pair<QVector3D, QVector3D>>& upperFaceEdges(int axis, const int c[3]) const;

    int count(int axis) const { return axis == 0 ? grid.nx : axis == 1 ? grid.ny : grid.nz; }
    const GridCutModel::Corners& piece(const int c[3]) const
    {
        return unit.cells[size_t(c[0] % period)][size_t(c[1] % period)][size_t(c[2] % period)];
    }
    // A point of the unit cell that grid cell c copies, in the grid's frame.
    QVector3D place(const QVector3D& v, const int c[3]) const
    {
        QVector3D index, unitIndex;
        for (int a = 0; a < 3; ++a) {
            index[a] = float(c[a]);
            unitIndex[a] = float(c[a] % period);
        }
        const QVector3D half(0.5f, 0.5f, 0.5f);
        return (v - ((unitIndex + half) * h + lo)) * scale + (index + half) * cell + origin;
    }
};

const std::vector<std::pair<QVector3D, QVector3D>>& TiledInfill::Tiling::upperFaceEdges(int axis,
                                                                                     const int c[3]) const
{
    const int u[3] = {c[0] % period, c[1] % period, c[2] % period};
    FaceEdges& face = faceEdges[axis][size_t((u[0] * period + u[1]) * period + u[2])];
    if (face.made)
        return face.edges;
    face.made = true;
    const GridCutModel::Corners& piece = this->piece(c);
    const float at = lo[axis] + float(u[axis] + 1) * h[axis];
    const float tolerance = 1e-3f * h[axis];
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
    }
    return face.edges;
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
    int c[3];
    c[axis] = plane - 1;
    for (c[u] = 0; c[u] < wholeTiles(t.count(u)); ++c[u])
        for (c[v] = 0; c[v] < wholeTiles(t.count(v)); ++c[v])
            for (const auto& e : t.upperFaceEdges(axis, c))
                edges.push_back({t.place(e.first, c), t.place(e.second, c)});
    return outlinesOf(edges, 1e-3f * t.cell[axis]);
}

void TiledInfill::addCaps_(const Tiling& t, const std::vector<bool>& filled, std::vector<InfillTriangle>& out)
{
    using namespace ClipperLib;
    EarClipTriangulator triangulator;
    for (int axis = 0; axis < 3; ++axis) {
        int u, v;
        acrossAxes(axis, u, v);
        // Integer plane coordinates for the clipping, 1/10000 of a cell.
        const double su = 1e4 / t.cell[u], sv = 1e4 / t.cell[v];
        const auto toInt = [&](const QVector3D& p) {
            return IntPoint(cInt(std::llround(p[u] * su)), cInt(std::llround(p[v] * sv)));
        };
        for (int plane = 1; plane < t.count(axis); ++plane) {
            const float at = t.origin[axis] + float(plane) * t.cell[axis];
            Paths section;
            std::vector<IntRect> bounds;
            bool sectionMade = false;
            int before[3], after[3];
            before[axis] = plane - 1;
            after[axis] = plane;
            for (before[u] = 0; before[u] < t.count(u); ++before[u])
                for (before[v] = 0; before[v] < t.count(v); ++before[v]) {
                    after[u] = before[u];
                    after[v] = before[v];
                    const bool filledBefore = filled[size_t(t.grid.index(before[0], before[1], before[2]))];
                    if (filledBefore == filled[size_t(t.grid.index(after[0], after[1], after[2]))])
                        continue;
                    if (!sectionMade) {
                        sectionMade = true;
                        for (const std::vector<QVector3D>& outline : sectionOutlines_(t, axis, plane)) {
                            Path path;
                            for (const QVector3D& p : outline)
                                path.push_back(toInt(p));
                            section.push_back(path);
                            IntRect r{path[0].X, path[0].Y, path[0].X, path[0].Y};
                            for (const IntPoint& p : path) {
                                r.left = std::min(r.left, p.X);
                                r.right = std::max(r.right, p.X);
                                r.top = std::min(r.top, p.Y);
                                r.bottom = std::max(r.bottom, p.Y);
                            }
                            bounds.push_back(r);
                        }
                    }
                    // The face between the two cells.
                    QVector3D corner = t.origin;
                    corner[u] += float(before[u]) * t.cell[u];
                    corner[v] += float(before[v]) * t.cell[v];
                    const IntPoint p0 = toInt(corner);
                    const cInt du = cInt(std::llround(t.cell[u] * su)), dv = cInt(std::llround(t.cell[v] * sv));
                    const Path face{p0, IntPoint(p0.X + du, p0.Y), IntPoint(p0.X + du, p0.Y + dv),
                                    IntPoint(p0.X, p0.Y + dv)};
                    // Each outline closes its own shell, so that crossing
                    // shells stay closed one by one (and holes take back
                    // what their shell's outline gave).
                    for (size_t k = 0; k < section.size(); ++k) {
                        const IntRect& r = bounds[k];
                        if (r.right <= p0.X || r.left >= p0.X + du || r.bottom <= p0.Y || r.top >= p0.Y + dv)
                            continue;
                        Clipper clipper;
                        clipper.AddPath(section[k], ptSubject, true);
                        clipper.AddPath(face, ptClip, true);
                        Paths pieces;
                        if (!clipper.Execute(ctIntersection, pieces, pftNonZero, pftNonZero))
                            continue;
                        const bool sense = Orientation(section[k]);
                        for (Path& piece : pieces) {
                            if (Orientation(piece) != sense)
                                ReversePath(piece);
                            std::vector<QVector3D> polygon;
                            for (const IntPoint& ip : piece) {
                                QVector3D p;
                                p[axis] = at;
                                p[u] = float(double(ip.X) / su);
                                p[v] = float(double(ip.Y) / sv);
                                polygon.push_back(p);
                            }
                            // The cap runs against the surface it closes: the
                            // outlines are the ends of the surface before the
                            // plane.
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
            InfillTriangle tri;
            for (int corner = 0; corner < 3; ++corner)
                tri.v[corner] = t.place(piece[k + size_t(corner)], c);
            tri.normal = QVector3D::normal(tri.v[0], tri.v[1], tri.v[2]);
            out.push_back(tri);
        }
    }
    addCaps_(t, filled, out);
    return true;
}
