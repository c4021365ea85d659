#include "autosupport/DetermineSupPnt_determineLowPnts.h"

#include "autosupport/AutoSupportLog.h"
#include "autosupport/DetermineSupPnt.h"
#include "autosupport/LowPointCap.h"
#include "core/Box2f.h"
#include "core/Box3f.h"
#include "core/MeshIterator.h"
#include "core/Model.h"
#include "jobs/Job.h"
#include "platform/PcInfo.h"

#include <QFuture>
#include <QMutexLocker>
#include <QThreadPool>
#include <QtConcurrent>

#include <algorithm>
#include <cmath>

namespace {

// Candidates are bucketed on a grid of 1 x 1 cells centred on the model.
struct LowPointBucketGrid
{
    LowPointBucketGrid(const Box2f& box, double s, int margin)
        : cellSize(s), halfCellSize(s * 0.5)
    {
        const double w = double(box.maxX) - double(box.minX);
        const double h = double(box.maxY) - double(box.minY);
        nx = int(w / s) + 2 + 2 * margin;
        ny = int(h / s) + 2 + 2 * margin;
        originX = float(double(box.minX) - (s - (w - int(w / s) * s) * 0.5) - margin * s);
        originY = float(double(box.minY) - (s - (h - int(h / s) * s) * 0.5) - margin * s);
        buckets.resize(size_t(nx) * size_t(ny));
    }

    std::vector<QVector3D>& bucketOf(const QVector3D& p)
    {
        const int ix = std::min(std::max(int((double(p.x()) - double(originX)) / cellSize), 0), nx - 1);
        const int iy = std::min(std::max(int((double(p.y()) - double(originY)) / cellSize), 0), ny - 1);
        return buckets[size_t(ix) * size_t(ny) + size_t(iy)];
    }

    double cellSize;
    double halfCellSize;
    int nx = 0;
    int ny = 0;
    float originX = 0.0f;
    float originY = 0.0f;
    std::vector<std::vector<QVector3D>> buckets;
};

// How far above a low point a ridge must rise to part it from a lower face
// beyond: two layers of a fine print.
constexpr float separatingRidge = 0.1f;

bool near01(const QVector3D& a, const QVector3D& b)
{
    return std::fabs(a.x() - b.x()) <= 0.1f && std::fabs(a.y() - b.y()) <= 0.1f && std::fabs(a.z() - b.z()) <= 0.1f;
}

} // namespace

DetermineSupPnt_determineLowPnts::DetermineSupPnt_determineLowPnts(DetermineSupPnt* determination)
    : determination(determination)
{
}

void DetermineSupPnt_determineLowPnts::run(Job* runJob, int fromPercent, int toPercent)
{
    DetermineSupPntData& d = determination->data();
    if (d.reusePrevious) {
        const std::vector<QVector3D> previous = d.lowPoints;
        for (const QVector3D& p : previous)
            markLowPoint(p);
        return;
    }
    d.lowPoints.clear();
    job = runJob;
    hasJob = job != nullptr;
    progressStart = fromPercent;

    {
        QMutexLocker lock(&d.model->_m_mesh.mutex);
        d.model->_m_mesh.collectLowestVertices(&candidates);
    }
    nextIndex = -1;
    if (hasJob)
        job->setProgress((fromPercent + 2.5f) / 100.0f);
    thinCandidates(candidates);
    if (hasJob && job->cancelRequested)
        return;
    if (hasJob)
        job->setProgress((fromPercent + 5) / 100.0f);
    progressStart = fromPercent + 5;
    lastPercent = fromPercent + 5;
    progressSpan = toPercent - fromPercent - 5;

    int tasks = std::min(PcInfo::computeWorkerCount(), 3);
    if (tasks <= 2)
        tasks = 2;
    tasks = std::min(tasks, int(candidates.size()));
    accepted.assign(size_t(candidates.size()), 0);
    QVector<QFuture<bool>> futures;
    for (int i = 0; i < tasks; ++i)
        futures << QtConcurrent::run(QThreadPool::globalInstance(), this, &DetermineSupPnt_determineLowPnts::worker, i);
    for (QFuture<bool>& f : futures)
        f.waitForFinished();

    for (int i = 0; i < candidates.size(); ++i)
        if (accepted[size_t(i)]) {
            d.lowPoints.push_back(candidates[i]);
            markLowPoint(candidates[i]);
        }
}

