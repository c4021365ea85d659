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
#include "geometry/TrisBoolOpSteps.h"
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

// The point of every stored position, named by one of the positions equal to
// it, made in one step with `beside`.
Points pointsOfPositions(CornerUses& uses, const TrisBoolOpSteps::Step& beside)
{
    ParallelSort::groupByHash(uses, [](const CornerUse& u) { return u.positionHash(); });
    Points point(uses.size());
    const auto samePosition = [&uses](size_t a, size_t b) { return uses[a].samePosition(uses[b]); };
    TrisBoolOpSteps::runTogether(
        {TrisBoolOpSteps::chunked(uses.size(),
                                  [&](size_t, size_t begin, size_t end) {
                                      ParallelFirstUse::forRunsStartingIn(
                                          begin, end, uses.size(), samePosition, [&](size_t head, size_t last) {
                                              for (size_t u = head; u < last; ++u)
                                                  point[uses[u].corner] = uses[head].corner;
                                          });
                                  }),
         beside});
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

// The three sides of the triangle whose corners are points[0 .. 2].
void putSides(const uint32_t* points, SideUse* sides)
{
    for (size_t k = 0; k < 3; ++k)
        sides[k] = sideUse(points[k], points[(k + 1) % 3]);
}

// The live triangles of a mesh, as its walk gives them, with their corners.
// They are found in two steps, count() and then put(), that each share a
// step with other work: on a machine whose cores are all busy, every step's
// wait for its last thread counts.
class LiveTriangles
{
public:
    explicit LiveTriangles(ElementMesh* mesh)
        : slots_(mesh),
          slotOfTriangle_(slots_.slotCount()),
          gather_(slots_.slotCount(), IsLive{this})
    {
    }

    TrisBoolOpSteps::Step count() { return gather_.count(); }
    // After count(); the list is complete once the step returned has run.
    TrisBoolOpSteps::Step put()
    {
        slotOfTriangle_.resize(gather_.total());
        return gather_.put([this](size_t place, size_t slot) { slotOfTriangle_[place] = slot; });
    }

    size_t size() const { return slotOfTriangle_.size(); }
    void cornerPoints(size_t triangle, uint32_t* out) const { slots_.cornerPoints(slotOfTriangle_[triangle], out); }
    const MeshSlotWalk& walk() const { return slots_; }

private:
    struct IsLive
    {
        const LiveTriangles* triangles;
        bool operator()(size_t slot) const { return triangles->slots_.live(slot); }
    };

    const MeshSlotWalk slots_;
    std::vector<size_t, UntouchedHugePageAllocator<size_t>> slotOfTriangle_;
    TrisBoolOpSteps::Gather<IsLive> gather_;
};

} // namespace

MeshSealReport MeshSealReport::of(ElementMesh* mesh)
{
    LiveTriangles live(mesh);
    // The stored positions are welded, fewer than the corners that use them.
    const MeshSlotWalk& walk = live.walk();
    CornerUses uses(walk.pointCount());
    TrisBoolOpSteps::runTogether({live.count(), TrisBoolOpSteps::chunked(uses.size(), [&](size_t, size_t begin, size_t end) {
                                      for (size_t p = begin; p < end; ++p)
                                          uses[p] = cornerUse(walk.point(p), uint32_t(p));
                                  })});
    const Points pointOfPosition = pointsOfPositions(uses, live.put());
    const size_t count = live.size();
    MeshSealReport report;
    report.triangles = int(count);
    // One walk over the triangles gives their volumes, their points and their sides.
    std::vector<double, UntouchedHugePageAllocator<double>> volumes(count);
    SideUses sides(3 * count);
    ParallelChunks::run(count, [&](size_t, size_t begin, size_t end) {
        for (size_t t = begin; t < end; ++t) {
            uint32_t corner[3];
            live.cornerPoints(t, corner);
            QVector3D c[3];
            for (size_t k = 0; k < 3; ++k) {
                c[k] = walk.point(corner[k]);
                corner[k] = pointOfPosition[corner[k]];
            }
            putSides(corner, &sides[3 * t]);
            volumes[t] = double(QVector3D::dotProduct(c[0], QVector3D::crossProduct(c[1], c[2]))) / 6.0;
        }
    });
    // Summed in the walk's order, so that the volume keeps its last bit.
    for (double v : volumes)
        report.volume += v;
    tellSidesInto(sides, report);
    return report;
}

MeshSealReport MeshSealReport::ofIndexed(const std::vector<std::array<int, 3>>& triangles)
{
    MeshSealReport report;
    report.triangles = int(triangles.size());
    SideUses sides(3 * triangles.size());
    ParallelChunks::run(triangles.size(), [&](size_t, size_t begin, size_t end) {
        for (size_t t = begin; t < end; ++t) {
            const uint32_t points[3] = {uint32_t(triangles[t][0]), uint32_t(triangles[t][1]), uint32_t(triangles[t][2])};
            putSides(points, &sides[3 * t]);
        }
    });
    tellSidesInto(sides, report);
    return report;
}
