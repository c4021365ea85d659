// The load of both meshes into the work data on the thread pool. The result
// is the one-thread load's, item by item: the numbering of vertices and edges
// in the order the triangles first use them pins the order of the result's
// triangles. Each step sorts the uses of a vertex or an edge together and
// then ranks the first uses in the order of the triangles.
#include "geometry/TrisBoolOp.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <memory>

#include "core/MeshTopology.h"
#include "core/ReleaseStorage.h"
#include "core/printerHelper.h"
#include "geometry/ParallelChunks.h"
#include "geometry/ParallelFirstUse.h"
#include "geometry/ParallelSort.h"
#include "geometry/TrisBoolOpEdge.h"
#include "geometry/TrisBoolOpMath.h"
#include "geometry/TrisBoolOpSteps.h"
#include "geometry/TrisBoolOpTri.h"
#include "geometry/UntouchedHugePageAllocator.h"

namespace {

using ParallelFirstUse::forRunsStartingIn;
using ParallelFirstUse::gatherInOrder;
using ParallelFirstUse::noMark;
using TrisBoolOpSteps::chunked;
using TrisBoolOpSteps::runTogether;

constexpr uint32_t unused = std::numeric_limits<uint32_t>::max();
// Triangles on one edge that are compared pair by pair; more are sorted.
constexpr size_t shortRun = 16;

// A work vertex in use, by its place on the grid and its first use.
struct VertexUse
{
    Vec3i p;
    uint32_t firstUse;
    int32_t workVertex;

    bool operator<(const VertexUse& o) const
    {
        if (p.x != o.p.x)
            return p.x < o.p.x;
        if (p.y != o.p.y)
            return p.y < o.p.y;
        if (p.z != o.p.z)
            return p.z < o.p.z;
        return firstUse < o.firstUse;
    }
    bool samePlace(const VertexUse& o) const { return p.x == o.p.x && p.y == o.p.y && p.z == o.p.z; }
    bool sameColumn(const VertexUse& o) const { return p.x == o.p.x && p.y == o.p.y; }
};

// A side of a triangle to register, by its edge key; `side` is triangle * 3 + k.
struct SideUse
{
    int64_t key;
    uint32_t side;

    bool operator<(const SideUse& o) const { return key != o.key ? key < o.key : side < o.side; }
};

} // namespace

void TrisBoolOp::loadInParallel_()
{
    const MeshCornerList list = numberVerticesInParallel_();
    registerTrianglesInParallel_(list);
}

