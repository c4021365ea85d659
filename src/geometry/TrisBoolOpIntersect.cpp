// Where the two meshes meet: edge crossings, the split of each crossed edge
// and the outside/inside class of its pieces.
#include "geometry/TrisBoolOp.h"

#include <algorithm>

#include "core/IntPredicates.h"
#include "core/printerHelper.h"
#include "geometry/TrisBoolOpSteps.h"
#include "geometry/QuadTreeIntBase.h"
#include "core/ReleaseStorage.h"
#include "geometry/TrisBoolOpEdge.h"
#include "geometry/TrisBoolOpMath.h"
#include "geometry/TrisBoolOpChunkSearch.h"
#include "geometry/TrisBoolOpTri.h"

namespace {

using EdgePoint = TrisBoolOpEdgePoint;

// Class of the piece between two split points, by the side signs of its ends
// (+1: the edge leaves the other solid there, -1: it enters it).
uint8_t pieceClass(int before, int after)
{
    // Rows are the sign at the start, columns the sign at the end. One known sign is enough:
    // entering at the start with nothing known at the end is table[0][1] = 2, inside, and nothing
    // known at the start with entering at the end is table[1][0] = 1, outside. Equal signs
    // contradict each other or say nothing, and give 0.
    static const uint8_t table[3][3] = {{0, 2, 2}, {1, 0, 2}, {1, 1, 0}};
    return table[before + 1][after + 1];
}

uint64_t edgeTriangleKey(int edge, int tri)
{
    return printerHelper::packIntPairUnsigned(edge, tri);
}

Vec3i minus(const Vec3i& a, const Vec3i& b)
{
    return Vec3i(a.x - b.x, a.y - b.y, a.z - b.z);
}

} // namespace

// What one pair of edges or one edge and one triangle have in common, found
// by the threads from the loaded data alone and applied afterwards in the
// order of a sequential search.
struct TrisBoolOp::EdgeEdgeContact
{
    // Indices into edges_: s is the edge the search ran for, from mesh A, and j the edge of mesh B
    // it met.
    int32_t s = -1;
    int32_t j = -1;
    uint8_t sharedEnds = 0; // bit k: end k of j is an end of s
    uint8_t endsOfJOnS = 0; // bit k: end k of j lies inside s
    uint8_t endsOfSOnJ = 0; // bit k: end k of s lies inside j
    bool crosses = false;
    Vec3i crossing;
    Vec3d exact;
};

struct TrisBoolOp::EdgeTriangleContact
{
    int32_t edge = -1;
    int32_t tri = -1;
    uint8_t cornersOnEdge = 0; // bit k: corner k lies on the closed edge
    // Side k runs from corner k to corner (k + 1) % 3; -1 where the edge does not cross that side.
    int32_t sideCrossings[3] = {-1, -1, -1}; // crossing vertex with side k
    uint8_t endsInside = 0;    // bit k: end k of the edge lies inside the triangle
    bool crosses = false;
    Vec3i crossing;
    Vec3d exact;
};

void TrisBoolOp::edgeZRange_(const TrisBoolOpEdge& edge, int32_t& zmin, int32_t& zmax) const
{
    const int32_t a = intVertices_[size_t(edge.v0)].z, b = intVertices_[size_t(edge.v1)].z;
    zmin = std::min(a, b);
    zmax = std::max(a, b);
}

void TrisBoolOp::triangleZRange_(const TrisBoolOpTri& tri, int32_t& zmin, int32_t& zmax) const
{
    const int32_t a = intVertices_[size_t(tri.v[0])].z, b = intVertices_[size_t(tri.v[1])].z,
                  c = intVertices_[size_t(tri.v[2])].z;
    zmin = std::min({a, b, c});
    zmax = std::max({a, b, c});
}

// Every edge and triangle there is now was loaded from the meshes. Edges of
// A are searched for edges of B only, so those are all the edge table holds.
void TrisBoolOp::buildLeafTables_()
{
    TrisBoolOpLeafTable::buildTogether(
        *grid_, *edgeLeaves_, edges_.size(),
        [this](size_t k, TrisBoolOpLeafTable::Entry& entry, int* range) {
            const TrisBoolOpEdge& edge = *edges_[k];
            // The mask must be exactly B, so an edge that both meshes use gets no entry.
            if (edge.mask != MeshB)
                return false;
            entry.index = edge.index;
            entry.mask = edge.mask;
            edgeBounds_(edge, range, entry.zmin, entry.zmax);
            return true;
        },
        *triangleLeaves_, triangles_.size(),
        [this](size_t k, TrisBoolOpLeafTable::Entry& entry, int* range) {
            const TrisBoolOpTri& tri = *triangles_[k];
            entry.index = tri.index;
            entry.mask = tri.mask;
            triangleBounds_(tri, range, entry.zmin, entry.zmax);
            return true;
        });
}

