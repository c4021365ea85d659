#include "geometry/MeshSealReport.h"

#include <QVector3D>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "geometry/CornerUse.h"
#include "geometry/MeshSlotWalk.h"
#include "geometry/ParallelChunks.h"
#include "geometry/ParallelFirstUse.h"
#include "geometry/ParallelSort.h"
#include "geometry/UntouchedHugePageAllocator.h"

// Meshes of a million triangles are checked before and after every boolean:
// the corners and the sides are each sorted into hashed buckets on the
// thread pool, and equal ones come out side by side there. Only the counts
// are kept, which do not depend on the buckets or on how the corners are
// numbered, so the report is the same on any number of threads.
namespace {

// Marks a side whose ends are one point: no side at all.
constexpr uint64_t noSide = ~uint64_t(0);

// A side by its two points, the smaller first, and which way a triangle runs it.
struct SideUse
{
    uint64_t ends;
    uint32_t forward; // 1 from the smaller point to the larger

    bool operator<(const SideUse& o) const { return ends != o.ends ? ends < o.ends : forward < o.forward; }
};

CornerUse cornerUse(const QVector3D& p, uint32_t corner)
{
    // Adding zero makes -0 and 0 one coordinate, as they are one point.
    const QVector3D q = p + QVector3D(0.0f, 0.0f, 0.0f);
    const float xyz[3] = {q.x(), q.y(), q.z()};
    CornerUse use;
    std::memcpy(use.bits.data(), xyz, sizeof xyz);
    use.corner = corner;
    return use;
}

// Lists of tens of MB whose every item is written on the threads before it
// is read: left for them to touch.
using SideUses = std::vector<SideUse, UntouchedHugePageAllocator<SideUse>>;
using CornerUses = std::vector<CornerUse, UntouchedHugePageAllocator<CornerUse>>;
using Points = std::vector<uint32_t, UntouchedHugePageAllocator<uint32_t>>;

SideUse sideUse(uint32_t a, uint32_t b)
{
    if (a == b)
        return {noSide, 0};
    return a < b ? SideUse{uint64_t(a) << 32 | b, 1} : SideUse{uint64_t(b) << 32 | a, 0};
}

// The point of every stored position, named by one of the positions equal to it.
Points pointsOfPositions(CornerUses& uses)
{
    ParallelSort::groupByHash(uses, [](const CornerUse& u) { return u.positionHash(); });
    Points point(uses.size());
    const auto samePosition = [&uses](size_t a, size_t b) { return uses[a].samePosition(uses[b]); };
    ParallelChunks::run(uses.size(), [&](size_t, size_t begin, size_t end) {
        ParallelFirstUse::forRunsStartingIn(begin, end, uses.size(), samePosition, [&](size_t head, size_t last) {
            for (size_t u = head; u < last; ++u)
                point[uses[u].corner] = uses[head].corner;
        });
    });
    return point;
}

// Counts each side once by how many triangles run it which way.
void tellSidesInto(SideUses& sides, MeshSealReport& report)
{
    ParallelSort::groupByHash(sides, [](const SideUse& s) { return s.ends; });
    std::atomic<int> open{0}, nonManifold{0}, misoriented{0};
    const auto sameSide = [&sides](size_t a, size_t b) { return sides[a].ends == sides[b].ends; };
    ParallelChunks::run(sides.size(), [&](size_t, size_t begin, size_t end) {
        int faults[3] = {0, 0, 0};
        ParallelFirstUse::forRunsStartingIn(begin, end, sides.size(), sameSide, [&](size_t head, size_t last) {
            if (sides[head].ends == noSide)
                return;
            const size_t total = last - head;
            size_t forward = 0;
            for (size_t s = head; s < last; ++s)
                forward += sides[s].forward;
            if (total == 1)
                ++faults[0];
            else if (total > 2)
                ++faults[1];
            else if (forward != 1)
                ++faults[2];
        });
        open += faults[0];
        nonManifold += faults[1];
        misoriented += faults[2];
    });
    report.open = open;
    report.nonManifold = nonManifold;
    report.misoriented = misoriented;
}

// The three sides of each triangle whose corners are points[3 t .. 3 t + 2].
SideUses sidesOfTriangles(size_t triangles, const Points& points)
{
    SideUses sides(3 * triangles);
    ParallelChunks::run(triangles, [&](size_t, size_t begin, size_t end) {
        for (size_t t = begin; t < end; ++t)
            for (size_t k = 0; k < 3; ++k)
                sides[3 * t + k] = sideUse(points[3 * t + k], points[3 * t + (k + 1) % 3]);
    });
    return sides;
}

// The live triangles of a mesh, as its walk gives them, with their corners.
class LiveTriangles
{
public:
    explicit LiveTriangles(ElementMesh* mesh)
        : slots_(mesh),
          slotOfTriangle_(slots_.slotCount())
    {
        slotOfTriangle_.resize(ParallelFirstUse::gatherInOrder(
            slots_.slotCount(), [this](size_t slot) { return slots_.live(slot); },
            [this](size_t place, size_t slot) { slotOfTriangle_[place] = slot; }));
    }

