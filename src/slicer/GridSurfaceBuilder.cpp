/*
 * Turns the open interior of a hollowed cell grid into the triangles of a lattice of beams along
 * x, y and z. Faces between wall and open cells are first collected per grid line; build then
 * flags the lines that carry beams, pairs their faces into runs and joins adjoining lines into one
 * solid block. The flag tables and the output pointer are shared state that build sets before it
 * adds beams. The face tables, the flags and the runs must index a line alike.
 */
#include "slicer/GridSurfaceBuilder.h"

#include <algorithm>

#include "slicer/HollowCellGrid.h"

namespace {

QVector3D corner(int axis, float a, int u, float cu, int v, float cv)
{
    QVector3D p;
    p[axis] = a;
    p[u] = cu;
    p[v] = cv;
    return p;
}

} // namespace

// Wall-front cells need all six neighbours inside the array, because the neighbour index is not
// checked here. A cell open on several sides leaves one face for each.
GridSurfaceBuilder::FaceTables GridSurfaceBuilder::collectFaces(const HollowCellGrid& grid,
                                                                const std::vector<int>& wallFront)
{
    FaceTables t;
    t.x.resize(size_t(grid.ny) * size_t(grid.nz));
    t.y.resize(size_t(grid.nx) * size_t(grid.nz));
    t.z.resize(size_t(grid.nx) * size_t(grid.ny));
    for (int cell : wallFront) {
        int ix, iy, iz;
        grid.coordinatesOf(cell, ix, iy, iz);
        for (int d = 0; d < 6; ++d) {
            if (grid.cells[size_t(cell + grid.neighbourOffset(d))] != HollowCellGrid::open)
                continue;
            if (d < 2)
                t.x[size_t(iy * grid.nz + iz)].push_back({ix, d});
            else if (d < 4)
                t.y[size_t(ix * grid.nz + iz)].push_back({iy, d});
            else
                t.z[size_t(ix * grid.ny + iy)].push_back({iz, d});
        }
    }
    return t;
}

// The gap is cut to whole cells: density 100 gives 2, 30 gives 6 (from 6.67), and 1 or less gives
// 200. The lower clamp keeps the divisor from reaching zero.
int GridSurfaceBuilder::spacingFor(float density)
{
    const double d = density > 100.0f ? 100.0 : (density <= 1.0f ? 1.0 : double(density));
    return int(100.0 / d * 2.0);
}

// Keeps just the faces that change the state, so runs never nest: openings at 3 and 5 with
// closings at 9 and 12 become the pair 3, 9. At equal positions the sort puts the closing
// direction first, so a wall one cell thick ends one run and starts the next.
GridSurfaceBuilder::FaceList GridSurfaceBuilder::pairFaces(const FaceList& sorted)
{
    FaceList pairs;
    bool runOpen = false;
    for (const GridFace& f : sorted) {
        if (f.opens() != runOpen) {
            pairs.push_back(f);
            runOpen = !runOpen;
        }
    }
    // An opening without a closing face after it bounds no run; dropping it keeps the count even
    // for the pairwise reading in addBeams_.
    if (runOpen)
        pairs.pop_back();
    return pairs;
}

void GridSurfaceBuilder::build(FaceTables& faces, const HollowCellGrid& grid, float density,
                               std::vector<InfillTriangle>& out)
{
    out_ = &out;
    flagLatticeLines_(grid, spacingFor(density) + beamCells);
    addBeams_(0, faces.x, xFlags, grid.ny, grid.nz, grid);
    addBeams_(1, faces.y, yFlags, grid.nx, grid.nz, grid);
    addBeams_(2, faces.z, zFlags, grid.nx, grid.ny, grid);
    // The tables are spent: addBeams_ has sorted them in place, and the caller gets them back
    // empty.
    faces = FaceTables();
    out_ = nullptr;
}

// Beams along x and y lie in horizontal layers from cell layer 2 on; z
// beams stand on the same lattice points, so that beams meet at the nodes.
void GridSurfaceBuilder::flagLatticeLines_(const HollowCellGrid& grid, int pitch)
{
    const int nx = grid.nx, ny = grid.ny, nz = grid.nz;
    xFlags.assign(size_t(ny) * size_t(nz), false);
    yFlags.assign(size_t(nx) * size_t(nz), false);
    zFlags.assign(size_t(nx) * size_t(ny), false);
    const auto flagBlock = [](std::vector<bool>& flags, int r, int rows, int q, int cols) {
        for (int i = r; i <= std::min(r + 1, rows - 1); ++i)
            for (int j = q; j <= std::min(q + 1, cols - 1); ++j)
                flags[size_t(i * cols + j)] = true;
    };
    for (int ix = 0; ix < nx; ix += pitch)
        for (int iy = 0; iy < ny; iy += pitch) {
            for (int iz = 2; iz < nz; iz += pitch) {
                flagBlock(xFlags, iy, ny, iz, nz);
                flagBlock(yFlags, ix, nx, iz, nz);
            }
            flagBlock(zFlags, ix, nx, iy, ny);
        }
}

