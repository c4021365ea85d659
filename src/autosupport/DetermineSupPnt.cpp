/*
 * Looks after the state of a support-point determination and marks regions on its grid. The grid
 * is a field of columns, each with a list of crossings that link to their neighbours on the same
 * surface. Working data, grid contents and the whole grid are dropped by separate methods, so a
 * caller can discard only what its next step rebuilds. The drawing side gets vertices and counts
 * without waiting for a running determination. Region marking spreads from a seed crossing along
 * the links and leaves its cells in the shared data for the caller.
 */
#include "autosupport/DetermineSupPnt.h"

#include "autosupport/DetermSupPntTreeData.h"
#include "core/GlReleaseQueue.h"
#include "core/RenderFeatures.h"
#include "geometry/QuadTreeBase.h"
#include "settings/CurrentMachinePara.h"
#include "support/SupportPara.h"

#include <QOpenGLBuffer>

#include <algorithm>
#include <cfloat>

// Takes the settings as one set of values, so later changes to them do not reach a run that has
// already copied them.
SupPntParams SupPntParams::current()
{
    const SupportPara* para = SupportPara::getInstance();
    SupPntParams p;
    p.density = para->supportDensity;
    p.middleDiameter = para->supportMiddleDiameter;
    p.autoSupportAngle = para->autoSupportAngle;
    p.tipUpDiameter = para->supportTipUpDiameter;
    p.lengthMin = para->supportLengthMin;
    const CurrentMachinePara* machine = CurrentMachinePara::getInstance();
    // The coarser axis decides: 192 over 3840 pixels is 0.05 and 120 over 2000 is 0.06, so the
    // pitch is 0.06. Without a resolution the default of the struct stays, and nothing is divided
    // by zero.
    if (machine->resolutionX > 0 && machine->resolutionY > 0)
        p.pixelPitch = std::max(machine->machineWidth / machine->resolutionX, machine->machineDepth / machine->resolutionY);
    return p;
}

DetermineSupPntData::DetermineSupPntData() = default;

DetermineSupPntData::~DetermineSupPntData()
{
    // May run where the view's context is not current.
    GlReleaseQueue::release(pointBuffer);
}

DetermineSupPnt::DetermineSupPnt() : d(new DetermineSupPntData) {}

DetermineSupPnt::~DetermineSupPnt()
{
    // The samples are held by raw pointers, so they have to be deleted here explicitly.
    reset(true, false);
    freeGrid();
}

void DetermineSupPnt::deleteSamples_()
{
    if (!d->sampleTree)
        return;
    // The tree's clear touches the items of its last search result, so it
    // goes before the samples it points at.
    d->sampleTree->clear();
    delete d->sampleTree;
    d->sampleTree = nullptr;
    for (DetermSupPntTreeData* sample : d->samples)
        delete sample;
    d->samples.clear();
}

// Drops the working data of a run but leaves the grid and the chosen points. The first argument
// becomes the stale mark of those points.
void DetermineSupPnt::reset(bool stale, bool keepLineMinima)
{
    d->coverOffsets.clear();
    if (!keepLineMinima)
        d->lineMinima.clear();
    deleteSamples_();
    d->pointsStale = stale;
}

void DetermineSupPnt::invalidate()
{
    // freeGrid opens a write scope of its own inside this one, so the scope must allow nesting
    // within one thread.
    DetermineSupPntData::WriteScope lock(*d);
    reset(true, false);
    freeGrid();
}

void DetermineSupPnt::freeGrid()
{
    DetermineSupPntData::WriteScope lock(*d);
    d->grid.reset();
    d->pointVertices.clear();
    d->pointVertices.squeeze();
    // The keys name crossings by their place in the grid, so they cannot outlive it.
    d->pointKeys.clear();
    // The OpenGL buffer is not touched here; the mark makes the next call of pointsVertexBuffer
    // destroy it.
    d->pointsDirty = true;
}

void DetermineSupPnt::clearGrid()
{
    DetermineSupPntData::WriteScope lock(*d);
    if (!d->grid)
        return;
    // The cells stay in place, so the layout of the grid remains and only the crossings have to be
    // filled in again.
    for (SupPntCell& cell : d->grid->cells)
        cell.crossings.clear();
}