void DetermineSupPnt_determineLowPnts::reportProgress_(int index)
{
    currentPercent = int(float(index) / float(candidates.size()) * float(progressSpan) + float(progressStart));
    if (currentPercent != lastPercent) {
        job->setProgress(float(currentPercent) / 100.0f);
        lastPercent = currentPercent;
    }
}

bool DetermineSupPnt_determineLowPnts::worker(int)
{
    QVector<QVector3D> buffer;
    for (;;) {
        if (hasJob && job->cancelRequested)
            return false;
        int i;
        {
            QMutexLocker lock(&counterMutex);
            if (nextIndex != candidates.size())
                ++nextIndex;
            i = nextIndex;
            if (i == candidates.size())
                return true;
            if (hasJob)
                reportProgress_(i);
        }
        const QVector3D p = candidates[i];
        if (isGridLowPoint(p) || meshTestAccepts(p, buffer))
            accepted[size_t(i)] = 1;
    }
}

bool DetermineSupPnt_determineLowPnts::meshTestAccepts(const QVector3D& p, QVector<QVector3D>& buffer) const
{
    const DetermineSupPntData& d = determination->data();
    Box3f b = Box3f::fromPoint(p);
    b.expand(1.001);
    b.minZ = float(double(p.z()) - 0.001);
    b.maxZ = float(double(p.z()) + 0.15 + 0.001);
    const QVector2D column[2] = {QVector2D(b.minX, b.minY), QVector2D(b.maxX, b.maxY)};
    buffer.clear();
    {
        MeshIterator it(&d.model->_m_mesh);
        QVector3D tri[3], n;
        it.nextTriangleInColumn(column, tri, &n, &buffer);
    }

    const LowPointCap cap(p, buffer, b);
    if (!cap.touchesCandidate()) {
        qCWarning(autoSupportLog) << "ERROR! determ low pnts " << p;
        return false;
    }
    // Up to 0.15 above p the surface must never dip below p, and its part
    // below that height must fit in 1 x 1.
    LowPointCap::Shape shape = cap.walk(0.15f);
    // The end of a thin flap beside a crease: the surface climbs from the
    // tip over the crease's roof and runs on down the wall beyond. Up to
    // the roof the layers cut the tip apart from the wall, so it starts in
    // mid-air unless it gets a point of its own.
    if (shape == LowPointCap::Shape::dipsBelow)
        shape = cap.walk(separatingRidge);
    if (shape != LowPointCap::Shape::fits)
        return false;
    return !determination->isInsideModel(p, buffer, true);
}

bool DetermineSupPnt_determineLowPnts::isGridLowPoint(const QVector3D& p) const
{
    const DetermineSupPntData& d = determination->data();
    const SupPntGrid& g = *d.grid;
    const float zq = p.z() - 0.01f;
    if (!g.containsPoint(p.x(), p.y()))
        return false;
    const int c = g.cellIndexOf(p.x(), p.y());
    // A vertex on the outline of an underside may lie beside every sample
    // column; the columns next to it then tell whether it is a low point.
    const bool ownEmpty = g.cells[size_t(c)].crossings.empty();
    const int r = ownEmpty ? -1 : findCrossingIndex(g.cells[size_t(c)], zq, zq);
    if (r != -1) {
        const SupPntCrossing& x = g.cells[size_t(c)].crossings[size_t(r)];
        if (x.kind != Underside)
            return false;
        if (std::fabs(x.point.x() - p.x()) <= 0.1f && std::fabs(x.point.y() - p.y()) <= 0.1f
            && std::fabs(x.point.z() - p.z()) <= 0.1f)
            return chainTest_(c, r, p);
    }
    for (int dir = 0; dir < 8; ++dir) {
        const int n = c + d.neighbourOffsets[dir];
        if (!g.containsCell(n) || g.cells[size_t(n)].crossings.empty())
            continue;
        const int r2 = findCrossingIndex(g.cells[size_t(n)], zq, zq);
        if (r2 == -1 || g.cells[size_t(n)].crossings[size_t(r2)].kind != Underside)
            return false;
        return chainTest_(n, r2, p);
    }
    return !ownEmpty;
}