    size_t count() const { return slotOfTriangle_.size(); }
    void corners(size_t triangle, QVector3D* out) const { slots_.corners(slotOfTriangle_[triangle], out); }
    void cornerPoints(size_t triangle, uint32_t* out) const { slots_.cornerPoints(slotOfTriangle_[triangle], out); }
    const MeshSlotWalk& walk() const { return slots_; }

private:
    const MeshSlotWalk slots_;
    std::vector<size_t, UntouchedHugePageAllocator<size_t>> slotOfTriangle_;
};

} // namespace

MeshSealReport MeshSealReport::of(ElementMesh* mesh)
{
    const LiveTriangles live(mesh);
    const size_t count = live.count();
    MeshSealReport report;
    report.triangles = int(count);
    // The stored positions are welded, fewer than the corners that use them.
    const MeshSlotWalk& walk = live.walk();
    CornerUses uses(walk.pointCount());
    ParallelChunks::run(uses.size(), [&](size_t, size_t begin, size_t end) {
        for (size_t p = begin; p < end; ++p)
            uses[p] = cornerUse(walk.point(p), uint32_t(p));
    });
    const Points pointOfPosition = pointsOfPositions(uses);
    // One walk over the triangles gives both their volumes and their points.
    std::vector<double, UntouchedHugePageAllocator<double>> volumes(count);
    Points points(3 * count);
    ParallelChunks::run(count, [&](size_t, size_t begin, size_t end) {
        for (size_t t = begin; t < end; ++t) {
            uint32_t* corner = &points[3 * t];
            live.cornerPoints(t, corner);
            QVector3D c[3];
            for (size_t k = 0; k < 3; ++k) {
                c[k] = walk.point(corner[k]);
                corner[k] = pointOfPosition[corner[k]];
            }
            volumes[t] = double(QVector3D::dotProduct(c[0], QVector3D::crossProduct(c[1], c[2]))) / 6.0;
        }
    });
    // Summed in the walk's order, so that the volume keeps its last bit.
    for (double v : volumes)
        report.volume += v;
    SideUses sides = sidesOfTriangles(count, points);
    tellSidesInto(sides, report);
    return report;
}

MeshSealReport MeshSealReport::ofIndexed(const std::vector<std::array<int, 3>>& triangles)
{
    MeshSealReport report;
    report.triangles = int(triangles.size());
    Points points(3 * triangles.size());
    ParallelChunks::run(triangles.size(), [&](size_t, size_t begin, size_t end) {
        for (size_t t = begin; t < end; ++t)
            for (size_t k = 0; k < 3; ++k)
                points[3 * t + k] = uint32_t(triangles[t][k]);
    });
    SideUses sides = sidesOfTriangles(triangles.size(), points);
    tellSidesInto(sides, report);
    return report;
}
