// The determination pipeline: gap and edge marking, line minima, the choice
// of points lowest first and their thinning into the point list.

#include "autosupport/DetermineSupPnt.h"

#include "autosupport/DetermSupPntTreeData.h"
#include "autosupport/DetermineSupPnt_determineLowPnts.h"
#include "core/Box2f.h"
#include "core/DistanceQueries.h"
#include "core/MeshIterator.h"
#include "core/Model.h"
#include "geometry/QuadTreeBase.h"
#include "jobs/Job.h"

#include <algorithm>
#include <cmath>
#include <queue>

namespace {

bool nearlyEqual3(const QVector3D& a, const QVector3D& b, double eps)
{
    return std::fabs(double(a.x() - b.x())) <= eps && std::fabs(double(a.y() - b.y())) <= eps
        && std::fabs(double(a.z() - b.z())) <= eps;
}

} // namespace

// Holds the write lock for the whole run and drives the stages in a fixed order, because later
// ones read what earlier ones leave behind: edge patches limit the line minima, gaps and minima
// steer the selection, and the chosen crossings feed the sample tree and then the list. An earlier
// grid is reused only if valid was set by a run that got to its end.
void DetermineSupPnt::determine(Model* model, bool reusePrevious, Job* job, float fromPercent, float toPercent)
{
    DetermineSupPntData::WriteScope lock(*d);
    d->model = model;
    d->reusePrevious = reusePrevious && d->valid;
    d->params = SupPntParams::current();
    reset(true, d->reusePrevious);
    if (d->reusePrevious && d->grid) {
        for (SupPntCell& cell : d->grid->cells)
            for (SupPntCrossing& c : cell.crossings)
                c.flags &= CrossingFlag::KeptOnReuse;
    } else {
        freeGrid();
    }
    prepareGrid();

    // One step is a twentieth of the range. From 0 to 100 it is 5, so the rays report 5 to 30 and
    // the low point search 40 to 100.
    const float step = (toPercent - fromPercent) * 0.05f;
    const float a = fromPercent;
    if (job) {
        if (Job::isCancelled(job))
            return;
        job->setProgress((a + step) / 100.0f);
        if (Job::isCancelled(job))
            return;
        castRays(job, int(a + step), int(a + 6 * step));
        markSandwichedGaps();
        if (Job::isCancelled(job))
            return;
        job->setProgress((a + 7 * step) / 100.0f);
        markEdgePatches();
        if (Job::isCancelled(job))
            return;
    } else {
        castRays(nullptr, 0, 0);
        markSandwichedGaps();
        markEdgePatches();
    }
    findLineMinima();
    if (job) {
        if (Job::isCancelled(job))
            return;
        job->setProgress((a + 8 * step) / 100.0f);
        if (Job::isCancelled(job))
            return;
        runLowPointSearch(job, int(a + 8 * step), int(a + 20 * step));
    } else {
        runLowPointSearch(nullptr, 0, 0);
    }
    selectSupportPoints();
    buildSampleTree();
    buildPointList();
    d->valid = true;
}