// The four lines of a lattice block lie side by side: their beams are built
// as one solid, so that no face is shared by two beams and every edge of
// the block's surface belongs to exactly two of its faces.
void GridSurfaceBuilder::addBeams_(int axis, std::vector<FaceList>& lines, const std::vector<bool>& flags,
                                   int outer, int inner, const HollowCellGrid& grid)
{
    const double cell[3] = {grid.cellX, grid.cellY, grid.cellZ};
    const double origin[3] = {grid.originX, grid.originY, grid.originZ};
    std::vector<Runs> runs(lines.size());
    for (size_t line = 0; line < lines.size(); ++line) {
        // Lines skipped here keep an empty run list, so their columns still take their place in
        // the block.
        if (lines[line].empty() || !flags[line])
            continue;
        std::sort(lines[line].begin(), lines[line].end());
        const FaceList pairs = pairFaces(lines[line]);
        // For the pair 3, 9 the run spans cells 4 to 8, whose outer sides lie 4 and 9 cell widths
        // from the origin; the beam goes reach cells further at both ends, into the wall.
        for (size_t k = 0; k + 1 < pairs.size(); k += 2)
            runs[line].push_back({float(origin[axis] + (pairs[k].position + 1) * cell[axis] - reach * cell[axis]),
                                  float(origin[axis] + pairs[k + 1].position * cell[axis] + reach * cell[axis])});
    }
    const auto flagged = [&](int r, int q) {
        return r >= 0 && q >= 0 && r < outer && q < inner && flags[size_t(r * inner + q)];
    };
    for (int r = 0; r < outer; ++r)
        for (int q = 0; q < inner; ++q) {
            // A block starts just at its lowest row and column, so its other lines do not start it
            // again. This relies on the pitch leaving unflagged lines between blocks.
            if (!flagged(r, q) || flagged(r - 1, q) || flagged(r, q - 1))
                continue;
            Block block;
            block.axis = axis;
            for (int i = 0; i < beamCells; ++i)
                for (int j = 0; j < beamCells; ++j)
                    if (flagged(r + i, q + j))
                        block.columns.push_back({r + i, q + j, runs[size_t((r + i) * inner + q + j)]});
            addBlock_(block, grid);
        }
}