TrisBoolOp::MeshCornerList TrisBoolOp::numberVerticesInParallel_()
{
    const std::vector<TopologyTriangle>& fromA = topologyA_->triangles;
    const std::vector<TopologyTriangle>& fromB = topologyB_->triangles;
    const int firstOfB = int(topologyA_->vertices.size());
    const size_t inputCount = fromA.size() + fromB.size();
    auto input = [&](size_t t) -> const TopologyTriangle& {
        return t < fromA.size() ? fromA[t] : fromB[t - fromA.size()];
    };
    // Triangles on fewer than three input corners are skipped before any
    // vertex of theirs is made.
    auto distinct = [&](size_t t) {
        const int* v = input(t).v;
        return v[0] != v[1] && v[1] != v[2] && v[0] != v[2];
    };
    // The big lists below are each written whole on the threads before they
    // are read: left for them to touch.
    MeshCornerList list(inputCount);
    auto corners = TrisBoolOpSteps::gather(inputCount, distinct);
    // The first corner (triangle * 3 + k) that uses each work vertex.
    const size_t workCount = workVertices_.size();
    std::unique_ptr<std::atomic<uint32_t>[]> firstUse(new std::atomic<uint32_t>[workCount]);
    runTogether({corners.count(), chunked(workCount, [&](size_t, size_t begin, size_t end) {
                     for (size_t w = begin; w < end; ++w)
                         firstUse[w].store(unused, std::memory_order_relaxed);
                 })});
    runTogether({corners.put([&](size_t at, size_t t) {
        const bool inA = t < fromA.size();
        for (int k = 0; k < 3; ++k)
            list[at].v[size_t(k)] = input(t).v[k] + (inA ? 0 : firstOfB);
        list[at].mesh = inA ? MeshA : MeshB;
    })});
    list.resize(corners.total());

    // Cleared beside the search for first uses.
    std::vector<int32_t, UntouchedHugePageAllocator<int32_t>> vertexAtCorner(list.size() * 3);
    const auto clearCorners = chunked(vertexAtCorner.size(), [&](size_t, size_t begin, size_t end) {
        std::fill(vertexAtCorner.begin() + long(begin), vertexAtCorner.begin() + long(end), noMark);
    });
    runTogether({clearCorners, chunked(list.size(), [&](size_t, size_t begin, size_t end) {
        for (size_t t = begin; t < end; ++t)
            for (uint32_t k = 0; k < 3; ++k) {
                std::atomic<uint32_t>& first = firstUse[size_t(list[t].v[k])];
                const uint32_t corner = uint32_t(t) * 3 + k;
                uint32_t seen = first.load(std::memory_order_relaxed);
                while (corner < seen && !first.compare_exchange_weak(seen, corner, std::memory_order_relaxed)) {
                }
            }
    })});

    // Work vertices on one grid point become one vertex, numbered by the
    // first use of any of them.
    std::vector<VertexUse, UntouchedHugePageAllocator<VertexUse>> uses(workCount);
    uses.resize(gatherInOrder(
        workCount, [&](size_t w) { return firstUse[w].load(std::memory_order_relaxed) != unused; },
        [&](size_t at, size_t w) {
            const QVector3D& p = workVertices_[w];
            uses[at] = {Vec3i(TrisBoolOpMath::roundToGrid(p.x(), scale), TrisBoolOpMath::roundToGrid(p.y(), scale),
                              TrisBoolOpMath::roundToGrid(p.z(), scale)),
                        firstUse[w].load(std::memory_order_relaxed), int32_t(w)};
        }));
    firstUse.reset();
    // Only the uses of one column need to stand together, in their order.
    ParallelSort::groupByHash(uses, [](const VertexUse& u) { return printerHelper::packIntPairUnsigned(u.p.x, u.p.y); });
    const auto samePlace = [&uses](size_t a, size_t b) { return uses[a].samePlace(uses[b]); };
    ParallelChunks::run(uses.size(), [&](size_t, size_t begin, size_t end) {
        forRunsStartingIn(begin, end, uses.size(), samePlace,
                          [&](size_t head, size_t) { vertexAtCorner[uses[head].firstUse] = 0; });
    });
    auto vertexRanks = TrisBoolOpSteps::markRanks(vertexAtCorner);
    runTogether({vertexRanks.count()});
    runTogether({sizeVertexLists_(vertexRanks.total()), vertexRanks.put(TrisBoolOpSteps::rankInto(vertexAtCorner))});
    ParallelChunks::run(uses.size(), [&](size_t, size_t begin, size_t end) {
        forRunsStartingIn(begin, end, uses.size(), samePlace, [&](size_t head, size_t last) {
            const int32_t vertex = vertexAtCorner[uses[head].firstUse];
            uint8_t mask = 0;
            for (size_t u = head; u < last; ++u) {
                workRounded_[size_t(uses[u].workVertex)] = vertex;
                mask |= uses[u].workVertex < firstOfB ? MeshA : MeshB;
            }
            intVertices_[size_t(vertex)] = uses[head].p;
            vertexMasks_[size_t(vertex)] = mask;
            // Each newly rounded work vertex took the slot over: the last one stays.
            inputWorkVertex_[size_t(vertex)] = uses[last - 1].workVertex;
        });
    });
    releaseStorage(vertexAtCorner);

    // A column's chain runs from its last vertex down, as additions one
    // after the other leave it.
    const auto sameColumn = [&uses](size_t a, size_t b) { return uses[a].sameColumn(uses[b]); };
    std::vector<std::pair<int64_t, int>, UntouchedHugePageAllocator<std::pair<int64_t, int>>> columns(uses.size());
    std::vector<char> columnHead(uses.size(), 0);
    // The corners take their rounded vertices beside the chains.
    const auto roundCorners = chunked(list.size(), [&](size_t, size_t begin, size_t end) {
        for (size_t t = begin; t < end; ++t)
            for (int& v : list[t].v)
                v = workRounded_[size_t(v)];
    });
    runTogether({roundCorners, chunked(uses.size(), [&](size_t, size_t begin, size_t end) {
        std::vector<int32_t> chain;
        forRunsStartingIn(begin, end, uses.size(), sameColumn, [&](size_t head, size_t last) {
            chain.clear();
            for (size_t u = head; u < last; ++u)
                if (u == head || !uses[u].samePlace(uses[u - 1]))
                    chain.push_back(workRounded_[size_t(uses[u].workVertex)]);
            std::sort(chain.begin(), chain.end(), [](int32_t a, int32_t b) { return a > b; });
            for (size_t k = 0; k < chain.size(); ++k)
                nextInColumn_[size_t(chain[k])] = k + 1 < chain.size() ? chain[k + 1] : -1;
            columns[head] = {int64_t(printerHelper::packIntPairUnsigned(uses[head].p.x, uses[head].p.y)), chain.front()};
            columnHead[head] = 1;
        });
    })});
    std::vector<std::pair<int64_t, int>> heads;
    gatherInOrder(
        uses.size(), [&](size_t u) { return columnHead[u] != 0; }, [&heads](size_t n) { heads.resize(n); },
        [&](size_t at, size_t u) { heads[at] = columns[u]; });
    vertexHash_.insertDistinct(heads.size(), [&heads](size_t i) { return heads[i]; });
    return list;
}