// Finds undersides in gaps that the solid of a neighbouring column bridges, flags them Sandwiched
// and spreads the flag around some of them. selectSupportPoints passes over crossings with that
// flag.
void DetermineSupPnt::markSandwichedGaps()
{
    SupPntGrid& g = *d->grid;
    std::vector<int> offsets;
    diskOffsets(offsets, int(d->spacingCells * 0.4));

    std::vector<std::pair<int, int>> gaps;
    if (d->reusePrevious) {
        for (const auto& gap : d->sandwichedGaps)
            if (g.containsCell(gap.first) && size_t(gap.second) < d->cell(gap.first).crossings.size())
                gaps.push_back(gap);
    } else {
        for (int i = 0; i < g.cellCount(); ++i)
            for (const SupPntCrossing& top : g.cells[size_t(i)].crossings) {
                if (top.kind != Topside)
                    continue;
                for (int dir = 0; dir < 8; ++dir) {
                    const std::vector<int>& solid = top.solidLinks[dir];
                    const int n = i + d->neighbourOffsets[dir];
                    for (size_t e = 0; e + 1 < solid.size(); ++e) {
                        const int o = solid[e];
                        // Solid links 1 and 3 mean that this column's solid runs past crossing 2
                        // of the neighbour. If 1 and 3 are tops and 2 is an underside, crossing 2
                        // is the gap between two layers.
                        if (solid[e + 1] != o + 2)
                            continue;
                        std::vector<SupPntCrossing>& nc = d->cell(n).crossings;
                        if (nc[size_t(o)].kind == Topside && nc[size_t(o + 2)].kind == Topside
                            && nc[size_t(o + 1)].kind == Underside && nc[size_t(o + 1)].mark == 0) {
                            // Several columns can bridge the same gap; the mark lets it be listed
                            // once.
                            nc[size_t(o + 1)].mark = 1;
                            gaps.emplace_back(n, o + 1);
                        }
                    }
                }
            }
    }
    d->sandwichedGaps = gaps;

    std::vector<std::pair<int, int>> selected;
    for (const auto& gap : gaps) {
        const SupPntCrossing& c = d->crossing(gap.first, gap.second);
        int listedNeighbours = 0;
        for (int dir = 0; dir < 8; ++dir)
            if (c.links[dir] != -1
                && d->crossing(gap.first + d->neighbourOffsets[dir], c.links[dir]).mark != 0)
                ++listedNeighbours;
        // A gap without the NoOverhang flag spreads only if at least two linked neighbours are
        // marked too. Any other gap flags just itself in the next loop, which must come after this
        // count because it clears the marks.
        if ((c.flags & CrossingFlag::NoOverhang) || listedNeighbours >= 2)
            selected.push_back(gap);
    }
    for (const auto& gap : gaps) {
        SupPntCrossing& c = d->crossing(gap.first, gap.second);
        c.flags |= CrossingFlag::Sandwiched;
        c.mark = 0;
    }
    for (const auto& gap : selected)
        markRegion(gap.first, gap.second, offsets, CrossingFlag::Sandwiched, false, false, false);
    // The fill runs on through the links into columns where the lower layer
    // has ended; an underside there hangs over the plate, not between two
    // layers, and needs its supports.
    for (SupPntCell& cell : g.cells)
        if (!cell.crossings.empty() && cell.crossings.front().kind == Underside)
            cell.crossings.front().flags &= ~uint32_t(CrossingFlag::Sandwiched);
}

// Looks around each underside with the Edge flag for a patch of nearly equal normals and makes one
// crossing its centre. The line minima leave out all EdgePatch crossings, and the sweep in
// selectSupportPoints takes just the centres, so a patch does not get points all along the edge.
void DetermineSupPnt::markEdgePatches()
{
    SupPntGrid& g = *d->grid;
    const float diameter = std::min(float(d->params.middleDiameter), float(d->params.tipUpDiameter));
    std::vector<int> offsets;
    diskOffsets(offsets, std::min(int(double(2.0f * diameter) / d->cellSize), d->spacingCells));
    const int n = g.countY;

    for (int i = 0; i < g.cellCount(); ++i)
        for (int h = 0; h < int(g.cells[size_t(i)].crossings.size()); ++h) {
            const SupPntCrossing& r = d->crossing(i, h);
            if (r.kind != Underside || !(r.flags & CrossingFlag::Edge) || (r.flags & CrossingFlag::CeilingGap))
                continue;
            const QVector3D normal = r.normal;
            const float zHigh = r.zHigh;
            markRegion(i, h, offsets, CrossingFlag::Marked, true, true, false);
            const std::vector<int> cells = d->regionCells;
            const std::vector<int> crossings = d->regionCrossings;

            const bool flat = normal.z() < -0.99f;
            std::vector<size_t> similar;
            float sx = 0.0f, sy = 0.0f;
            float zmin = zHigh;
            for (size_t e = 0; e < cells.size(); ++e) {
                const SupPntCrossing& q = d->crossing(cells[e], crossings[e]);
                if (!nearlyEqual3(q.normal, normal, 0.01))
                    continue;
                similar.push_back(e);
                sx += float(cells[e] / n);
                sy += float(cells[e] % n);
                zmin = std::min(zmin, q.zHigh);
            }
            // There are two ways to fail: too few similar normals, such as 19 on a disc of 50
            // where 20 are needed, or a patch that is not flat and drops less than one cell size
            // below the start.
            const float k = float(similar.size());
            const bool rejected = double(similar.size()) < 0.4 * double(offsets.size())
                               || (!flat && float(d->cellSize) > zHigh - zmin);
            if (!rejected) {
                const int centre = int(sx / k + 0.5f) * n + int(sy / k + 0.5f);
                bool found = false;
                if (g.containsCell(centre))
                    for (SupPntCrossing& c : d->cell(centre).crossings)
                        if (c.flags & CrossingFlag::Marked) {
                            c.flags |= CrossingFlag::EdgePatchCentre;
                            found = true;
                            break;
                        }
                // The patch is flagged only when a centre was found. Otherwise the sweep would
                // refuse all its crossings with no centre to stand in for them.
                if (found)
                    for (size_t e : similar)
                        d->crossing(cells[e], crossings[e]).flags |= CrossingFlag::EdgePatch;
            }
            // Has to run for rejected regions too, or the next centre search could stop at a mark
            // left from this one.
            for (size_t e = 0; e < cells.size(); ++e)
                d->crossing(cells[e], crossings[e]).flags &= ~uint32_t(CrossingFlag::Marked);
        }
}