void DetermineSupPnt::clearSelectionFlags()
{
    if (!d->grid)
        return;
    // The other flags survive: a crossing that is both Chosen and Marked stays Marked.
    const uint32_t keep = ~uint32_t(CrossingFlag::Covered | CrossingFlag::ExistingSupport | CrossingFlag::Chosen);
    for (SupPntCell& cell : d->grid->cells)
        for (SupPntCrossing& c : cell.crossings)
            c.flags &= keep;
}

void DetermineSupPnt::saveState()
{
    // There is one saved state, and a second save replaces it. The grid and the vertex data are
    // not included.
    d->savedPoints = d->points;
    d->savedPointsStale = d->pointsStale;
    d->savedSandwichedGaps = d->sandwichedGaps;
    d->savedLowPoints = d->lowPoints;
}

void DetermineSupPnt::restoreState()
{
    // Copied and not moved, so the same state can be restored again.
    d->points = d->savedPoints;
    d->pointsStale = d->savedPointsStale;
    d->sandwichedGaps = d->savedSandwichedGaps;
    d->lowPoints = d->savedLowPoints;
}

QOpenGLBuffer* DetermineSupPnt::pointsVertexBuffer()
{
    // Does not wait: while a writer holds the lock the caller gets null and has nothing to draw
    // this time.
    if (!d->gridLock.tryLockForRead())
        return nullptr;
    // Destroying and creating the buffer needs a current OpenGL context, so this has to be called
    // from where the view draws.
    if (d->pointsDirty && d->pointBuffer) {
        d->pointBuffer->destroy();
        delete d->pointBuffer;
        d->pointBuffer = nullptr;
    }
    d->pointsDirty = false;
    // The size is in bytes, four to a float: 10 points of three coordinates make 120.
    if (!d->pointBuffer && !d->pointVertices.isEmpty())
        d->pointBuffer = createVertexBuffer(d->pointVertices.constData(), int(d->pointVertices.size() * 4),
                                            QOpenGLBuffer::VertexBuffer);
    QOpenGLBuffer* buffer = d->pointBuffer;
    d->gridLock.unlock();
    return buffer;
}

int DetermineSupPnt::pointCount()
{
    // Zero can mean that a writer holds the lock, not only that there are no points.
    if (!d->gridLock.tryLockForRead())
        return 0;
    const int count = d->pointVertices.size() / 3;
    d->gridLock.unlock();
    return count;
}

void DetermineSupPnt::setPointMarks(bool on)
{
    if (!d->grid)
        return;
    for (int64_t key : d->pointKeys) {
        // A key holds the cell in its upper 32 bits and the crossing in the lower: cell 3 with
        // crossing 2 is 12884901890.
        SupPntCrossing& c = d->crossing(int(key >> 32), int(key & 0xffffffff));
        if (on)
            c.flags |= CrossingFlag::Marked;
        else
            c.flags &= ~uint32_t(CrossingFlag::Marked);
    }
}

void DetermineSupPnt::applyAreaSelection(const std::vector<int>& indices, bool on)
{
    if (!d->grid)
        return;
    for (int i : indices) {
        // Indices outside the present point list are passed over, as a selection may have been
        // made on a longer one.
        if (i < 0 || size_t(i) >= d->pointKeys.size())
            continue;
        const int64_t key = d->pointKeys[size_t(i)];
        SupPntCrossing& c = d->crossing(int(key >> 32), int(key & 0xffffffff));
        if (on) {
            c.flags |= CrossingFlag::InArea;
            // Taking a point into the area withdraws its other two states. Releasing it clears
            // InArea alone, so they do not come back.
            c.flags &= ~uint32_t(CrossingFlag::Chosen | CrossingFlag::ExistingSupport);
        } else {
            c.flags &= ~uint32_t(CrossingFlag::InArea);
        }
    }
}

void DetermineSupPnt::diskOffsets(std::vector<int>& out, int r) const
{
    out.clear();
    // Cells are numbered column by column, so a step in x is countY apart and the offsets hold for
    // this grid only.
    const int n = d->grid ? d->grid->countY : 0;
    const double cs = d->cellSize;
    // The half cell rounds the disc out: r = 1 takes all 8 neighbours, since a diagonal's 2 is
    // below 2.25. For r = 2 the limit is 6.25, which drops the four corners and leaves 20 offsets.
    const double limit = (r + 0.5) * cs * ((r + 0.5) * cs);
    for (int i = -r; i <= r; ++i)
        for (int j = -r; j <= r; ++j) {
            if (i == 0 && j == 0)
                continue;
            const double dj = std::abs(j) * cs;
            const double di = std::abs(i) * cs;
            if (dj * dj + di * di < limit)
                out.push_back(i * n + j);
        }
}