TrisBoolOpSteps::Step TrisBoolOp::sizeVertexLists_(size_t vertexCount)
{
    // Each is cleared as it grows, on one thread: side by side they take
    // the time of the largest. The crossings found later are added one by
    // one in order: room kept for them spares copying the lists whole
    // there, and room never used is never touched.
    const size_t room = vertexCount + vertexCount / 4;
    const auto sized = [vertexCount, room](auto& list) {
        list.reserve(room);
        list.resize(vertexCount);
    };
    return {4, [this, sized](size_t list) {
                switch (list) {
                case 0:
                    sized(intVertices_);
                    break;
                case 1:
                    sized(vertexMasks_);
                    break;
                case 2:
                    sized(inputWorkVertex_);
                    break;
                default:
                    sized(nextInColumn_);
                }
            }};
}

void TrisBoolOp::registerTrianglesInParallel_(const MeshCornerList& list)
{
    const size_t count = list.size();
    std::vector<std::array<int64_t, 3>, UntouchedHugePageAllocator<std::array<int64_t, 3>>> normals(count);
    // Lists written at scattered places below, cleared beside the normals.
    std::vector<int32_t, UntouchedHugePageAllocator<int32_t>> earlier(count), edgeAtSide(count * 3);
    const auto clear = [](auto& marks, int32_t value) {
        return chunked(marks.size(), [&marks, value](size_t, size_t begin, size_t end) {
            std::fill(marks.begin() + long(begin), marks.begin() + long(end), value);
        });
    };
    runTogether({clear(earlier, -1), clear(edgeAtSide, noMark), chunked(count, [&](size_t, size_t begin, size_t end) {
                     for (size_t t = begin; t < end; ++t) {
                         const auto& v = list[t].v;
                         TrisBoolOpMath::triangleNormal(intVertices_[size_t(v[0])], intVertices_[size_t(v[1])],
                                                        intVertices_[size_t(v[2])], normals[t].data());
                     }
                 })});
    const auto flat = [&normals](size_t t) { return TrisBoolOpMath::isZero(normals[t].data()); };

    // Sides of triangles with area, by edge and then in registration order.
    // Tens of MB, each item written below: left for the threads to touch.
    std::vector<SideUse, UntouchedHugePageAllocator<SideUse>> sides(count * 3);
    sides.resize(gatherInOrder(
        count * 3, [&](size_t s) { return !flat(s / 3); },
        [&](size_t at, size_t s) {
            const auto& v = list[s / 3].v;
            sides[at] = {printerHelper::edgeKey(v[s % 3], v[(s + 1) % 3]), uint32_t(s)};
        }));
    // An edge key has the lower vertex in its high half.
    ParallelSort::sortByBuckets(sides, intVertices_.size(), [](const SideUse& s) { return size_t(s.key >> 32); });
    const auto sameEdge = [&sides](size_t a, size_t b) { return sides[a].key == sides[b].key; };
    auto oppositeOf = [&list](uint32_t side) { return list[side / 3].v[(side + 2) % 3]; };

    // A triangle on the corners of an earlier one is found on its first side
    // with the same opposite corner as that one, which is the earliest such
    // there. Such a triangle only marks the earlier one shared.
    ParallelChunks::run(sides.size(), [&](size_t, size_t begin, size_t end) {
        std::vector<std::pair<int, uint32_t>> byOpposite;
        forRunsStartingIn(begin, end, sides.size(), sameEdge, [&](size_t head, size_t last) {
            if (last - head <= shortRun) {
                for (size_t s = head + 1; s < last; ++s) {
                    if (sides[s].side % 3 != 0)
                        continue;
                    for (size_t r = head; r < s; ++r)
                        if (oppositeOf(sides[r].side) == oppositeOf(sides[s].side)) {
                            earlier[sides[s].side / 3] = int32_t(sides[r].side / 3);
                            break;
                        }
                }
                return;
            }
            // Many triangles on one edge: grouped by opposite corner instead.
            byOpposite.clear();
            for (size_t s = head; s < last; ++s)
                byOpposite.emplace_back(oppositeOf(sides[s].side), sides[s].side);
            std::sort(byOpposite.begin(), byOpposite.end());
            for (size_t k = 1; k < byOpposite.size(); ++k) {
                size_t first = k;
                while (first > 0 && byOpposite[first - 1].first == byOpposite[k].first)
                    --first;
                if (first < k && byOpposite[k].second % 3 == 0)
                    earlier[byOpposite[k].second / 3] = int32_t(byOpposite[first].second / 3);
            }
        });
    });

    // The earliest side on an edge is never of a repeated triangle, whose
    // earlier twin has that edge too: it makes the edge.
    std::vector<int32_t, UntouchedHugePageAllocator<int32_t>> triangleAt(count);
    runTogether({chunked(sides.size(),
                         [&](size_t, size_t begin, size_t end) {
                             forRunsStartingIn(begin, end, sides.size(), sameEdge,
                                               [&](size_t head, size_t) { edgeAtSide[sides[head].side] = 0; });
                         }),
                 chunked(count, [&](size_t, size_t begin, size_t end) {
                     for (size_t t = begin; t < end; ++t)
                         triangleAt[t] = !flat(t) && earlier[t] < 0 ? 0 : noMark;
                 })});
    auto edgeRanks = TrisBoolOpSteps::markRanks(edgeAtSide);
    auto triangleRanks = TrisBoolOpSteps::markRanks(triangleAt);
    runTogether({edgeRanks.count(), triangleRanks.count()});
    runTogether({edgeRanks.put(TrisBoolOpSteps::rankInto(edgeAtSide)),
                 triangleRanks.put(TrisBoolOpSteps::rankInto(triangleAt))});
    const size_t edgeCount = edgeRanks.total(), triangleCount = triangleRanks.total();

    std::vector<uint32_t, UntouchedHugePageAllocator<uint32_t>> runOfEdge(edgeCount);
    std::vector<uint32_t, UntouchedHugePageAllocator<uint32_t>> listOfTriangle(triangleCount);
    runTogether({chunked(sides.size(),
                         [&](size_t, size_t begin, size_t end) {
                             forRunsStartingIn(begin, end, sides.size(), sameEdge, [&](size_t head, size_t) {
                                 runOfEdge[size_t(edgeAtSide[sides[head].side])] = uint32_t(head);
                             });
                         }),
                 chunked(count, [&](size_t, size_t begin, size_t end) {
                     for (size_t t = begin; t < end; ++t)
                         if (triangleAt[t] != noMark)
                             listOfTriangle[size_t(triangleAt[t])] = uint32_t(t);
                 })});
    releaseStorage(edgeAtSide);
    const auto makeEdge = [&](TrisBoolOpEdge& edge, size_t e) {
        const size_t head = runOfEdge[e];
        const uint32_t first = sides[head].side;
        edge.v0 = list[first / 3].v[first % 3];
        edge.v1 = list[first / 3].v[(first + 1) % 3];
        edge.index = int32_t(e);
        for (size_t s = head; s < sides.size() && sides[s].key == sides[head].key; ++s) {
            const uint32_t t = sides[s].side / 3;
            if (earlier[t] >= 0)
                continue;
            edge.mask |= list[t].mesh;
            edge.triangles.push_back(triangleAt[t]);
            edge.opposite.push_back(oppositeOf(sides[s].side));
        }
    };
    const auto makeTriangle = [&](TrisBoolOpTri& tri, size_t index) {
        const size_t t = listOfTriangle[index];
        std::copy(list[t].v.begin(), list[t].v.end(), tri.v);
        std::copy(normals[t].begin(), normals[t].end(), tri.normal);
        tri.index = int32_t(index);
        tri.mask = list[t].mesh;
        tri.orientation[list[t].mesh - 1] = 1;
    };
    runTogether({edges_.adding(edgeCount, makeEdge), triangles_.adding(triangleCount, makeTriangle)});
    // In registration order: a later twin of the same mesh has the last word.
    for (size_t t = 0; t < count; ++t) {
        if (earlier[t] < 0)
            continue;
        TrisBoolOpTri& shared = *triangles_[size_t(triangleAt[size_t(earlier[t])])];
        shared.mask |= list[t].mesh;
        shared.orientation[list[t].mesh - 1] = TrisBoolOpMath::dotSign(shared.normal, normals[t].data()) >= 0 ? 1 : -1;
    }
    edgeHash_.insertDistinct(edgeCount, [this](size_t e) {
        const TrisBoolOpEdge& edge = *edges_[e];
        return std::make_pair(printerHelper::edgeKey(edge.v0, edge.v1), int(e));
    });
}