namespace {

bool qualifiesForLine(const SupPntCrossing& c)
{
    return c.kind == Underside && (c.flags & CrossingFlag::Overhang)
        && !(c.flags & (CrossingFlag::CeilingGap | CrossingFlag::EdgePatch | CrossingFlag::NearExistingSupport));
}

} // namespace

// Scans the grid in four passes, one for each pair of opposite directions, and takes the lowest
// crossing of each line. Lines follow the links, so they stay on connected surface, and they also
// run over crossings that do not qualify themselves.
void DetermineSupPnt::findLineMinima()
{
    SupPntGrid& g = *d->grid;
    for (SupPntCell& cell : g.cells)
        for (SupPntCrossing& c : cell.crossings)
            c.mark = 0;
    const int pairs[4][2] = {{0, 4}, {2, 6}, {1, 5}, {3, 7}};
    std::vector<LineMinimumEntry> candidates;
    for (int pass = 0; pass < 4; ++pass) {
        // The meaning of mark flips with each pass, so no clearing is needed in between: passes 0
        // and 2 take crossings at 0 and set 1, passes 1 and 3 do the reverse. This works because
        // every qualifying crossing ends a pass at v, either as a start or as part of an earlier
        // line.
        const uint8_t v = pass % 2 == 0 ? 1 : 0;
        for (int j = 0; j < g.cellCount(); ++j)
            for (int e = 0; e < int(g.cells[size_t(j)].crossings.size()); ++e) {
                SupPntCrossing& start = d->crossing(j, e);
                if (!qualifiesForLine(start) || start.mark != 1 - v)
                    continue;
                int lowCell = j, lowIndex = e;
                float f = start.zHigh;
                start.mark = v;
                for (int dir : pairs[pass]) {
                    int cell = j, index = e;
                    for (;;) {
                        const int next = d->crossing(cell, index).links[dir];
                        if (next == -1)
                            break;
                        cell += d->neighbourOffsets[dir];
                        index = next;
                        SupPntCrossing& c = d->crossing(cell, index);
                        c.mark = v;
                        if (c.zHigh < f) {
                            f = c.zHigh;
                            lowCell = cell;
                            lowIndex = index;
                        }
                    }
                }
                // Counts the connected crossings around the minimum that stay less than 0.05 above
                // it. A dip with 4 of them is kept, while a level run of 11 is dropped here and
                // left to the sweep in selectSupportPoints.
                int length = 1;
                for (int dir : pairs[pass]) {
                    int cell = lowCell, index = lowIndex;
                    for (;;) {
                        const int next = d->crossing(cell, index).links[dir];
                        if (next == -1)
                            break;
                        const int nextCell = cell + d->neighbourOffsets[dir];
                        if (!(double(d->crossing(nextCell, next).zHigh) - double(f) < 0.05))
                            break;
                        cell = nextCell;
                        index = next;
                        ++length;
                    }
                }
                if (length <= 10)
                    candidates.push_back({lowCell, lowIndex, f});
            }
    }
    // The walk does not test the crossings it passes, so the lowest one may not qualify and is
    // checked here. A crossing that is lowest on several lines can be entered more than once.
    for (const LineMinimumEntry& entry : candidates) {
        SupPntCrossing& c = d->crossing(entry.cell, entry.crossing);
        if (!qualifiesForLine(c))
            continue;
        c.flags |= CrossingFlag::LineMinimum;
        d->lineMinima.push_back(entry);
    }
}

