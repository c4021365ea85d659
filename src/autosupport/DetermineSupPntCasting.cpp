// Grid parameters, ray casting and the linking of neighbouring intervals.

#include "autosupport/DetermineSupPnt.h"

#include "core/Box2f.h"
#include "core/DistanceQueries.h"
#include "core/MeshIterator.h"
#include "core/Model.h"
#include "jobs/Job.h"

#include <QMutexLocker>

#include <algorithm>
#include <cmath>

namespace {

// One cluster of hits lying less than 0.01 above each other.
struct HitCluster
{
    // Index of the lowest hit; the hit just below the cluster, if there is one, is therefore first
    // - 1.
    int first;
    int end; // one past the last hit
    int orientation; // +1 facing up, -1 facing down, 0 inconsistent
};

// Expects hits sorted by rising z. The gap is measured from the hit just before, not from the
// cluster's bottom, so a chain of close hits can grow thicker than 0.01: heights 1.000, 1.008 and
// 1.016 form one cluster.
std::vector<HitCluster> clusterHits(const std::vector<std::pair<QVector3D, QVector3D>>& hits)
{
    std::vector<HitCluster> clusters;
    for (int i = 0; i < int(hits.size()); ++i) {
        const bool up = hits[size_t(i)].second.z() > 0.0f;
        if (i > 0 && hits[size_t(i)].first.z() - hits[size_t(i - 1)].first.z() < 0.01f) {
            HitCluster& c = clusters.back();
            c.end = i + 1;
            // Once 0, the orientation matches neither test again, so an inconsistent cluster stays
            // inconsistent whatever hits follow.
            if ((up && c.orientation == -1) || (!up && c.orientation == 1))
                c.orientation = 0;
            continue;
        }
        clusters.push_back({i, i + 1, up ? 1 : -1});
    }
    return clusters;
}

// Names the interval between two surfaces by their facings. Up below and down above (1, -1)
// encloses empty space under a surface: Underside. Down below and up above (-1, 1) encloses
// material: Topside. Equal facings or an inconsistent lower cluster give Mixed, and so does an
// inconsistent upper one, since 0 is never the negative of a nonzero facing.
uint8_t pairKind(int lower, int upper)
{
    if (lower == 0 || upper != -lower)
        return Mixed;
    return upper == 1 ? Topside : Underside;
}

} // namespace

void DetermineSupPnt::prepareGrid()
{
    DetermineSupPntData::WriteScope lock(*d);
    const Model* m = d->model;
    const QVector3D mn = m->_m_boxMin;
    const QVector3D mx = m->_m_boxMax;
    // Sizes the cells so that about 200000 cover the model's XY box: 100 by 80 gives sqrt(8000 /
    // 200000) = 0.2.
    const float area = (mx.x() - mn.x()) * (mx.y() - mn.y()) / 200000.0f;
    d->cellSize = std::sqrt(double(area));
    // The negated test also catches NaN, which a plain "less than" comparison would let through.
    if (!(d->cellSize > 0.1))
        d->cellSize = 0.1;
    const double cellSize = d->cellSize;

    const float density = float(std::min(std::max(d->params.density, 0.0), 100.0)) * 0.01f;
    // Runs linearly from 10 middle diameters at density 0 down to 1 at density 100; density 50
    // gives 5.5.
    d->spacing = float(double(10.0f - 9.0f * density) * d->params.middleDiameter);
    d->spacingCells = int(d->spacing / cellSize + 0.5);
    if (d->spacingCells <= 4)
        d->spacingCells = 4;

    // A grid that is still held keeps its origin and cell counts; only a missing one is laid out
    // here.
    if (!d->grid) {
        const Box2f box = Box2f::fromTwoPoints(QVector2D(mn.x(), mn.y()), QVector2D(mx.x(), mx.y()), true);
        const double w = double(box.maxX) - double(box.minX);
        const double h = double(box.maxY) - double(box.minY);
        const int nx0 = int(w / cellSize);
        const int ny0 = int(h / cellSize);
        const double rx = w - nx0 * cellSize;
        const double ry = h - ny0 * cellSize;
        // Empty cells around the model let code step to neighbouring columns by adding an index
        // offset without a bounds check. With the origin and counts below, each side gets
        // spacingCells + 3 cells less half the division remainder, so the model sits centred.
        const double pad = (d->spacingCells + 2) * cellSize;
        auto g = std::make_unique<SupPntGrid>();
        g->cellSizeX = g->cellSizeY = cellSize;
        g->originX = float(double(box.minX) - (cellSize - rx * 0.5) - pad);
        g->originY = float(double(box.minY) - (cellSize - ry * 0.5) - pad);
        g->countX = nx0 + 2 * d->spacingCells + 6;
        g->countY = ny0 + 2 * d->spacingCells + 6;
        g->cells.resize(size_t(g->countX) * size_t(g->countY));
        d->grid = std::move(g);
    }

    // Cells along Y are consecutive, so a step in X is countY indices. The order goes round the
    // cell: even directions are straight, odd ones diagonal, and direction (dir + 4) % 8 is the
    // opposite one. linkUnderside takes its distances from this parity.
    const int n = d->grid->countY;
    const int offsets[8] = {-n, -n - 1, -1, n - 1, n, n + 1, 1, 1 - n};
    std::copy(offsets, offsets + 8, d->neighbourOffsets);

    // The cap at 89.9 degrees keeps the tangent finite.
    const float angle = float(std::min(d->params.autoSupportAngle + 0.1, 89.9));
    // Negative because undersides have downward normals. A setting of 45 becomes 45.1 degrees and
    // a limit of about -0.706: a flat underside with normal z -1 lies below it and counts as
    // overhang, a steep one with -0.5 does not.
    d->overhangCosine = float(-std::cos(std::max(double(angle), 3.0) * M_PI / 180.0));
    d->tanAngle = float(std::tan(double(angle) * M_PI / 180.0));

    d->coverRadius = d->spacing * 0.75f;
    diskOffsets(d->coverOffsets, int(float(d->spacingCells) * 0.75f));
    diskOffsets(d->pitCoverOffsets, int(double(float(d->spacingCells) * 0.75f) * 0.5));

    // The copy has to come before the clear, or the preceding result would be lost.
    d->previousPoints = d->points;
    d->points.clear();
}