void GridSurfaceBuilder::addBlock_(const Block& block, const HollowCellGrid& grid)
{
    std::vector<float> cuts;
    for (const Column& c : block.columns)
        for (const auto& [lo, hi] : c.runs)
            cuts.insert(cuts.end(), {lo, hi});
    if (cuts.empty())
        return;
    // Runs 1 to 5 and 2 to 5 give the cuts 1, 2, 5 and so two slabs, the first solid in one
    // column, the second in both. Exact comparison works because the cuts are copies of the run
    // ends.
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    const size_t slabs = cuts.size() - 1;
    // covered[c][k]: column c is solid between cuts k and k + 1.
    std::vector<std::vector<bool>> covered(block.columns.size(), std::vector<bool>(slabs, false));
    for (size_t c = 0; c < block.columns.size(); ++c)
        for (size_t k = 0; k < slabs; ++k)
            for (const auto& [lo, hi] : block.columns[c].runs)
                if (lo <= cuts[k] && hi >= cuts[k + 1])
                    covered[c][k] = true;
    // Has to run before any face is written, because both loops below read covered to decide what
    // is surface.
    keepDiagonalsApart_(block, covered);
    const int axis = block.axis;
    // r counts along u and q along v, in the order collectFaces indexes the lines: y, z for x
    // beams, x, z for y beams and x, y for z beams.
    const int u = axis == 0 ? 1 : 0;
    const int v = axis == 2 ? 1 : 2;
    const double cell[3] = {grid.cellX, grid.cellY, grid.cellZ};
    const double origin[3] = {grid.originX, grid.originY, grid.originZ};
    const auto piece = [&](size_t c, size_t k, QVector3D& lo, QVector3D& hi) {
        const Column& col = block.columns[c];
        lo[axis] = cuts[k];
        hi[axis] = cuts[k + 1];
        lo[u] = float(origin[u] + col.r * cell[u]);
        hi[u] = float(origin[u] + (col.r + 1) * cell[u]);
        lo[v] = float(origin[v] + col.q * cell[v]);
        hi[v] = float(origin[v] + (col.q + 1) * cell[v]);
    };
    const auto solid = [&](int r, int q, size_t k) {
        for (size_t c = 0; c < block.columns.size(); ++c)
            if (block.columns[c].r == r && block.columns[c].q == q)
                return bool(covered[c][k]);
        return false;
    };
    QVector3D lo, hi;
    // One step more than there are slabs, so that the last cut gets its end faces too. Between two
    // solid slabs of a column there is none.
    for (size_t k = 0; k <= slabs; ++k)
        for (size_t c = 0; c < block.columns.size(); ++c) {
            const bool below = k > 0 && covered[c][k - 1];
            const bool above = k < slabs && covered[c][k];
            if (above && !below) {
                piece(c, k, lo, hi);
                addFace_(axis, -1, lo, hi);
            } else if (below && !above) {
                piece(c, k - 1, lo, hi);
                addFace_(axis, 1, lo, hi);
            }
        }
    const struct
    {
        int dr, dq, faceAxis, sign;
    } sides[4] = {{0, 1, v, 1}, {1, 0, u, 1}, {0, -1, v, -1}, {-1, 0, u, -1}};
    // Sides are split at the same cuts in every column, so adjoining faces meet corner to corner.
    // A face towards a solid column of the same slab would lie inside the block and is left out.
    for (size_t k = 0; k < slabs; ++k)
        for (size_t c = 0; c < block.columns.size(); ++c) {
            if (!covered[c][k])
                continue;
            const Column& col = block.columns[c];
            for (const auto& side : sides)
                if (!solid(col.r + side.dr, col.q + side.dq, k)) {
                    piece(c, k, lo, hi);
                    addFace_(side.faceAxis, side.sign, lo, hi);
                }
        }
}

// Two columns of a slab that touch only along their shared edge would put
// that edge on four faces: where a slab holds just one diagonal of the
// block, the later column of it gives way there. The other still reaches
// as far into the wall, so the block stays anchored, and nothing is built
// beyond where some beam reached.
void GridSurfaceBuilder::keepDiagonalsApart_(const Block& block, std::vector<std::vector<bool>>& covered)
{
    // A whole block lists its columns (0, 0), (0, 1), (1, 0), (1, 1); one
    // clipped at the grid's side has no diagonal.
    if (block.columns.size() != 4)
        return;
    const size_t slabs = covered[0].size();
    for (size_t k = 0; k < slabs; ++k) {
        if (covered[0][k] && covered[3][k] && !covered[1][k] && !covered[2][k])
            covered[3][k] = false;
        else if (covered[1][k] && covered[2][k] && !covered[0][k] && !covered[3][k])
            covered[2][k] = false;
    }
}

void GridSurfaceBuilder::addFace_(int k, int sign, const QVector3D& lo, const QVector3D& hi)
{
    // The cyclic order makes u cross v point along +k, for example z cross x is y, and the winding
    // below rests on that. For y this differs from the u and v of addBlock_.
    const int u = (k + 1) % 3, v = (k + 2) % 3;
    const float a = sign > 0 ? hi[k] : lo[k];
    const QVector3D p00 = corner(k, a, u, lo[u], v, lo[v]);
    const QVector3D p10 = corner(k, a, u, hi[u], v, lo[v]);
    const QVector3D p11 = corner(k, a, u, hi[u], v, hi[v]);
    const QVector3D p01 = corner(k, a, u, lo[u], v, hi[v]);
    QVector3D normal;
    normal[k] = float(sign);
    // Counter-clockwise seen from outside: u then v turns towards +k.
    if (sign > 0)
        addQuad_(p00, p10, p11, p01, normal);
    else
        addQuad_(p00, p01, p11, p10, normal);
}

void GridSurfaceBuilder::addQuad_(const QVector3D& a, const QVector3D& b, const QVector3D& c, const QVector3D& d,
                                  const QVector3D& normal)
{
    // Both triangles share the diagonal from a to c and keep the turning sense of the four
    // corners.
    out_->push_back({{a, b, c}, normal});
    out_->push_back({{c, d, a}, normal});
}