namespace {
// How far one level of the surface must lie above another to hide it.
constexpr double foldHeight = 0.1;
// How much lower than its own slope a neighbouring column may meet the
// surface and still be the same surface: about a layer.
constexpr double stepTolerance = 0.05;
// Faces steeper than this (the z of their normal above it) say nothing
// about how far the surface falls between two columns.
constexpr float steepNormalZ = -0.2f;

// The height the surface of a crossing falls over a step in the plane, by
// its normal; a steep face may fall any height.
double fallAlong(const QVector3D& normal, const QVector2D& step)
{
    // This also keeps the division below away from a z near zero.
    if (normal.z() > steepNormalZ)
        return DBL_MAX;
    // A negative result means that the surface rises: a normal of (0.6, 0, -0.8) over a step of
    // 0.5 in x gives -0.375.
    return double(normal.x() * step.x() + normal.y() * step.y()) / double(normal.z());
}

// Whether the surface falls from one column to the next by clearly more
// than either crossing's own slope accounts for: the lower side is then the
// end of another part hanging below this one (scales, overlapping shells),
// which does not grow from the seed layer by layer and needs its own tip.
bool dropsOffAnEdge(const SupPntCrossing& from, const SupPntCrossing& to, const QVector2D& step)
{
    const double drop = double(from.zHigh) - double(to.zHigh);
    if (drop <= stepTolerance)
        return false;
    // The larger of the two falls is allowed for. Between level faces a drop of 0.2 is an edge;
    // with slopes that fall 0.375, a drop of 0.4 is not, and a steep face on either side rules an
    // edge out.
    return drop > std::max(fallAlong(from.normal, step), fallAlong(to.normal, step)) + stepTolerance;
}

// Sixths of the way from the seed to a cell, without the two ends.
const float visibilitySteps[5] = {0.16666667f, 0.33333334f, 0.5f, 0.6666667f, 0.8333333f};
} // namespace

bool DetermineSupPnt::fallsOffAnEdgeTowards_(int fromCell, int fromIndex, int toCell) const
{
    const SupPntGrid& g = *d->grid;
    const int n = g.countY;
    // Direction of each unit step (x, y), as the neighbour offsets order them.
    static const int stepDirections[3][3] = {{1, 0, 7}, {2, -1, 6}, {3, 4, 5}};
    int cell = fromCell, index = fromIndex;
    while (cell != toCell) {
        const int dx = toCell / n - cell / n, dy = toCell % n - cell % n;
        // An axis is stepped when its distance is at least half of the other's. For 4 across and 1
        // up the walk goes east twice, then diagonally, then east. At least one axis moves until
        // the target is reached, so the loop ends.
        const int sx = 2 * std::abs(dx) >= std::abs(dy) ? (dx > 0) - (dx < 0) : 0;
        const int sy = 2 * std::abs(dy) >= std::abs(dx) ? (dy > 0) - (dy < 0) : 0;
        const int dir = stepDirections[sx + 1][sy + 1];
        const SupPntCrossing& here = g.cells[size_t(cell)].crossings[size_t(index)];
        const int next = here.links[dir];
        const int nextCell = cell + d->neighbourOffsets[dir];
        // A broken link ends the walk with no edge found, since the surface cannot be followed
        // further.
        if (next == -1 || !g.containsCell(nextCell))
            return false;
        const SupPntCrossing& there = g.cells[size_t(nextCell)].crossings[size_t(next)];
        if (dropsOffAnEdge(here, there, g.cellCentre(nextCell) - g.cellCentre(cell)))
            return true;
        cell = nextCell;
        index = next;
    }
    return false;
}