// The mutex is held across both the test and the build, so two threads cannot both find the grid
// missing and build it twice. It is const because it changes the model's mesh and not this object.
void DetermineSupPnt::ensureMeshGrid_() const
{
    Model* m = d->model;
    QMutexLocker lock(&m->_m_mesh.mutex);
    if (m->_m_mesh.hasXYPreprocess())
        return;
    const QVector3D size = m->_m_boxMax - m->_m_boxMin;
    double cell = std::sqrt(double(size.x()) * double(size.y()) / 200000.0);
    if (!(cell > 0.05))
        cell = 0.05;
    m->_m_mesh.preProcessSliceXY(cell, nullptr, 0, 0);
}

namespace {

// The triangles whose mesh grid cell meets the XY box, three corners each.
void collectColumn(Model* model, const QVector2D* box, QVector<QVector3D>& out)
{
    out.clear();
    MeshIterator it(&model->_m_mesh);
    // For a hollowed model the inner shell's triangles are left out, so its cavity produces no
    // intervals. The index range includes its last element, hence the + 1.
    if (model->_m_hollowed && model->_m_innerShellFirst != -1)
        it.setElementInvalid(model->_m_innerShellFirst, model->_m_innerShellLast - model->_m_innerShellFirst + 1);
    QVector3D tri[3];
    QVector3D n;
    // Only out is used afterwards; tri and n are there to satisfy the call.
    it.nextTriangleInColumn(box, tri, &n, &out);
}

} // namespace