void DetermineSupPnt::runLowPointSearch(Job* job, int fromPercent, int toPercent)
{
    DetermineSupPnt_determineLowPnts search(this);
    search.run(job, fromPercent, toPercent);
}

// isInPit finishes before the outer markRegion starts, which matters because it runs markRegion
// itself and reads the shared region lists. In a pit, pitCoverOffsets replaces the caller's disc.
// Chosen goes on the point alone, not on its surroundings.
void DetermineSupPnt::chooseAt_(int cell, int index, const std::vector<int>& offsets, uint32_t mask)
{
    markRegion(cell, index, isInPit(cell, index) ? d->pitCoverOffsets : offsets, mask, false, false, false);
    d->crossing(cell, index).flags |= CrossingFlag::Chosen;
}

// Works in two stages, both lowest first. The line minima come first, with a disc of 0.8 of
// spacingCells; then a heap sweep serves the overhangs still uncovered. Each choice covers its
// surroundings and so holds off later points, which means that the order decides the result.
void DetermineSupPnt::selectSupportPoints()
{
    QVector<QVector3D> buffer;
    std::vector<int> localOffsets;
    diskOffsets(localOffsets, int(float(d->spacingCells) * 0.8f));
    const bool area = d->areaMode;

    // A flat centre replaces the point when it is free and not higher.
    auto usableCentre = [&](int c, int i, int& c2, int& i2) {
        if (!findFlatCentre(c, i, c2, i2))
            return false;
        const SupPntCrossing& q = d->crossing(c2, i2);
        return (!area || (q.flags & CrossingFlag::InArea)) && !(q.flags & CrossingFlag::Covered)
            && q.zHigh - d->crossing(c, i).zHigh < 0.01f;
    };

    std::sort(d->lineMinima.begin(), d->lineMinima.end(),
              [](const LineMinimumEntry& a, const LineMinimumEntry& b) { return a.height < b.height; });
    for (const LineMinimumEntry& entry : d->lineMinima) {
        const SupPntCrossing& r = d->crossing(entry.cell, entry.crossing);
        if (r.flags & (CrossingFlag::CeilingGap | CrossingFlag::Sandwiched | CrossingFlag::CoveredByMinimum
                       | CrossingFlag::Chosen))
            continue;
        if (area && !(r.flags & CrossingFlag::InArea))
            continue;
        if (isInsideModel(r.point, buffer, false) || besideSteepWall(r.point))
            continue;
        int c2 = -1, i2 = -1;
        // CoveredByMinimum holds off the other line minima, and Covered holds off the sweep below.
        // The loop above does not test Covered on its entries, so both bits are needed.
        const uint32_t mask = CrossingFlag::CoveredByMinimum | CrossingFlag::Covered;
        if (usableCentre(entry.cell, entry.crossing, c2, i2))
            chooseAt_(c2, i2, localOffsets, mask);
        else
            chooseAt_(entry.cell, entry.crossing, localOffsets, mask);
    }

    auto isCandidate = [&](const SupPntCrossing& c) {
        if (c.kind != Underside || !(c.flags & CrossingFlag::Overhang))
            return false;
        if (c.flags & (CrossingFlag::CeilingGap | CrossingFlag::Sandwiched | CrossingFlag::Covered
                       | CrossingFlag::Chosen))
            return false;
        if (area && !(c.flags & CrossingFlag::InArea))
            return false;
        if ((c.flags & CrossingFlag::EdgePatch) && !(c.flags & CrossingFlag::EdgePatchCentre))
            return false;
        return c.linkCount >= 5;
    };
    struct HeapEntry
    {
        float z;
        int cell;
        int index;
        bool operator>(const HeapEntry& o) const { return z > o.z; }
    };
    std::priority_queue<HeapEntry, std::vector<HeapEntry>, std::greater<HeapEntry>> heap;
    // Queues just the first candidate at or after from, so the heap holds at most one entry for a
    // cell. With candidates 1 and 4 in a column, 4 enters when 1 is popped. The overall
    // lowest-first order depends on crossings rising in height within their column.
    auto pushNext = [&](int cell, int from) {
        const std::vector<SupPntCrossing>& crossings = d->cell(cell).crossings;
        for (int i = from; i < int(crossings.size()); ++i)
            if (isCandidate(crossings[size_t(i)])) {
                heap.push({crossings[size_t(i)].zHigh, cell, i});
                return;
            }
    };
    for (int c = 0; c < d->grid->cellCount(); ++c)
        pushNext(c, 0);

    while (!heap.empty()) {
        const HeapEntry top = heap.top();
        heap.pop();
        // Comes before the checks, because a continue below would otherwise drop the rest of the
        // column.
        pushNext(top.cell, top.index + 1);
        const SupPntCrossing& r = d->crossing(top.cell, top.index);
        // Tested again, since a point chosen after the push may have covered this one.
        if (r.flags & (CrossingFlag::CeilingGap | CrossingFlag::Sandwiched | CrossingFlag::Covered
                       | CrossingFlag::Chosen))
            continue;
        // A rejected point sets no cover, so its neighbours stay open to be chosen.
        if (isInsideModel(r.point, buffer, false) || besideSteepWall(r.point))
            continue;
        int c2 = -1, i2 = -1;
        if (r.normal.z() < -0.99f && usableCentre(top.cell, top.index, c2, i2))
            chooseAt_(c2, i2, d->coverOffsets, CrossingFlag::Covered);
        else
            chooseAt_(top.cell, top.index, d->coverOffsets, CrossingFlag::Covered);
    }
}

