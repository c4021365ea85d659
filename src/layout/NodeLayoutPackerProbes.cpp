// Grid probes of the node-packing layout (stamping outlines, marching until
// something is met, pushing an outline until it touches) and the measures
// built on them: concave sides and empty corners of a footprint.
#include "layout/NodeLayoutPacker.h"

#include <algorithm>
#include <cmath>

#include "layout/LayoutGrid.h"
#include "layout/NodeGeometry.h"

using namespace NodeGeometry;

namespace {
// Halvings of a contact search.
constexpr int halvings = 5;

} // namespace

// Replaces the whole cell value, so other bits in the cell are lost. buildStripNodes_ also calls
// this directly, to stamp only the points it has just added to a node.
void NodeLayoutPacker::stampPoints_(const std::vector<QVector2D>& points)
{
    LayoutGrid& g = *grid_;
    for (const QVector2D& p : points)
        g.setIfInside(g.cellX(p.x()), g.cellY(p.y()), outlineBit);
}

void NodeLayoutPacker::stampOutline_(const LayoutItem& item)
{
    stampPoints_(item.outline);
}

// Clears the 3 by 3 block round each point, so marks of another outline one cell away go too. It
// works from item.outline as it is now: points that were stamped but have since left that list
// stay on the grid, so erase before replacing an outline.
void NodeLayoutPacker::eraseOutline_(const LayoutItem& item)
{
    LayoutGrid& g = *grid_;
    for (const QVector2D& p : item.outline) {
        const int ix = g.cellX(p.x()), iy = g.cellY(p.y());
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                g.setIfInside(ix + dx, iy + dy, 0);
    }
}

// Counts the steps made before the 3 by 3 block round the point meets mask: met on the fourth step
// gives 3, met at the start gives 0. Leaving the grid's interior also gives the last good step, so
// a start outside it yields -1, which findEmptyCorner_ tests for.
int NodeLayoutPacker::marchFreeSteps_(const QVector2D& start, const QVector2D& step, uint8_t mask,
                                       int maxSteps) const
{
    const LayoutGrid& g = *grid_;
    int i = 0;
    QVector2D p = start;
    for (;;) {
        const int ix = g.cellX(p.x()), iy = g.cellY(p.y());
        // Staying one cell off the border keeps the 3 by 3 read below inside the grid.
        if (!(ix > 0) || ix >= g.nx - 1 || iy <= 0 || iy >= g.ny - 1)
            break;
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                if (g.at(ix + dx, iy + dy) & mask)
                    return std::max(i - 1, 0);
        if (++i >= maxSteps)
            return maxSteps;
        p += step;
    }
    return std::min(i - 1, maxSteps);
}

// A point outside the grid's interior counts as contact and also raises offGrid, so a caller has
// to look at offGrid before reading true as a touch.
bool NodeLayoutPacker::inContact_(const std::vector<QVector2D>& points, const QVector2D& shift, bool& offGrid) const
{
    const LayoutGrid& g = *grid_;
    offGrid = false;
    bool contact = false;
    for (const QVector2D& p : points) {
        const QVector2D q = p + shift;
        const int ix = g.cellX(q.x()), iy = g.cellY(q.y());
        if (ix < 1 || ix >= g.nx - 1 || iy < 1 || iy >= g.ny - 1) {
            offGrid = true;
            return true;
        }
        // Once something touches, the remaining points are still checked against the border,
        // because offGrid must be reported either way.
        if (contact)
            continue;
        // The whole value is compared, so a cell that carries rectBit as well is no contact.
        for (int dx = -1; dx <= 1 && !contact; ++dx)
            for (int dy = -1; dy <= 1 && !contact; ++dy)
                contact = g.valueAt(ix + dx, iy + dy) == outlineBit;
    }
    return contact;
}

// Tries the full distance, then bisects. With distance 16 and contact beyond 10.3, the trials 8,
// 12, 10, 11 and 10.5 return 10, within 16/32 of the contact. Shift 0 itself is not tested; it is
// the answer when every trial touches or a trial leaves the grid.
float NodeLayoutPacker::fitDistance_(const std::vector<QVector2D>& points, const QVector2D& direction,
                                     float distance) const
{
    bool offGrid = false;
    if (!inContact_(points, direction * distance, offGrid))
        return distance;
    if (offGrid)
        return 0.0f;
    float lo = 0.0f, hi = distance;
    for (int k = 0; k < halvings; ++k) {
        const float mid = float((double(lo) + hi) * 0.5);
        const bool contact = inContact_(points, direction * mid, offGrid);
        if (offGrid)
            return 0.0f;
        if (contact)
            hi = mid;
        else
            lo = mid;
    }
    return lo;
}

void NodeLayoutPacker::rasterizeSegment_(const QVector2D& p, const QVector2D& q, int i0, int j0, int i1, int j1)
{
    LayoutGrid& g = *grid_;
    g.forEachCellOnSegment(p, q, [&](int x, int y) {
        if (x >= i0 && x <= i1 && y >= j0 && y <= j1)
            g.at(x, y) = silhouetteBit;
    });
}

int NodeLayoutPacker::probeLimitOf_(const LayoutItem& item) const
{
    // The sum of the components is never less than the diagonal's length, so a march with this
    // limit can cross the rectangle in any direction: (30, 40) allows a run of 70 for a diagonal
    // of 50.
    const QVector2D d = item.rectLong + item.rectShort;
    return int((std::fabs(d.x()) + std::fabs(d.y())) / probeStep_);
}