// Works in two passes, because linking a column reads the finished intervals of its neighbours. A
// cancelled job returns at once, leaving the grid partly filled and the point vertices not
// rebuilt.
void DetermineSupPnt::castRays(Job* job, int fromPercent, int toPercent)
{
    DetermineSupPntData::WriteScope lock(*d);
    ensureMeshGrid_();
    SupPntGrid& g = *d->grid;
    const int cellCount = g.cellCount();
    const int span = toPercent - fromPercent;
    // Casting gets four fifths of the progress range. For 10 to 100 that is 72 percent, so casting
    // runs to 82 and linking covers the other 18.
    const int firstShare = span * 4 / 5;
    const int rest = span - firstShare;
    const float floorZ = d->model->_m_boxMin.z() - d->rayMargin;
    const float ceilZ = d->model->_m_boxMax.z() + d->rayMargin;

    // A reused grid is cast again from scratch: appending to the kept
    // intervals would leave every column with two sets of them.
    for (SupPntCell& cell : g.cells)
        cell.crossings.clear();

    int lastPercent = -1;
    // Returns false only on cancellation, which is looked at just when the whole percentage
    // changes. With 216000 cells and a share of 72 that is about every 3000 cells.
    auto progressStep = [&](int j, int share, int base) {
        if (!job)
            return true;
        const int v = int(float(j) / float(cellCount) * float(share) + float(base));
        if (v == lastPercent)
            return true;
        if (job->cancelRequested)
            return false;
        job->setProgress(float(v) / 100.0f);
        lastPercent = v;
        return true;
    };

    QVector<QVector3D> triangles;
    std::vector<std::pair<QVector3D, QVector3D>> hits;
    for (int j = 0; j < cellCount; ++j) {
        if (!progressStep(j, firstShare, fromPercent))
            return;
        const QVector2D c = g.cellCentre(j);
        // A box 0.002 wide instead of a bare point, so that a column on the border between mesh
        // grid cells gets the triangles of both sides.
        const QVector2D box[2] = {QVector2D(float(double(c.x()) - 0.001), float(double(c.y()) - 0.001)),
                                  QVector2D(float(double(c.x()) + 0.001), float(double(c.y()) + 0.001))};
        collectColumn(d->model, box, triangles);
        hits.clear();
        const QVector3D from(c.x(), c.y(), floorZ);
        const QVector3D to(c.x(), c.y(), ceilZ);
        for (int t = 0; t + 2 < triangles.size(); t += 3) {
            const QVector3D* tri = triangles.constData() + t;
            const QVector3D n = QVector3D::normal(tri[0], tri[1], tri[2]);
            // Skips triangles within about 0.6 degrees of vertical, where the crossing height is
            // ill-defined and the facing unreliable. Degenerate triangles have a null normal and
            // drop out here too.
            if (std::fabs(n.z()) < 0.01f)
                continue;
            QVector3D x;
            if (printerHelper::segmentTriangleIntersection(from, to, tri, n, x, 0.002, true))
                hits.emplace_back(x, n);
        }
        // A column that misses the model keeps an empty list, which linkUnderside reads as an edge
        // of the surface.
        if (!hits.empty())
            buildCrossings_(j, hits);
    }

    for (int k = 0; k < cellCount; ++k) {
        if (!progressStep(k, rest, fromPercent + firstShare))
            return;
        classifyAndLink_(k);
    }
    rebuildPointVertices_();
}

// Turns the hits of one column, at least one, into consecutive height intervals. For a block from
// 0 to 10 and a margin of 5, the added floor and ceiling give the heights -5, 0, 10 and 15, and so
// an Underside from -5 to 0, a Topside from 0 to 10 and the ceiling gap from 10 to 15.
void DetermineSupPnt::buildCrossings_(int cellIndex, std::vector<std::pair<QVector3D, QVector3D>>& hits)
{
    std::sort(hits.begin(), hits.end(), [](const auto& a, const auto& b) { return a.first.z() < b.first.z(); });
    const QVector2D c = d->grid->cellCentre(cellIndex);
    if (hits.front().second.z() < 0.0f)
        hits.insert(hits.begin(), {QVector3D(c.x(), c.y(), d->model->_m_boxMin.z() - d->rayMargin), QVector3D(0, 0, 1)});
    hits.emplace_back(QVector3D(c.x(), c.y(), d->model->_m_boxMax.z() + d->rayMargin), QVector3D(0, 0, -1));

    std::vector<SupPntCrossing>& out = d->cell(cellIndex).crossings;
    auto z = [&](int i) { return hits[size_t(i)].first.z(); };
    auto addCrossing = [&](int low, int high, uint8_t kind) {
        SupPntCrossing x;
        x.zLow = z(low);
        x.zHigh = z(high);
        // Point and normal come from the upper hit, so for an Underside they describe the surface
        // that may need support.
        x.point = hits[size_t(high)].first;
        x.normal = hits[size_t(high)].second;
        x.kind = kind;
        out.push_back(x);
    };

    const std::vector<HitCluster> clusters = clusterHits(hits);
    // The facing of the cluster that closed the last interval and also opens the next, or 0 when
    // pairing must start afresh.
    int pending = 0;
    size_t ci = 0;
    while (ci < clusters.size()) {
        const HitCluster& cl = clusters[ci];
        if (pending != 0) {
            const uint8_t kind = pairKind(pending, cl.orientation);
            addCrossing(cl.first - 1, cl.first, kind);
            // A Mixed pair breaks the alternation, so the next cluster starts a new pairing. With
            // facings up, down, down, up, down at -5, 0, 3, 10, 15 the intervals are Underside -5
            // to 0, Mixed 0 to 3, Mixed 3 to 10 and Underside 10 to 15.
            pending = kind == Mixed ? 0 : cl.orientation;
            ++ci;
            continue;
        }
        if (cl.orientation == 0) {
            if (cl.first > 0)
                addCrossing(cl.first - 1, cl.end - 1, Mixed);
            ++ci;
            continue;
        }
        // Bridges the stretch between the last hit and this fresh start, so that no height range
        // of the column is left out.
        if (cl.first > 0 && z(cl.end - 1) - z(cl.first - 1) > 0.01f)
            addCrossing(cl.first - 1, cl.end - 1, Mixed);
        if (ci + 1 >= clusters.size())
            break;
        const HitCluster& next = clusters[ci + 1];
        const uint8_t kind = pairKind(cl.orientation, next.orientation);
        addCrossing(cl.end - 1, next.first, kind);
        pending = kind == Mixed ? 0 : next.orientation;
        ci += 2;
    }
    // The topmost interval ends at the added ceiling and is open space whatever the pairing made
    // of it, so a Mixed result is overwritten. The flag keeps it out of the overhang
    // classification and the displayed points.
    if (!out.empty()) {
        out.back().kind = Underside;
        out.back().flags = CrossingFlag::CeilingGap;
    }
}