void DetermineSupPnt::markRegion(int seedCell, int seedIndex, const std::vector<int>& offsets, uint32_t mask,
                                 bool recordCrossings, bool noHeightGate, bool clear)
{
    SupPntGrid& g = *d->grid;
    const float s = d->crossing(seedCell, seedIndex).zHigh;
    std::vector<int> window;
    window.reserve(offsets.size());
    // The offsets limit how far the region may spread. The seed is not among them when they come
    // from diskOffsets, so it is marked separately below.
    for (int o : offsets) {
        const int c = seedCell + o;
        if (!g.containsCell(c))
            continue;
        window.push_back(c);
        g.cells[size_t(c)].inWindow = true;
    }
    g.cells[size_t(seedCell)].inWindow = true;

    // The list is also the queue of the spread, and it stays filled for the caller. Cells later
    // found hidden remain in it, and with recordCrossings the second list runs parallel to it.
    std::vector<int>& region = d->regionCells;
    region.assign(1, seedCell);
    d->regionCrossings.clear();
    if (recordCrossings)
        d->regionCrossings.push_back(seedIndex);
    g.cells[size_t(seedCell)].regionCrossing = seedIndex;
    g.cells[size_t(seedCell)].inRegion = true;

    // Walked by index because the loop appends to the list while reading it.
    for (size_t at = 0; at < region.size(); ++at) {
        const int w = region[at];
        const SupPntCrossing& k = g.cells[size_t(w)].crossings[size_t(g.cells[size_t(w)].regionCrossing)];
        for (int dir = 0; dir < 8; ++dir) {
            const int i = k.links[dir];
            if (i == -1)
                continue;
            const int w2 = w + d->neighbourOffsets[dir];
            if (!g.containsCell(w2))
                continue;
            SupPntCell& next = g.cells[size_t(w2)];
            // A cell joins once, with the crossing by which it was first reached.
            if (!next.inWindow || next.inRegion)
                continue;
            // The height is compared with the seed and not with the last cell: from a seed at 10,
            // a neighbour at 9.96 joins and one at 9.94 does not.
            if (!noHeightGate && !(double(next.crossings[size_t(i)].zHigh) + 0.05 > double(s)))
                continue;
            if (!noHeightGate && dropsOffAnEdge(k, next.crossings[size_t(i)], g.cellCentre(w2) - g.cellCentre(w)))
                continue;
            next.inRegion = true;
            next.regionCrossing = i;
            region.push_back(w2);
            if (recordCrossings)
                d->regionCrossings.push_back(i);
        }
    }

    if (!noHeightGate) {
        // Cells hidden from the seed behind a higher part of the surface are
        // another level seen through a fold: they stay out of the region.
        const QVector2D seedCentre = g.cellCentre(seedCell);
        // Cells join in rings around the seed, so the later half holds the farther ones, and only
        // these are tested: of 9 cells, those at 4 to 8.
        for (size_t at = region.size() / 2; at < region.size(); ++at) {
            SupPntCell& entry = g.cells[size_t(region[at])];
            if (!entry.inRegion)
                continue;
            const float h = std::max(entry.crossings[size_t(entry.regionCrossing)].zHigh, s);
            const QVector2D delta = g.cellCentre(region[at]) - seedCentre;
            for (float t : visibilitySteps) {
                const int c = g.cellIndexOf(seedCentre.x() + delta.x() * t, seedCentre.y() + delta.y() * t);
                if (!g.containsCell(c))
                    continue;
                const SupPntCell& between = g.cells[size_t(c)];
                // With a seed at 10 and a cell at 10.02, a cell between them at 10.15 hides the
                // farther one, as it exceeds 10.12. A cell already taken out hides nothing.
                if (between.inRegion
                    && double(between.crossings[size_t(between.regionCrossing)].zHigh) > double(h) + foldHeight) {
                    entry.inRegion = false;
                    break;
                }
            }
        }
    }

    for (int c : region) {
        SupPntCell& cell = g.cells[size_t(c)];
        if (!cell.inRegion)
            continue;
        uint32_t& f = cell.crossings[size_t(cell.regionCrossing)].flags;
        if (clear) {
            if (f & mask)
                f ^= mask;
        } else {
            f |= mask;
        }
    }

    // These fields are scratch space shared by successive calls, and a mark left behind would keep
    // a cell out of the next region.
    for (int c : window) {
        g.cells[size_t(c)].inWindow = false;
        g.cells[size_t(c)].inRegion = false;
        g.cells[size_t(c)].regionCrossing = -1;
    }
    // Covers region cells that the window list lacks, such as the seed.
    for (int c : region) {
        g.cells[size_t(c)].inRegion = false;
        g.cells[size_t(c)].regionCrossing = -1;
    }
    g.cells[size_t(seedCell)].inWindow = false;
}
