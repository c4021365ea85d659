/*
 * Collects the triangles whose bounds meet the box, then merges corners at equal positions into
 * shared vertices. Chunks gather triangles into lists of their own, and running totals over those
 * lists give each triangle its final number. The corners are grouped by position, the first corner
 * of each group is marked, and ranking the marks in corner order yields the vertex numbers. Only
 * then are vertices and triangle corners filled in, since both need those numbers.
 */
#include "geometry/ParallelMeshTopology.h"

#include <QVector3D>

#include <algorithm>
#include <array>
#include <cstring>
#include <future>

#include "core/Box3f.h"
#include "core/MeshElement.h"
#include "core/MeshIterator.h"
#include "core/MeshTopology.h"
#include "geometry/CornerUse.h"
#include "geometry/ParallelChunks.h"
#include "geometry/ParallelFirstUse.h"
#include "geometry/ParallelSort.h"
#include "geometry/ParallelTasks.h"
#include "geometry/UntouchedHugePageAllocator.h"

namespace {

// A triangle that passed the box test, with its corners copied so that later passes need not read
// the mesh again.
struct AcceptedTriangle
{
    QVector3D corners[3];
    TriangleRef source;
};

} // namespace

void ParallelMeshTopology::buildFromBox(MeshTopology& topology, ElementMesh* mesh, const Box3f& box)
{
    const MeshIterator walk(mesh);
    // The walk reads whole triangles only: anything else is left to it.
    std::vector<size_t> firstOfElement{0};
    for (MeshElement* element : walk.elements) {
        // The limit keeps three corner numbers per triangle within int32_t, which holds the marks
        // and vertex numbers. This check runs before the topology is reset.
        if (element->indexCount() % 3 != 0 || firstOfElement.back() + size_t(element->triangleSlots()) >= INT32_MAX / 3) {
            topology.buildFromBox(mesh, &box);
            return;
        }
        firstOfElement.push_back(firstOfElement.back() + size_t(element->triangleSlots()));
    }
    topology.reset();
    const size_t slotCount = firstOfElement.back();
    std::vector<std::vector<AcceptedTriangle>> accepted(ParallelChunks::chunkCount(slotCount));
    ParallelChunks::run(slotCount, [&](size_t chunk, size_t begin, size_t end) {
        // Finds the last element starting at or before the chunk's first slot, which passes over
        // empty elements: with starts 0, 10, 10, 25, slot 10 belongs to element 2, not to the
        // empty element 1.
        size_t e = size_t(std::upper_bound(firstOfElement.begin(), firstOfElement.end(), begin) - firstOfElement.begin()) - 1;
        for (size_t slot = begin; slot < end; ++slot) {
            while (slot >= firstOfElement[e + 1])
                ++e;
            AcceptedTriangle t;
            t.source = TriangleRef(int32_t(e), int32_t(slot - firstOfElement[e]));
            walk.elements[int(e)]->triangle(t.source.triangle, t.corners, nullptr, nullptr);
            Box3f bounds;
            bounds.setFromTwoPnts(t.corners[0], t.corners[1], false);
            bounds.extend(t.corners[2]);
            // The test compares bounding boxes, so a slanted triangle can be accepted without
            // touching the box itself.
            if (bounds.intersects(box))
                accepted[chunk].push_back(t);
        }
    });
    std::vector<size_t> firstOfChunk{0};
    for (const auto& list : accepted)
        firstOfChunk.push_back(firstOfChunk.back() + list.size());
    const size_t count = firstOfChunk.back();
    auto acceptedAt = [&](size_t t) -> const AcceptedTriangle& {
        // The same search over the lists: with sizes 3, 0 and 2 the starts are 0, 3, 3, 5, and
        // triangle 3 is the first of list 2.
        const size_t chunk = size_t(std::upper_bound(firstOfChunk.begin(), firstOfChunk.end(), t) - firstOfChunk.begin()) - 1;
        return accepted[chunk][t - firstOfChunk[chunk]];
    };

    // The triangle list is cleared as it grows, on one thread: beside the
    // grouping of the corners, which does not read it.
    std::future<void> sized = std::async(std::launch::async, [&topology, count] { topology.triangles.resize(count); });
    // Tens of MB, each item written below: left for the threads to touch.
    std::vector<CornerUse, UntouchedHugePageAllocator<CornerUse>> uses(count * 3);
    // One task per list: the few dozen lists are fewer than a chunk of
    // ParallelChunks, which would have read them all on one thread.
    ParallelTasks::run(accepted.size(), [&](size_t chunk) {
        for (size_t i = 0; i < accepted[chunk].size(); ++i)
            for (uint32_t k = 0; k < 3; ++k) {
                // Encodes triangle and corner in one number, undone below by / 3 and % 3: corner 2
                // of triangle 5 is 17.
                const uint32_t corner = uint32_t(firstOfChunk[chunk] + i) * 3 + k;
                const QVector3D& p = accepted[chunk][i].corners[k];
                const float xyz[3] = {p.x(), p.y(), p.z()};
                std::memcpy(uses[corner].bits.data(), xyz, sizeof xyz);
                uses[corner].corner = corner;
            }
    });
    // Only the corners at one position need to stand together, the first
    // of them first.
    ParallelSort::groupByHash(uses, [](const CornerUse& u) { return u.positionHash(); });
    const auto samePosition = [&uses](size_t a, size_t b) { return uses[a].samePosition(uses[b]); };
    auto vertexAtCorner = ParallelChunks::filled(count * 3, ParallelFirstUse::noMark);
    ParallelChunks::run(uses.size(), [&](size_t, size_t begin, size_t end) {
        ParallelFirstUse::forRunsStartingIn(begin, end, uses.size(), samePosition,
                                            [&](size_t head, size_t) { vertexAtCorner[uses[head].corner] = 0; });
    });
    // For corners at positions A B C, C B D the marks stand at corners 0, 1, 2 and 5 and become
    // vertices 0, 1, 2 and 3, so the second triangle gets 2, 1, 3.
    topology.vertices.resize(ParallelFirstUse::rankMarks(vertexAtCorner));
    // The triangles must have their full size before the pass below writes into them; this also
    // passes on an exception from the resize.
    sized.get();
    ParallelChunks::run(uses.size(), [&](size_t, size_t begin, size_t end) {
        // A run is handled whole by the chunk holding its head, even past that chunk's end, so no
        // vertex or triangle corner is written by two threads.
        ParallelFirstUse::forRunsStartingIn(begin, end, uses.size(), samePosition, [&](size_t head, size_t last) {
            const int32_t vertex = vertexAtCorner[uses[head].corner];
            const uint32_t first = uses[head].corner;
            topology.vertices[size_t(vertex)] = acceptedAt(first / 3).corners[first % 3];
            for (size_t u = head; u < last; ++u)
                topology.triangles[uses[u].corner / 3].v[uses[u].corner % 3] = vertex;
        });
    });
    // Sources are set per triangle here, as the pass above visits the corners of one triangle in
    // separate runs.
    ParallelChunks::run(count, [&](size_t, size_t begin, size_t end) {
        for (size_t t = begin; t < end; ++t)
            topology.triangles[t].source = acceptedAt(t).source;
    });
}