void DetermineSupPnt::classifyAndLink_(int k)
{
    std::vector<SupPntCrossing>& crossings = d->cell(k).crossings;
    for (size_t l = 0; l < crossings.size(); ++l) {
        SupPntCrossing& r = crossings[l];
        if (r.kind == Underside && !(r.flags & CrossingFlag::CeilingGap)) {
            r.flags |= r.normal.z() > d->overhangCosine ? CrossingFlag::NoOverhang : CrossingFlag::Overhang;
            // The limit is the top of the interval above, normally the material over this gap,
            // plus one cell. With that top at 7 and cells of 0.2, a neighbouring underside at 7.5
            // lies beyond 7.2 and cannot continue this surface.
            if (l + 1 < crossings.size())
                linkUnderside(r, k, float(double(crossings[l + 1].zHigh) + d->cellSize));
        } else if (r.kind == Topside) {
            linkTopside(r, k);
        }
    }
}

// Looks in each neighbouring column for the gap that continues this one and stores its index
// there. A link belongs to this crossing alone; the neighbour picks its own when its turn comes.
// Edge means the surface ends on that side, Unmatched that no gap overlaps enough.
void DetermineSupPnt::linkUnderside(SupPntCrossing& r, int cell, float zLimit)
{
    const float cs = float(d->cellSize);
    for (int dir = 0; dir < 8; ++dir) {
        const float dist = (dir % 2 == 0) ? cs : cs * 1.41421f;
        const SupPntCell& n = d->cell(cell + d->neighbourOffsets[dir]);
        if (n.crossings.empty()) {
            r.flags |= CrossingFlag::Edge;
            continue;
        }
        const int j = findCrossingIndex(n, r.zLow, r.zHigh);
        if (j == -1) {
            r.flags |= CrossingFlag::Unmatched;
            continue;
        }
        auto overlap = [&](const SupPntCrossing& q) {
            return double(std::min(r.zHigh, q.zHigh) - std::max(r.zLow, q.zLow));
        };
        int match = -1;
        // Going up, the highest gap of an unbroken run wins, each sharing more than one cell size
        // of height with this one. Solid intervals in between are passed over.
        for (int m = j; m < int(n.crossings.size()); ++m) {
            const SupPntCrossing& q = n.crossings[size_t(m)];
            if (q.zLow > r.zHigh)
                break;
            if (q.kind != Underside)
                continue;
            if (overlap(q) > d->cellSize)
                match = m;
            else
                break;
        }
        // Only when nothing fits upwards is the search continued below, where the nearest fitting
        // gap is taken.
        if (match == -1) {
            for (int m = j - 1; m >= 0; --m) {
                const SupPntCrossing& q = n.crossings[size_t(m)];
                if (r.zLow > q.zHigh)
                    break;
                if (q.kind == Underside && overlap(q) > d->cellSize) {
                    match = m;
                    break;
                }
            }
        }
        if (match == -1) {
            r.flags |= CrossingFlag::Unmatched;
            continue;
        }
        const SupPntCrossing& q = n.crossings[size_t(match)];
        if ((q.flags & CrossingFlag::CeilingGap) || q.zHigh >= zLimit) {
            r.flags |= CrossingFlag::Edge;
            continue;
        }
        r.links[dir] = match;
        ++r.linkCount;
        // A linked neighbour still marks an edge when the surface climbs steeply, turns less
        // downward and bends by more than 60 degrees. With cells of 0.2, a rise of 0.7 gives 3.5
        // straight ahead and passes the limit, but only about 2.5 diagonally.
        if ((q.zHigh - r.zHigh) / dist > 3.0f && q.normal.z() > r.normal.z()
            && QVector3D::dotProduct(q.normal, r.normal) < 0.5f)
            r.flags |= CrossingFlag::Edge;
    }
}