// Runs two searches whose order matters. The edge pairs go first, and applying them fills
// edgeCrossings_, which the edge-triangle probes then read to recognise a crossing on a triangle's
// side. The probes only read the shared data and fill contacts; vertices, masks and split points
// change in the apply functions.
void TrisBoolOp::findIntersections_()
{
    buildLeafTables_();
    const size_t edgeCount = edges_.size();
    TrisBoolOpChunkSearch<EdgeEdgeContact>::run(
        edgeCount, *grid_, *edgeLeaves_,
        [this](size_t i, auto& query) {
            const TrisBoolOpEdge& s = *edges_[i];
            if (s.mask != MeshA)
                return false;
            query.mask = MeshB;
            edgeBounds_(s, query.range, query.zmin, query.zmax);
            return true;
        },
        [this](size_t i, size_t j, std::vector<EdgeEdgeContact>& found) {
            EdgeEdgeContact contact;
            if (probeEdgeWithEdge_(*edges_[i], *edges_[j], contact))
                found.push_back(contact);
        },
        [this](const EdgeEdgeContact& contact) { applyEdgeWithEdge_(contact); },
        [this](const EdgeEdgeContact& contact) {
            prefetchContact_(edges_[size_t(contact.s)], edges_[size_t(contact.j)], contact.crosses, contact.crossing);
        });
    edgeLeaves_->clear();

    TrisBoolOpChunkSearch<EdgeTriangleContact>::run(
        edgeCount, *grid_, *triangleLeaves_,
        [this](size_t i, auto& query) {
            const TrisBoolOpEdge& edge = *edges_[i];
            if (edge.mask != MeshA && edge.mask != MeshB)
                return false;
            // Edges of both meshes are searched here, each against the triangles of the other
            // mesh, as an edge of B can pierce a face of A without any edge of A being near.
            query.mask = edge.mask == MeshA ? MeshB : MeshA;
            edgeBounds_(edge, query.range, query.zmin, query.zmax);
            return true;
        },
        [this](size_t i, size_t tri, std::vector<EdgeTriangleContact>& found) {
            EdgeTriangleContact contact;
            if (probeEdgeWithTriangle_(*edges_[i], *triangles_[tri], contact))
                found.push_back(contact);
        },
        [this](const EdgeTriangleContact& contact) { applyEdgeWithTriangle_(contact); },
        [this](const EdgeTriangleContact& contact) {
            prefetchContact_(edges_[size_t(contact.edge)], triangles_[size_t(contact.tri)], contact.crosses,
                             contact.crossing);
        });
    // Only the edge-triangle search reads the crossings of edge pairs.
    releaseStorage(edgeCrossings_);
}

void TrisBoolOp::edgeBounds_(const TrisBoolOpEdge& edge, int* range, int32_t& zmin, int32_t& zmax) const
{
    edgeXYRange_(edge, range);
    edgeZRange_(edge, zmin, zmax);
}

void TrisBoolOp::triangleBounds_(const TrisBoolOpTri& tri, int* range, int32_t& zmin, int32_t& zmax) const
{
    triangleXYRange_(tri, range);
    triangleZRange_(tri, zmin, zmax);
}

// Sorts a pair into contacts at existing vertices or one true crossing, never both. Returns false
// when the edges have nothing in common, and the caller then drops the contact.
bool TrisBoolOp::probeEdgeWithEdge_(const TrisBoolOpEdge& s, const TrisBoolOpEdge& j,
                                    EdgeEdgeContact& contact) const
{
    const Vec3i& P = intVertices_[size_t(s.v0)];
    const Vec3i& Q = intVertices_[size_t(s.v1)];
    const Vec3i& R = intVertices_[size_t(j.v0)];
    const Vec3i& O = intVertices_[size_t(j.v1)];
    const Vec3i sEnds[2] = {P, Q};
    const Vec3i jEnds[2] = {R, O};
    if (!TrisBoolOpMath::rangesMeet(sEnds, 2, jEnds, 2))
        return false;
    const int jEnd[2] = {j.v0, j.v1};
    for (int k = 0; k < 2; ++k) {
        if (jEnd[k] == s.v0 || jEnd[k] == s.v1)
            contact.sharedEnds |= uint8_t(1 << k);
        if (printerHelper::pointInsideSegmentInt3(jEnds[k], P, Q, true))
            contact.endsOfJOnS |= uint8_t(1 << k);
        if (printerHelper::pointInsideSegmentInt3(sEnds[k], R, O, true))
            contact.endsOfSOnJ |= uint8_t(1 << k);
    }
    // When an end already takes part, the edges meet at a vertex that exists, so no crossing is
    // computed and no second vertex is made beside it.
    const bool handled = contact.sharedEnds || contact.endsOfJOnS || contact.endsOfSOnJ;
    contact.crosses = !handled && printerHelper::intersectSegmentsInt3(P, Q, R, O, contact.crossing, true);
    if (!handled && !contact.crosses)
        return false;
    if (contact.crosses)
        contact.exact = TrisBoolOpMath::crossingOnFirst(P, Q, R, O);
    contact.s = s.index;
    contact.j = j.index;
    return true;
}