// Tells whether the surroundings rise beside the point without falling away from it. Some crossing
// in the cover disc must lie more than 0.9 of coverRadius above it and none more than 0.4 below.
// With radius 5 that is over 4.5 up and at most 2.0 down. A drop beyond 6.0 ends the loop early
// with the same answer, false.
bool DetermineSupPnt::isInPit(int cell, int index)
{
    markRegion(cell, index, d->coverOffsets, 0, true, true, false);
    const float s = d->coverRadius;
    const float low = float(double(s) * 0.4);
    const float tooLow = float(double(s) * 1.2);
    const float high = float(double(s) * 0.9);
    const float z0 = d->crossing(cell, index).zHigh;
    bool higher = false;
    bool result = true;
    for (size_t e = 0; e < d->regionCells.size(); ++e) {
        const float z = d->crossing(d->regionCells[e], d->regionCrossings[e]).zHigh;
        if (z >= z0) {
            if (z - z0 > high)
                higher = true;
        } else {
            if (z0 - z > tooLow)
                return false;
            if (z0 - z > low)
                result = false;
        }
    }
    return higher && result;
}

// Averages the cells level with the start and looks for a crossing of the region in the middle
// cell. outCell and outIndex are written only on success. It fails when the middle falls into a
// hole, as with a ring-shaped level area, because no marked crossing is there.
bool DetermineSupPnt::findFlatCentre(int cell, int index, int& outCell, int& outIndex)
{
    markRegion(cell, index, d->coverOffsets, CrossingFlag::Marked, true, false, false);
    const float z0 = d->crossing(cell, index).zHigh;
    const int n = d->grid->countY;
    d->flatCells.clear();
    float sx = 0.0f, sy = 0.0f;
    for (size_t e = 0; e < d->regionCells.size(); ++e) {
        const float z = d->crossing(d->regionCells[e], d->regionCrossings[e]).zHigh;
        if (z > z0 - 0.05f && z < z0 + 0.05f) {
            d->flatCells.push_back(d->regionCells[e]);
            sx += float(d->regionCells[e] / n);
            sy += float(d->regionCells[e] % n);
        }
    }
    bool found = false;
    if (!d->flatCells.empty()) {
        const float k = float(d->flatCells.size());
        const int centre = int(sx / k + 0.5f) * n + int(sy / k + 0.5f);
        if (d->grid->containsCell(centre)) {
            const std::vector<SupPntCrossing>& crossings = d->cell(centre).crossings;
            // Marked covers the whole region, not just the level cells, so the hit can lie at
            // another height. usableCentre therefore compares the heights itself.
            for (int i = 0; i < int(crossings.size()); ++i)
                if (crossings[size_t(i)].flags & CrossingFlag::Marked) {
                    outCell = centre;
                    outIndex = i;
                    found = true;
                    break;
                }
        }
    }
    for (size_t e = 0; e < d->regionCells.size(); ++e)
        d->crossing(d->regionCells[e], d->regionCrossings[e]).flags &= ~uint32_t(CrossingFlag::Marked);
    return found;
}

