// Where the two meshes meet: edge crossings, the split of each crossed edge
// and the outside/inside class of its pieces.
#include "geometry/TrisBoolOp.h"

#include <algorithm>

#include "core/IntPredicates.h"
#include "core/printerHelper.h"
#include "geometry/QuadTreeIntBase.h"
#include "geometry/TrisBoolOpEdge.h"
#include "geometry/TrisBoolOpMath.h"
#include "geometry/TrisBoolOpTri.h"

namespace {

using Point = TrisBoolOpEdgePoint;

// Class of the piece between two split points, by the side signs of its ends
// (+1: the edge leaves the other solid there, -1: it enters it).
uint8_t pieceClass(int before, int after)
{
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

void TrisBoolOp::findIntersections_()
{
    std::vector<QuadTreeIntDataBase*> found;
    int range[4];
    for (size_t i = 0; i < edges_.size(); ++i) {
        TrisBoolOpEdge& s = *edges_[i];
        if (s.mask != MeshA)
            continue;
        edgeXYRange_(s, range);
        edgeTree_->search(range[0], range[1], range[2], range[3]);
        found = edgeTree_->searchResult();
        for (QuadTreeIntDataBase* item : found) {
            auto& j = static_cast<TrisBoolOpEdge&>(*item);
            if (j.mask == MeshB)
                intersectEdgeWithEdge_(s, j);
        }
    }
    for (size_t i = 0; i < edges_.size(); ++i) {
        TrisBoolOpEdge& edge = *edges_[i];
        if (edge.mask != MeshA && edge.mask != MeshB)
            continue;
        const uint8_t other = edge.mask == MeshA ? MeshB : MeshA;
        edgeXYRange_(edge, range);
        triangleTree_->search(range[0], range[1], range[2], range[3]);
        found = triangleTree_->searchResult();
        for (QuadTreeIntDataBase* item : found) {
            auto& tri = static_cast<TrisBoolOpTri&>(*item);
            if (tri.mask == other)
                intersectEdgeWithTriangle_(edge, tri);
        }
    }
}

void TrisBoolOp::intersectEdgeWithEdge_(TrisBoolOpEdge& s, TrisBoolOpEdge& j)
{
    const Vec3i& P = intVertices_[size_t(s.v0)];
    const Vec3i& Q = intVertices_[size_t(s.v1)];
    const Vec3i& R = intVertices_[size_t(j.v0)];
    const Vec3i& O = intVertices_[size_t(j.v1)];
    const Vec3i sEnds[2] = {P, Q};
    const Vec3i jEnds[2] = {R, O};
    if (!TrisBoolOpMath::rangesMeet(sEnds, 2, jEnds, 2))
        return;
    bool handled = false;
    for (int end : {j.v0, j.v1})
        if (end == s.v0 || end == s.v1) {
            addEdgePoint_(s, end, Point::OtherVertex, end);
            addEdgePoint_(j, end, Point::OtherVertex, end);
            handled = true;
        }
    for (int end : {j.v0, j.v1})
        if (printerHelper::pointInsideSegmentInt3(intVertices_[size_t(end)], P, Q, true)) {
            vertexMasks_[size_t(end)] = BothMeshes;
            addEdgePoint_(s, end, Point::OtherVertex, end);
            addEdgePoint_(j, end, Point::OnOtherEdge, s.index);
            handled = true;
        }
    for (int end : {s.v0, s.v1})
        if (printerHelper::pointInsideSegmentInt3(intVertices_[size_t(end)], R, O, true)) {
            vertexMasks_[size_t(end)] = BothMeshes;
            addEdgePoint_(s, end, Point::OnOtherEdge, j.index);
            addEdgePoint_(j, end, Point::OtherVertex, end);
            handled = true;
        }
    Vec3i crossing;
    if (handled || !printerHelper::intersectSegmentsInt3(P, Q, R, O, crossing, true))
        return;
    const int vertex = addVertex_(crossing, BothMeshes);
    addEdgePoint_(s, vertex, Point::OnOtherEdge, j.index);
    addEdgePoint_(j, vertex, Point::OnOtherEdge, s.index);
    edgeCrossings_[printerHelper::edgeKey(s.index, j.index)] = vertex;
}

void TrisBoolOp::intersectEdgeWithTriangle_(TrisBoolOpEdge& edge, TrisBoolOpTri& tri)
{
    const Vec3i& e = intVertices_[size_t(edge.v0)];
    const Vec3i& f = intVertices_[size_t(edge.v1)];
    const Vec3i ends[2] = {e, f};
    Vec3i c[3];
    corners_(tri, c);
    bool handled = false;
    for (int k = 0; k < 3; ++k)
        if (printerHelper::pointOnSegmentInt3(c[k], e, f, true)) {
            vertexMasks_[size_t(tri.v[k])] = BothMeshes;
            addToEdgeTriangleMap_(edge.index, tri.index, tri.v[k]);
            handled = true;
        }
    for (int k = 0; k < 3; ++k) {
        const int side = edgeIndex(tri.v[k], tri.v[(k + 1) % 3]);
        const auto it = edgeCrossings_.find(printerHelper::edgeKey(edge.index, side));
        if (side >= 0 && it != edgeCrossings_.end()) {
            addToEdgeTriangleMap_(edge.index, tri.index, it->second);
            handled = true;
        }
    }
    for (int end : {edge.v0, edge.v1}) {
        const Vec3i& p = intVertices_[size_t(end)];
        if (TrisBoolOpMath::rangesMeet(&p, 1, c, 3) && TrisBoolOpMath::pointInTriangle(p, c, tri.normal)) {
            vertexMasks_[size_t(end)] = BothMeshes;
            addEdgePoint_(edge, end, Point::InOtherTriangle, tri.index);
            addToEdgeTriangleMap_(edge.index, tri.index, end);
            handled = true;
        }
    }
    Vec3i crossing;
    if (handled || !TrisBoolOpMath::rangesMeet(ends, 2, c, 3) ||
        !TrisBoolOpMath::segmentCrossesTriangle(e, f, c, tri.normal, crossing))
        return;
    const int vertex = addVertex_(crossing, BothMeshes);
    addEdgePoint_(edge, vertex, Point::InOtherTriangle, tri.index);
    addToEdgeTriangleMap_(edge.index, tri.index, vertex);
}

void TrisBoolOp::addToEdgeTriangleMap_(int edge, int tri, int vertex)
{
    std::vector<int>& points = edgeTriangleMap_[edgeTriangleKey(edge, tri)];
    if (std::find(points.begin(), points.end(), vertex) == points.end())
        points.push_back(vertex);
}

void TrisBoolOp::splitEdges_()
{
    const size_t count = edges_.size();
    for (size_t i = 0; i < count; ++i) {
        TrisBoolOpEdge& edge = *edges_[i];
        if ((edge.mask == MeshA || edge.mask == MeshB) && !edge.points.empty())
            splitEdge_(edge);
    }
}

void TrisBoolOp::splitEdge_(TrisBoolOpEdge& edge)
{
    const Vec3i d = minus(intVertices_[size_t(edge.v1)], intVertices_[size_t(edge.v0)]);
    auto along = [&d](const Point& p) { return p.dx * d.x + p.dy * d.y + p.dz * d.z; };
    std::stable_sort(edge.points.begin(), edge.points.end(), [&](const Point& a, const Point& b) {
        const int64_t da = along(a), db = along(b);
        return da != db ? da < db : a.squaredLength < b.squaredLength;
    });
    if (edge.points.front().vertex != edge.v0)
        edge.points.insert(edge.points.begin(), makePoint_(edge, edge.v0, Point::EndPoint, -1));
    if (edge.points.back().vertex != edge.v1)
        edge.points.push_back(makePoint_(edge, edge.v1, Point::EndPoint, -1));

    int before = pointSign_(edge, edge.points.front(), d);
    for (size_t k = 1; k < edge.points.size(); ++k) {
        const int after = pointSign_(edge, edge.points[k], d);
        const int a = edge.points[k - 1].vertex, b = edge.points[k].vertex;
        if (a != b)
            addEdge_(a, b, edge.mask, pieceClass(before, after), false);
        before = after;
    }
}

int TrisBoolOp::pointSign_(const TrisBoolOpEdge& edge, const TrisBoolOpEdgePoint& point,
                           const Vec3i& d) const
{
    const uint8_t other = edge.mask == MeshA ? MeshB : MeshA;
    switch (point.type) {
    case Point::OtherVertex:
        if (size_t(point.value) < vertexTriangles_.size())
            return pointSide_(other, vertexTriangles_[size_t(point.value)], d);
        return 0;
    case Point::OnOtherEdge:
        return pointSide_(other, edges_[size_t(point.value)]->triangles, d);
    case Point::InOtherTriangle:
        return TrisBoolOpMath::dotSign(d, triangles_[size_t(point.value)]->normal);
    default:
        return 0;
    }
}

int TrisBoolOp::pointSide_(uint8_t otherMesh, const std::vector<int32_t>& tris, const Vec3i& d) const
{
    bool positive = false, negative = false;
    for (int32_t index : tris) {
        const TrisBoolOpTri& tri = *triangles_[size_t(index)];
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
    return positive && !negative ? 1 : (negative && !positive ? -1 : 0);
}