void TrisBoolOp::applyEdgeWithEdge_(const EdgeEdgeContact& contact)
{
    TrisBoolOpEdge& s = *edges_[size_t(contact.s)];
    TrisBoolOpEdge& j = *edges_[size_t(contact.j)];
    const int jEnd[2] = {j.v0, j.v1};
    const int sEnd[2] = {s.v0, s.v1};
    for (int k = 0; k < 2; ++k)
        if (contact.sharedEnds & (1 << k)) {
            // A shared end is a corner of both meshes, so each edge takes its sign there from the
            // other mesh's triangles round that vertex.
            addEdgePoint_(s, jEnd[k], EdgePoint::OtherVertex, jEnd[k]);
            addEdgePoint_(j, jEnd[k], EdgePoint::OtherVertex, jEnd[k]);
        }
    for (int k = 0; k < 2; ++k)
        if (contact.endsOfJOnS & (1 << k)) {
            // The end of j now belongs to both meshes. The two edges see it differently: s meets a
            // vertex and is judged by the triangles round it, while j meets the middle of s and is
            // judged by the triangles on s.
            vertexMasks_[size_t(jEnd[k])] = BothMeshes;
            addEdgePoint_(s, jEnd[k], EdgePoint::OtherVertex, jEnd[k]);
            addEdgePoint_(j, jEnd[k], EdgePoint::OnOtherEdge, s.index);
        }
    for (int k = 0; k < 2; ++k)
        if (contact.endsOfSOnJ & (1 << k)) {
            vertexMasks_[size_t(sEnd[k])] = BothMeshes;
            addEdgePoint_(s, sEnd[k], EdgePoint::OnOtherEdge, j.index);
            addEdgePoint_(j, sEnd[k], EdgePoint::OtherVertex, sEnd[k]);
        }
    if (!contact.crosses)
        return;
    // An index equal to the old vertex count means the vertex is new. Otherwise the crossing
    // rounded onto a vertex that was already there, and no exact place is stored for it here.
    const size_t known = intVertices_.size();
    const int vertex = addVertex_(contact.crossing, BothMeshes);
    if (size_t(vertex) == known)
        exactCrossings_.emplace(vertex, contact.exact);
    // Unlike exactCrossings_, this records every crossing, also those that share a vertex, because
    // each may lie in a different triangle.
    crossingPlaces_.addEdgeEdge(vertex, contact.exact, s.index, j.index);
    addEdgePoint_(s, vertex, EdgePoint::OnOtherEdge, j.index);
    addEdgePoint_(j, vertex, EdgePoint::OnOtherEdge, s.index);
    // The edge-triangle probes ask with an edge of A or an edge of B first, so this relies on
    // edgeKey giving the same key for both orders.
    edgeCrossings_[printerHelper::edgeKey(s.index, j.index)] = vertex;
}