bool DetermineSupPnt_determineLowPnts::chainTest_(int cell, int crossing, const QVector3D& p) const
{
    const DetermineSupPntData& d = determination->data();
    const SupPntGrid& g = *d.grid;
    const float zq = p.z() - 0.01f;
    // A shallow dip in a nearly flat face rises by less than 0.01 within
    // three cells, and the cap around it is far wider than the mesh test
    // allows. Without a point of its own, a support beyond a low ridge
    // covers it, and the dip prints as an island in the layers below the
    // ridge. So a direction that has not risen yet is followed on, as far
    // as one support covers; there only a rise counts.
    const int reach = std::max(3, int(float(d.spacingCells) * 0.75f));
    for (int dir = 0; dir < 8; ++dir) {
        int e = crossing;
        int cur = cell;
        float prev = p.z();
        bool rose = false;
        bool ended = false;
        for (int step = 0; step < reach && (step < 3 || !rose); ++step) {
            const int next = g.cells[size_t(cur)].crossings[size_t(e)].links[dir];
            const int n = cur + d.neighbourOffsets[dir];
            if (next == -1) {
                // Beyond the first cells, a face that ends before it rises
                // is a flat patch, not a dip.
                if (step >= 3)
                    return false;
                if (g.containsCell(n) && !g.cells[size_t(n)].crossings.empty()) {
                    const int k = findCrossingIndex(g.cells[size_t(n)], zq, zq);
                    if (k != -1 && g.cells[size_t(n)].crossings[size_t(k)].kind != Underside)
                        return false;
                }
                ended = true;
                break;
            }
            const float h = g.cells[size_t(n)].crossings[size_t(next)].zHigh;
            // A scanned face may sink again behind a small ridge; while it
            // stays above this point, the point is still the lowest around.
            const bool sinks = prev - 0.01f > h;
            const bool staysAbove = rose && h > p.z() + 0.01f;
            if (p.z() - 0.01f > h || (sinks && !staysAbove))
                return false;
            if (h > p.z() + 0.01f)
                rose = true;
            prev = h;
            cur = n;
            e = next;
        }
        if (!ended && !rose)
            return false;
    }
    return true;
}

void DetermineSupPnt_determineLowPnts::thinCandidates(QVector<QVector3D>& list) const
{
    const Model* model = determination->data().model;
    const Box2f box = Box2f::fromTwoPoints(QVector2D(model->_m_boxMin.x(), model->_m_boxMin.y()),
                                           QVector2D(model->_m_boxMax.x(), model->_m_boxMax.y()), true);
    LowPointBucketGrid grid(box, 1.0, 1);
    for (const QVector3D& p : list)
        grid.bucketOf(p).push_back(p);
    list.clear();
    for (std::vector<QVector3D>& bucket : grid.buckets) {
        std::stable_sort(bucket.begin(), bucket.end(),
                         [](const QVector3D& a, const QVector3D& b) { return a.z() < b.z(); });
        size_t start = 0;
        while (start < bucket.size()) {
            size_t end = start + 1;
            while (end < bucket.size() && bucket[end].z() - bucket[start].z() <= 1.0f)
                ++end;
            if (end - start <= 10)
                for (size_t i = start; i < end; ++i)
                    list.append(bucket[i]);
            start = end;
        }
    }
}

bool DetermineSupPnt_determineLowPnts::markLowPoint(const QVector3D& p)
{
    DetermineSupPntData& d = determination->data();
    SupPntGrid& g = *d.grid;
    const float zq = p.z() - 0.01f;
    auto matching = [&](int cell) {
        if (!g.containsCell(cell))
            return -1;
        const int k = findCrossingIndex(g.cells[size_t(cell)], zq, zq);
        if (k == -1)
            return -1;
        const SupPntCrossing& x = g.cells[size_t(cell)].crossings[size_t(k)];
        if (x.kind != Underside || (x.flags & CrossingFlag::CeilingGap) || !near01(x.point, p))
            return -1;
        return k;
    };
    const int c = g.cellIndexOf(p.x(), p.y());
    for (int dir = -1; dir < 8; ++dir) {
        const int cell = dir < 0 ? c : c + d.neighbourOffsets[dir];
        const int k = matching(cell);
        if (k == -1)
            continue;
        const std::vector<int>& offsets = determination->isInPit(cell, k) ? d.pitCoverOffsets : d.coverOffsets;
        determination->markRegion(cell, k, offsets, CrossingFlag::Covered, false, false, false);
        d.crossing(cell, k).flags |= CrossingFlag::Chosen | CrossingFlag::LowPoint;
        return true;
    }
    d.points.push_back({p, QVector3D(0, 0, -1), 1.0e9f, int(CrossingFlag::LowPoint)});
    return true;
}