// Walks outwards in eight directions while the columns are solid at the height of p, and returns
// true once that solid reaches down steeply enough. A depth of 3 at distance 2 gives 1.5, which is
// compared with tanAngle. A direction ends at the first column that is open at this height, so a
// wall behind a gap does not count.
bool DetermineSupPnt::besideSteepWall(const QVector3D& p)
{
    const SupPntGrid& g = *d->grid;
    const int c = g.cellIndexOf(p.x(), p.y());
    const int m = std::max(2 * d->spacingCells / 3, 2);
    const float cs = float(d->cellSize);
    for (int dir = 0; dir < 8; ++dir) {
        // Odd directions are the diagonals, where cell centres lie sqrt(2) times as far apart.
        const float step = dir % 2 == 0 ? cs : cs * 1.414213f;
        float dist = 0.0f;
        int cur = c;
        for (int s = 1; s <= m; ++s) {
            cur += d->neighbourOffsets[dir];
            dist += step;
            if (!g.containsCell(cur))
                break;
            const std::vector<SupPntCrossing>& crossings = g.cells[size_t(cur)].crossings;
            if (crossings.empty())
                break;
            const int k = findCrossingIndex(g.cells[size_t(cur)], p.z(), p.z());
            if (k == -1 || crossings[size_t(k)].kind == Underside)
                break;
            float height;
            if (crossings[size_t(k)].kind == Topside) {
                height = p.z() - crossings[size_t(k)].zLow;
            } else {
                // For a crossing that is neither kind, goes down to the nearest underside and
                // measures from the crossing just above it, or from the lowest crossing if there
                // is no underside.
                int u = k - 1;
                while (u >= 0 && crossings[size_t(u)].kind != Underside)
                    --u;
                height = p.z() - (u >= 0 ? crossings[size_t(u + 1)].zLow : crossings[0].zLow);
            }
            if (height / dist > d->tanAngle)
                return true;
        }
    }
    return false;
}

// Looks straight down from p and judges by the nearest surface beneath. If that faces down, p lies
// in solid. Otherwise, unless ignoreLength is set, a gap shorter than lengthMin also gives true: p
// at 5.0 over a surface at 4.5 with lengthMin 1.0 counts as inside, although it is in the open.
bool DetermineSupPnt::isInsideModel(const QVector3D& p, QVector<QVector3D>& buffer, bool ignoreLength) const
{
    Model* model = d->model;
    const QVector2D box[2] = {QVector2D(float(double(p.x()) - 0.001), float(double(p.y()) - 0.001)),
                              QVector2D(float(double(p.x()) + 0.001), float(double(p.y()) + 0.001))};
    // Starts 0.01 lower so that a level surface through p itself is not hit, and ends below the
    // model's box so that nothing beneath is missed.
    const QVector3D from(p.x(), p.y(), p.z() - 0.01f);
    const QVector3D to(p.x(), p.y(), model->_m_boxMin.z() - 1.0f);
    buffer.clear();
    {
        MeshIterator it(&model->_m_mesh);
        if (model->_m_hollowed && model->_m_innerShellFirst != -1)
            it.setElementInvalid(model->_m_innerShellFirst,
                                 model->_m_innerShellLast - model->_m_innerShellFirst + 1);
        QVector3D tri[3], n;
        it.nextTriangleInColumn(box, tri, &n, &buffer);
    }
    double best = -1.0e9;
    bool down = false;
    for (int t = 0; t + 2 < buffer.size(); t += 3) {
        const QVector3D* tri = buffer.constData() + t;
        const QVector3D n = QVector3D::normal(tri[0], tri[1], tri[2]);
        if (std::fabs(n.z()) < 0.01f)
            continue;
        QVector3D hit;
        if (printerHelper::segmentTriangleIntersection(from, to, tri, n, hit, 0.002, true) && hit.z() > best) {
            best = hit.z();
            down = n.z() <= 0.0f;
        }
    }
    if (down)
        return true;
    if (ignoreLength)
        return false;
    // With no hit best is still -1.0e9, so the gap is huge and the answer is false.
    return double(p.z()) - best < d->params.lengthMin;
}

