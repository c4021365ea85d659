#include "geometry/TrisBoolOpShells.h"

#include <algorithm>
#include <cstdint>
#include <tuple>
#include <unordered_map>

#include "core/Vec3d.h"
#include "core/printerHelper.h"
#include "geometry/ParallelChunks.h"
#include "geometry/ParallelFirstUse.h"
#include "geometry/ParallelSort.h"
#include "geometry/ParallelUnionFind.h"
#include "geometry/TrisBoolOpSteps.h"
#include "geometry/UntouchedHugePageAllocator.h"

namespace {

struct Side
{
    uint64_t key; // the same both ways
    uint32_t triangle;
    bool forward; // from the lower corner to the higher

    bool operator<(const Side& o) const
    {
        return std::tie(key, triangle, forward) < std::tie(o.key, o.triangle, o.forward);
    }
};

// Tens of MB for a large result, each item written on the threads before
// it is read: left for them to touch.
using Sides = std::vector<Side, UntouchedHugePageAllocator<Side>>;

// The sides, grouped by key, with `beside` run in their first step.
Sides sidesOf(const std::vector<std::array<int, 3>>& triangles, const TrisBoolOpSteps::Step& beside)
{
    Sides sides(3 * triangles.size());
    TrisBoolOpSteps::runTogether({TrisBoolOpSteps::chunked(triangles.size(), [&](size_t, size_t begin, size_t end) {
                                      for (size_t i = begin; i < end; ++i)
                                          for (size_t k = 0; k < 3; ++k) {
                                              const int a = triangles[i][k], b = triangles[i][(k + 1) % 3];
                                              sides[3 * i + k] = Side{uint64_t(printerHelper::edgeKey(a, b)), uint32_t(i), a < b};
                                          }
                                  }),
                                  beside});
    ParallelSort::groupByHash(sides, [](const Side& s) { return s.key; });
    return sides;
}

// Whether every corner of `shell` lies within `width` of the plane of `face`.
bool withinOfPlane(const std::vector<std::array<int, 3>>& triangles, const std::vector<Vec3i>& corners,
                   const std::vector<size_t>& shell, size_t face, double width)
{
    const auto at = [&](int corner) { return Vec3d::fromPoint3i(corners[size_t(corner)]); };
    const Vec3d origin = at(triangles[face][0]);
    const Vec3d normal = Vec3d::cross(at(triangles[face][1]) - origin, at(triangles[face][2]) - origin);
    if (normal.squaredLength() == 0.0)
        return false; // no plane to measure from
    const double reach = width * width * normal.squaredLength();
    for (size_t t : shell)
        for (int corner : triangles[t]) {
            const double height = Vec3d::dot(at(corner) - origin, normal);
            if (height * height > reach)
                return false;
        }
    return true;
}

} // namespace

bool TrisBoolOpShells::flatWithin(const std::vector<std::array<int, 3>>& triangles, const std::vector<Vec3i>& corners,
                                  const std::vector<size_t>& shell, const std::vector<size_t>& faces, double width)
{
    return std::any_of(faces.begin(), faces.end(),
                       [&](size_t face) { return withinOfPlane(triangles, corners, shell, face, width); });
}

std::vector<std::vector<size_t>> TrisBoolOpShells::closed(const std::vector<std::array<int, 3>>& triangles)
{
    const size_t count = triangles.size();
    // One more item stands for the outside of the list: a side that does not
    // run as often one way as the other joins its triangles' shell to it.
    const uint32_t open = uint32_t(count);
    ParallelUnionFind shells(count + 1, ParallelUnionFind::SetUpLater());
    const Sides sides = sidesOf(triangles, TrisBoolOpSteps::setUp(shells));
    const auto sameKey = [&sides](size_t a, size_t b) { return sides[a].key == sides[b].key; };
    ParallelChunks::run(sides.size(), [&](size_t, size_t begin, size_t end) {
        ParallelFirstUse::forRunsStartingIn(begin, end, sides.size(), sameKey, [&](size_t head, size_t last) {
            int balance = 0;
            for (size_t i = head; i < last; ++i) {
                balance += sides[i].forward ? 1 : -1;
                if (i > head)
                    shells.unite(sides[head].triangle, sides[i].triangle);
            }
            if (balance != 0)
                shells.unite(sides[head].triangle, open);
        });
    });
    const uint32_t openShell = shells.find(open);
    std::vector<size_t, UntouchedHugePageAllocator<size_t>> inClosed(count);
    inClosed.resize(ParallelFirstUse::gatherInOrder(
        count, [&](size_t i) { return shells.find(uint32_t(i)) != openShell; },
        [&inClosed](size_t at, size_t i) { inClosed[at] = i; }));
    // Each shell is named by its smallest triangle, which comes first.
    std::vector<std::vector<size_t>> result;
    std::unordered_map<uint32_t, size_t> shellOf;
    for (size_t i : inClosed) {
        const auto [at, added] = shellOf.emplace(shells.find(uint32_t(i)), result.size());
        if (added)
            result.emplace_back();
        result[at->second].push_back(i);
    }
    return result;
}

void TrisBoolOpShells::keepUnmarked(std::vector<std::array<int, 3>>& triangles, const std::vector<char>& dropped,
                                    size_t& boundary)
{
    // Nearly always nothing is dropped: the list is left as it is.
    if (std::none_of(dropped.begin(), dropped.end(), [](char d) { return d != 0; }))
        return;
    const size_t count = triangles.size();
    size_t keptBeforeBoundary = 0;
    for (size_t i = 0; i < boundary; ++i)
        keptBeforeBoundary += dropped[i] == 0;
    std::vector<std::array<int, 3>> kept(count);
    kept.resize(ParallelFirstUse::gatherInOrder(
        count, [&dropped](size_t i) { return dropped[i] == 0; },
        [&](size_t at, size_t i) { kept[at] = triangles[i]; }));
    triangles.swap(kept);
    boundary = keptBeforeBoundary;
}