// Unlike an underside, a solid interval links to every Topside or Mixed interval reached in the
// neighbour that shares some height with it. Finding none sets no flag and leaves the list empty.
void DetermineSupPnt::linkTopside(SupPntCrossing& r, int cell)
{
    for (int dir = 0; dir < 8; ++dir) {
        const SupPntCell& n = d->cell(cell + d->neighbourOffsets[dir]);
        if (n.crossings.empty())
            continue;
        const int j = findCrossingIndex(n, r.zLow, r.zHigh);
        if (j == -1)
            continue;
        std::vector<int>& list = r.solidLinks[dir];
        auto overlaps = [&](const SupPntCrossing& q) {
            return std::min(r.zHigh, q.zHigh) - std::max(r.zLow, q.zLow) > 0.0f;
        };
        for (int m = j; m >= 0; --m) {
            const SupPntCrossing& q = n.crossings[size_t(m)];
            if (q.kind == Underside)
                continue;
            if (!overlaps(q))
                break;
            list.push_back(m);
        }
        // The downward scan collected falling indices. Sorting here is enough to keep the whole
        // list ascending, as the upward scan adds only larger ones.
        std::sort(list.begin(), list.end());
        for (int m = j + 1; m < int(n.crossings.size()); ++m) {
            const SupPntCrossing& q = n.crossings[size_t(m)];
            if (q.kind == Underside)
                continue;
            if (!overlaps(q))
                break;
            list.push_back(m);
        }
    }
}

// Fills two parallel arrays: key i belongs to the three floats from 3 * i on, so both must be
// rebuilt together.
void DetermineSupPnt::rebuildPointVertices_()
{
    d->pointVertices.clear();
    d->pointKeys.clear();
    const SupPntGrid& g = *d->grid;
    for (int l = 0; l < g.cellCount(); ++l) {
        const std::vector<SupPntCrossing>& crossings = g.cells[size_t(l)].crossings;
        for (int m = 0; m < int(crossings.size()); ++m) {
            const SupPntCrossing& c = crossings[size_t(m)];
            if (c.kind != Underside || (c.flags & CrossingFlag::CeilingGap))
                continue;
            // Moves the point slightly out of the surface along its normal, so that the model does
            // not hide it.
            const QVector3D p = c.point + c.normal * 0.02f;
            d->pointVertices << p.x() << p.y() << p.z();
            // The cell is in the upper 32 bits and the crossing index in the lower: cell 3,
            // crossing 1 gives 12884901889.
            d->pointKeys.push_back((int64_t(l) << 32) | int64_t(m));
        }
    }
    d->pointsDirty = true;
}

void DetermineSupPnt::setup(Model* model, bool reusePrevious, Job* job)
{
    // Held until the end, so no reader gets in between the freeing of the old grid and the linking
    // of the new one. prepareGrid and castRays lock again on the same thread, which the recursive
    // lock allows.
    DetermineSupPntData::WriteScope lock(*d);
    d->model = model;
    d->reusePrevious = reusePrevious;
    // Has to precede prepareGrid, which derives the spacing and the angle limits from these
    // values.
    d->params = SupPntParams::current();
    reset(true, false);
    if (job)
        job->setProgress(0.03f);
    // Must come before prepareGrid, which would otherwise keep a held grid with the layout of an
    // earlier model.
    freeGrid();
    if (job)
        job->setProgress(0.06f);
    prepareGrid();
    if (job) {
        job->setProgress(0.09f);
        if (Job::isCancelled(job))
            return;
    }
    castRays(job, 10, 100);
    if (!Job::isCancelled(job))
        d->lowPoints.clear();
}