// Gathers the points found so far and the flagged crossings as samples, then thins them from the
// lowest up. A dropped sample is only marked removed, since the tree and the sample list still
// hold it; buildPointList skips it later.
void DetermineSupPnt::buildSampleTree()
{
    const Model* model = d->model;
    Box2f bounds = Box2f::fromTwoPoints(QVector2D(model->_m_boxMin.x(), model->_m_boxMin.y()),
                                        QVector2D(model->_m_boxMax.x(), model->_m_boxMax.y()), true);
    bounds.expand(0.1);
    deleteSamples_();
    d->sampleTree = new QuadTreeBase(bounds, 8);

    auto addSample = [&](int cell, int crossing, const QVector3D& point, const QVector3D& normal, int flags) {
        auto* s = new DetermSupPntTreeData;
        s->cell = cell;
        s->crossing = crossing;
        s->point = point;
        s->normal = normal;
        s->flags = flags;
        s->z = point.z();
        d->samples.push_back(s);
        d->sampleTree->insert(s, Box2f::fromPoint(QVector2D(point.x(), point.y())));
    };
    // Points already in the list get cell -1, which tells them from samples on the grid. Their
    // number is kept so that dropped ones can be taken out of the list again below.
    const size_t freeLowPoints = d->points.size();
    for (const SupPntRecord& r : d->points)
        addSample(-1, -1, r.point, r.normal, r.flags);
    const SupPntGrid& g = *d->grid;
    for (int c = 0; c < g.cellCount(); ++c)
        for (int i = 0; i < int(g.cells[size_t(c)].crossings.size()); ++i) {
            const SupPntCrossing& x = g.cells[size_t(c)].crossings[size_t(i)];
            if (!(x.flags & (CrossingFlag::Chosen | CrossingFlag::LowPoint)))
                continue;
            if (d->areaMode && !(x.flags & CrossingFlag::InArea))
                continue;
            addSample(c, i, x.point, x.normal, int(x.flags));
        }

    std::sort(d->samples.begin(), d->samples.end(),
              [](const DetermSupPntTreeData* a, const DetermSupPntTreeData* b) { return a->z < b->z; });
    for (size_t i = 0; i < d->samples.size(); ++i)
        d->samples[i]->rank = int(i);

    const float b = d->spacing * 0.3f;
    // LowPoint samples are dropped only within the shorter reach: spacing 5 and middleDiameter 1
    // give b 1.5 and e 0.6.
    const float e = std::min(b, float(d->params.middleDiameter * 0.6));
    for (DetermSupPntTreeData* h : d->samples) {
        // A removed sample removes nothing itself. With A, B and C in a rising row, 1.0 apart, and
        // a reach of 1.5, A drops B, but C stays because it is 2.0 from A.
        if (h->removed)
            continue;
        d->sampleTree->search(Box2f::fromPoint(QVector2D(h->point.x(), h->point.y())).expanded(b));
        for (QuadTreeDataBase* item : d->sampleTree->searchResult()) {
            auto* l = static_cast<DetermSupPntTreeData*>(item);
            if (l->removed || l->rank < h->rank || l == h || l->z < h->z)
                continue;
            const float reach = (l->flags & CrossingFlag::LowPoint) ? e : b;
            const QVector3D delta = l->point - h->point;
            if (!nearlyEqual3(l->point, h->point, reach) || !(delta.lengthSquared() < reach * reach))
                continue;
            // A point beyond an edge where the surface drops onto another
            // part is not held by the lower point: it stays.
            if (h->cell != -1 && l->cell != -1 && fallsOffAnEdgeTowards_(h->cell, h->crossing, l->cell))
                continue;
            l->removed = true;
        }
    }

    // Sorting broke the tie between samples and list positions, so removed points are found again
    // by place. erased keeps one record from being matched twice when several share a place.
    std::vector<bool> erased(freeLowPoints, false);
    for (const DetermSupPntTreeData* s : d->samples) {
        if (!s->removed || !(s->flags & CrossingFlag::LowPoint))
            continue;
        for (size_t r = 0; r < freeLowPoints; ++r)
            if (!erased[r] && nearlyEqual3(d->points[r].point, s->point, 0.002)) {
                erased[r] = true;
                break;
            }
    }
    std::vector<SupPntRecord> kept;
    for (size_t r = 0; r < d->points.size(); ++r)
        if (r >= freeLowPoints || !erased[r])
            kept.push_back(d->points[r]);
    d->points.swap(kept);
}