void NodeLayoutPacker::markOutlineSamples_(const LayoutItem& item)
{
    // The rectangle's sides, so that runs from the hull outward can stop at
    // them.
    LayoutGrid& g = *grid_;
    const QVector2D c0 = item.rectOrigin, c1 = c0 + item.rectLong, c2 = c1 + item.rectShort,
                    c3 = c0 + item.rectShort;
    const QVector2D corners[5] = {c0, c1, c2, c3, c0};
    for (int k = 0; k < 4; ++k) {
        g.forEachCellOnSegment(corners[k], corners[k + 1], [&](int x, int y) {
            // Adding the bit keeps an outline mark in the same cell, and the test lists each cell
            // in touched_ once.
            if (!(g.at(x, y) & rectBit)) {
                g.at(x, y) |= rectBit;
                touched_.push_back(QPoint(x, y));
            }
        });
    }
}

// Finds hull edges that bridge a hollow: the longest of three marches from the edge to the outline
// is the depth. The outline must already be stamped, and the hull must run so that leftNormal
// points into the footprint.
void NodeLayoutPacker::findConcaveSides_(LayoutItem& item)
{
    item.concaveSides.clear();
    markOutlineSamples_(item);
    const LayoutGrid& g = *grid_;
    const float cell = float(g.cell);
    // The steps that cover 15 cells, rounded, but at least 2: cell 1 and step 2 give 8.
    const int minSteps = std::max(2, int(15.0f * cell / probeStep_ + 0.5f));
    const int limit = probeLimitOf_(item);
    const std::vector<QVector2D>& h = item.hullPoints;
    const int n = int(h.size());
    for (int i = 0; i < n && n >= 3; ++i) {
        const QVector2D p = h[size_t(i)], q = h[size_t((i + 1) % n)];
        if (std::fabs(q.x() - p.x()) <= 15.0f * cell && std::fabs(q.y() - p.y()) <= 15.0f * cell)
            continue;
        const QVector2D s = unit(leftNormal(q - p)) * probeStep_;
        int steps = 0;
        for (float f : {0.25f, 0.5f, 0.75f})
            steps = std::max(steps, marchFreeSteps_(p + (q - p) * f, s, outlineBit, limit));
        if (steps < minSteps)
            continue;
        const float depth = float(steps) * probeStep_;
        const double lengthSquared = dot(q - p, q - p);
        // Squared form of depth > 0.7 * length: on an edge of 100, a depth of 71 passes and 69
        // does not.
        if (!(double(depth) * depth > 0.49 * lengthSquared))
            continue;
        const int gapQ = marchFreeSteps_(q, -s, rectBit, limit), gapP = marchFreeSteps_(p, -s, rectBit, limit);
        ConcaveSide side;
        side.edge = i;
        side.depth = depth;
        side.lengthSquared = float(lengthSquared);
        side.rectGap = float(std::min(gapQ, gapP)) * probeStep_;
        item.concaveSides.push_back(side);
    }
    std::stable_sort(item.concaveSides.begin(), item.concaveSides.end(),
                     [](const ConcaveSide& a, const ConcaveSide& b) { return a.depth < b.depth; });
    LayoutGrid& grid = *grid_;
    // Takes rectBit off again; a leftover would hide outline cells from inContact_, which wants an
    // exact match.
    for (const QPoint& c : touched_)
        grid.at(c.x(), c.y()) &= outlineBit;
    touched_.clear();
}

// Returns the first corner whose free runs reach the fraction a of both adjoining sides and the
// fraction b of the diagonal. With a = 0.5, a side of 40 needs a run of 20.
NodeLayoutPacker::Corner NodeLayoutPacker::findEmptyCorner_(const LayoutItem& item, float a, float b) const
{
    const QVector2D l = item.rectLong, s = item.rectShort;
    const QVector2D corners[4] = {item.rectOrigin, item.rectOrigin + l, item.rectOrigin + l + s, item.rectOrigin + s};
    const QVector2D sides[4] = {unit(l), unit(s), -unit(l), -unit(s)};
    const QVector2D diagonals[4] = {unit(l + s), unit(s - l), -unit(l + s), -unit(s - l)};
    const double lengths2[4] = {dot(l, l), dot(s, s), dot(l, l), dot(s, s)};
    const double diagonal2 = dot(l, l) + dot(s, s);
    const int limit = probeLimitOf_(item);
    Corner result;
    for (int k = 0; k < 4; ++k) {
        const int p = (k + 3) % 4;
        const int backSteps = marchFreeSteps_(corners[k], -sides[p] * probeStep_, outlineBit, limit);
        const double back = double(backSteps) * probeStep_;
        // The sign is tested first because squaring would turn -1 into a valid run.
        if (backSteps < 0 || back * back < double(a) * a * lengths2[p])
            continue;
        const int aheadSteps = marchFreeSteps_(corners[k], sides[k] * probeStep_, outlineBit, limit);
        const double ahead = double(aheadSteps) * probeStep_;
        if (aheadSteps < 0 || ahead * ahead < double(a) * a * lengths2[k])
            continue;
        const int diagonalSteps = marchFreeSteps_(corners[k], diagonals[k] * probeStep_, outlineBit, limit);
        const double diagonal = double(diagonalSteps) * probeStep_;
        if (diagonalSteps < 0 || diagonal * diagonal < double(b) * b * diagonal2)
            continue;
        result.found = true;
        result.corner = k;
        result.back = corners[k] - sides[p] * float(back);
        result.ahead = corners[k] + sides[k] * float(ahead);
        result.diagonalRun = float(diagonal);
        return result;
    }
    return result;
}