bool TrisBoolOp::probeEdgeWithTriangle_(const TrisBoolOpEdge& edge, const TrisBoolOpTri& tri,
                                        EdgeTriangleContact& contact) const
{
    const Vec3i ends[2] = {intVertices_[size_t(edge.v0)], intVertices_[size_t(edge.v1)]};
    Vec3i c[3];
    corners_(tri, c);
    // Every contact below lies in both boxes: pairs apart in z are done.
    if (!TrisBoolOpMath::rangesMeet(ends, 2, c, 3))
        return false;
    bool handled = false;
    for (int k = 0; k < 3; ++k)
        if (printerHelper::pointOnSegmentInt3(c[k], ends[0], ends[1], true)) {
            contact.cornersOnEdge |= uint8_t(1 << k);
            handled = true;
        }
    for (int k = 0; k < 3; ++k) {
        const int side = edgeIndex(tri.v[k], tri.v[(k + 1) % 3]);
        const auto it = edgeCrossings_.find(printerHelper::edgeKey(edge.index, side));
        // A negative side means there is no such edge, and whatever the look-up gave for it is
        // ignored.
        if (side >= 0 && it != edgeCrossings_.end()) {
            contact.sideCrossings[k] = it->second;
            handled = true;
        }
    }
    for (int k = 0; k < 2; ++k)
        if (TrisBoolOpMath::rangesMeet(&ends[k], 1, c, 3) && TrisBoolOpMath::pointInTriangle(ends[k], c, tri.normal)) {
            contact.endsInside |= uint8_t(1 << k);
            handled = true;
        }
    // An edge that is not in the triangle's plane meets it in one point at most, so a contact
    // found above is already that point. Within the plane, the common stretch ends at corners,
    // edge ends or side crossings. Either way a new vertex is needed only when nothing was
    // handled.
    contact.crosses = !handled && TrisBoolOpMath::segmentCrossesTriangle(ends[0], ends[1], c, tri.normal, contact.crossing,
                                                                               contact.exact);
    if (!handled && !contact.crosses)
        return false;
    contact.edge = edge.index;
    contact.tri = tri.index;
    return true;
}

void TrisBoolOp::applyEdgeWithTriangle_(const EdgeTriangleContact& contact)
{
    TrisBoolOpEdge& edge = *edges_[size_t(contact.edge)];
    const TrisBoolOpTri& tri = *triangles_[size_t(contact.tri)];
    for (int k = 0; k < 3; ++k)
        if (contact.cornersOnEdge & (1 << k)) {
            vertexMasks_[size_t(tri.v[k])] = BothMeshes;
            addToEdgeTriangleMap_(edge.index, tri.index, tri.v[k]);
        }
    // These vertices need no split point here: applyEdgeWithEdge_ gave the edge one when it
    // recorded the crossing.
    for (int vertex : contact.sideCrossings)
        if (vertex >= 0)
            addToEdgeTriangleMap_(edge.index, tri.index, vertex);
    const int end[2] = {edge.v0, edge.v1};
    for (int k = 0; k < 2; ++k)
        if (contact.endsInside & (1 << k)) {
            vertexMasks_[size_t(end[k])] = BothMeshes;
            // The end lies in a face of the other mesh, so that one triangle's normal decides the
            // sign of the edge there.
            addEdgePoint_(edge, end[k], EdgePoint::InOtherTriangle, tri.index);
            addToEdgeTriangleMap_(edge.index, tri.index, end[k]);
        }
    if (!contact.crosses)
        return;
    const size_t known = intVertices_.size();
    const int vertex = addVertex_(contact.crossing, BothMeshes);
    if (size_t(vertex) == known)
        exactCrossings_.emplace(vertex, contact.exact);
    crossingPlaces_.addEdgeTriangle(vertex, contact.exact, edge.index, tri.index);
    addEdgePoint_(edge, vertex, EdgePoint::InOtherTriangle, tri.index);
    addToEdgeTriangleMap_(edge.index, tri.index, vertex);
}

void TrisBoolOp::addToEdgeTriangleMap_(int edge, int tri, int vertex)
{
    // Two crossings less than a grid unit apart can round to one vertex, so a vertex is listed
    // only once for each edge and triangle.
    std::vector<int>& points = edgeTriangleMap_[edgeTriangleKey(edge, tri)];
    if (std::find(points.begin(), points.end(), vertex) == points.end())
        points.push_back(vertex);
}

void TrisBoolOp::splitEdges_()
{
    // Only edges of exactly one mesh are split; one that both meshes use stays whole even if it
    // has points.
    const auto toSplit = [this](size_t i) {
        const TrisBoolOpEdge& edge = *edges_[i];
        return (edge.mask == MeshA || edge.mask == MeshB) && !edge.points.empty();
    };
    // Found among all edges on the threads; a split can only add mesh bits
    // to a later one, so each is asked again when its turn comes.
    for (size_t i : TrisBoolOpSteps::itemsInOrder(edges_.size(), toSplit))
        if (toSplit(i))
            splitEdge_(*edges_[i]);
    // The sides of points only: what follows holds these lists' memory.
    releaseStorage(vertexTriangleStart_);
    releaseStorage(vertexTriangleList_);
}