// Appends the surviving samples to the list, lowest first. It needs the removed marks from
// buildSampleTree, so it must run after it. Existing supports took part in the thinning but yield
// no new point.
void DetermineSupPnt::buildPointList()
{
    for (const DetermSupPntTreeData* h : d->samples) {
        if (h->removed || (h->flags & CrossingFlag::ExistingSupport))
            continue;
        if (h->flags & CrossingFlag::LowPoint) {
            // Low points with cell -1 are in the list already, and adding them here would double
            // them.
            if (h->cell != -1)
                d->points.push_back({h->point, QVector3D(0, 0, -1), 1.0e9f, h->flags});
            continue;
        }
        const std::vector<SupPntCrossing>& crossings = d->cell(h->cell).crossings;
        const SupPntCrossing& r = crossings[size_t(h->crossing)];
        // Half the distance up to the next crossing: an underside at 2.0 with a top at 5.0 gives
        // 1.5. It stays at 1.0e9 when nothing lies above and becomes 0 when the next crossing is
        // another underside.
        float half = 1.0e9f;
        if (size_t(h->crossing) + 1 < crossings.size()) {
            const SupPntCrossing& next = crossings[size_t(h->crossing) + 1];
            half = next.kind == Underside ? 0.0f : (next.zHigh - r.zHigh) * 0.5f;
        }
        d->points.push_back({h->point, r.normal, half, h->flags});
    }
    d->model->rememberSupportParams();
}

// Ties a support that is already there to a crossing, first in the cell under the contact, then in
// the first of the eight neighbours that fits. If none fits, nothing is marked.
void DetermineSupPnt::markExistingSupport(const QVector3D& contact)
{
    const SupPntGrid& g = *d->grid;
    const int c = g.cellIndexOf(contact.x(), contact.y());
    const float z = contact.z() - 0.01f;
    auto usable = [&](int cell) {
        if (!g.containsCell(cell))
            return -1;
        const int k = findCrossingIndex(g.cells[size_t(cell)], z, z);
        if (k == -1)
            return -1;
        const SupPntCrossing& x = g.cells[size_t(cell)].crossings[size_t(k)];
        return x.kind == Underside && !(x.flags & CrossingFlag::CeilingGap) ? k : -1;
    };
    int cell = c;
    int index = usable(c);
    for (int dir = 0; dir < 8 && index == -1; ++dir) {
        cell = c + d->neighbourOffsets[dir];
        index = usable(cell);
    }
    if (index == -1)
        return;
    // NearExistingSupport keeps the line minima away from here, and Covered keeps the sweep away.
    markRegion(cell, index, d->coverOffsets, CrossingFlag::NearExistingSupport | CrossingFlag::Covered, false,
               false, false);
    // Chosen brings the crossing into the sample tree, where it can drop higher points nearby,
    // while ExistingSupport keeps it out of the point list.
    d->crossing(cell, index).flags |= CrossingFlag::ExistingSupport | CrossingFlag::Chosen;
}