// Orders the points from v0 to v1, makes sure both ends are among them, and adds one classed edge
// between each two neighbours. With a single crossing where the edge enters the other solid, the
// signs are 0, -1, 0: the first piece gets pieceClass(0, -1) = 1, outside, and the second
// pieceClass(-1, 0) = 2, inside.
void TrisBoolOp::splitEdge_(TrisBoolOpEdge& edge)
{
    const Vec3i d = minus(intVertices_[size_t(edge.v1)], intVertices_[size_t(edge.v0)]);
    auto along = [&d](const EdgePoint& p) { return p.dx * d.x + p.dy * d.y + p.dz * d.z; };
    std::stable_sort(edge.points.begin(), edge.points.end(), [&](const EdgePoint& a, const EdgePoint& b) {
        const int64_t da = along(a), db = along(b);
        // Rounded points may lie slightly off the edge, so two of them can project to the same
        // place; the squared length then decides, and after that the order in which they were
        // added.
        return da != db ? da < db : a.squaredLength < b.squaredLength;
    });
    // An end that touched the other mesh is already in the list with its own type. Only a missing
    // end is added, as a plain end point whose sign is 0.
    if (edge.points.front().vertex != edge.v0)
        edge.points.push_front(makePoint_(edge, edge.v0, EdgePoint::EndPoint, -1));
    if (edge.points.back().vertex != edge.v1)
        edge.points.push_back(makePoint_(edge, edge.v1, EdgePoint::EndPoint, -1));

    int before = pointSign_(edge, edge.points.front(), d);
    for (size_t k = 1; k < edge.points.size(); ++k) {
        const int after = pointSign_(edge, edge.points[k], d);
        const int a = edge.points[k - 1].vertex, b = edge.points[k].vertex;
        // Neighbouring points with the same vertex would give a piece without length, so none is
        // added. The sign still moves on, and the next piece starts with that of the later point.
        if (a != b)
            addEdge_(a, b, edge.mask, pieceClass(before, after));
        before = after;
    }
}

int TrisBoolOp::pointSign_(const TrisBoolOpEdge& edge, const TrisBoolOpEdgePoint& point,
                           const Vec3i& d) const
{
    const uint8_t other = edge.mask == MeshA ? MeshB : MeshA;
    switch (point.type) {
    case EdgePoint::OtherVertex:
        // The triangles of vertex v are the list entries from start[v] up to, but not including,
        // start[v + 1]. With starts 0, 3, 5, vertex 1 has entries 3 and 4, and vertex 2 is past
        // the table. Such a vertex gets no sign.
        if (size_t(point.value) + 1 < vertexTriangleStart_.size()) {
            const int32_t* list = vertexTriangleList_.data();
            return pointSide_(other, list + vertexTriangleStart_[size_t(point.value)],
                              list + vertexTriangleStart_[size_t(point.value) + 1], d);
        }
        return 0;
    case EdgePoint::OnOtherEdge: {
        const SmallIntList& tris = edges_[size_t(point.value)]->triangles;
        return pointSide_(other, tris.begin(), tris.end(), d);
    }
    case EdgePoint::InOtherTriangle:
        // A direction along the normal leaves the solid and gives +1, one against it enters and
        // gives -1, and one parallel to the face gives 0.
        return TrisBoolOpMath::dotSign(d, triangles_[size_t(point.value)]->normal);
    default:
        return 0;
    }
}

// Lets the other mesh's triangles round a vertex or edge vote on whether direction d leaves or
// enters that mesh. Triangles that belong only to the edge's own mesh are passed over.
int TrisBoolOp::pointSide_(uint8_t otherMesh, const int32_t* firstTri, const int32_t* lastTri,
                           const Vec3i& d) const
{
    bool positive = false, negative = false;
    for (const int32_t* index = firstTri; index != lastTri; ++index) {
        const TrisBoolOpTri& tri = *triangles_[size_t(*index)];
        int s;
        if (tri.mask == otherMesh)
            s = TrisBoolOpMath::dotSign(d, tri.normal);
        else if (tri.mask == BothMeshes)
            s = TrisBoolOpMath::dotSign(d, tri.normal) * (tri.orientation[otherMesh - 1] == 1 ? 1 : -1);
        else
            continue;
        positive |= s > 0;
        negative |= s < 0;
    }
    // Votes of 0 do not count, so +1, 0, +1 gives 1. Votes of both signs, or none, give 0, which
    // leaves the class of a piece to the sign at its other end.
    return positive && !negative ? 1 : (negative && !positive ? -1 : 0);
}
