/*
 * Sorts out how one triangle meets a horizontal plane. classify() resets and fills the public
 * state that split() and the segment queries then read, so it must run first for each triangle.
 */
#include "geometry/TriangleCutClassifier.h"

#include <algorithm>

void TriangleCutClassifier::classify(const QVector3D corners[3], float height)
{
    onPlaneCount = 0;
    newPointCount = 0;
    for (int i = 0; i < 3; ++i) {
        onCut[i] = -1;
        edgeCut[i] = -1;
        points[i] = corners[i];
    }
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3;
        const bool iLower = corners[i].z() <= corners[j].z();
        const int lo = iLower ? i : j;
        const int hi = iLower ? j : i;
        const float lower = corners[lo].z();
        const float upper = corners[hi].z();
        // Corners are tested only through edges that reach the height: at height 1, a triangle
        // topping out at 0.9995 gets no corner marked.
        if (!(lower <= height && height <= upper))
            continue;
        const bool loOn = height - lower <= onPlaneTol;
        const bool hiOn = upper - height <= onPlaneTol;
        if (loOn)
            onCut[lo] = lo;
        if (hiOn)
            onCut[hi] = hi;
        if (loOn || hiOn)
            continue;
        // Past the tolerance tests the ends differ in z, so the division is defined. From 2 to 6
        // at height 3, t is 0.25.
        const float t = (height - lower) / (upper - lower);
        const int n = 3 + newPointCount++;
        points[n] = corners[lo] + (corners[hi] - corners[lo]) * t;
        edgeCut[i] = n;
    }
    // Counted afterwards, since each corner is visited through two edges.
    for (int i = 0; i < 3; ++i)
        onPlaneCount += onCut[i] >= 0 ? 1 : 0;
}

void TriangleCutClassifier::split(std::vector<std::array<QVector3D, 3>>& pieces) const
{
    const int32_t v[3] = {0, 1, 2};
    std::vector<printerHelper::IndexTriple> triples;
    printerHelper::splitTriangleByCut(v, onCut, edgeCut, triples);
    for (const auto& t : triples)
        pieces.push_back({points[t[0]], points[t[1]], points[t[2]]});
}

// The pair wraps around: with edges 0 and 2 cut, a comes from edge 2 and b from edge 0.
bool TriangleCutClassifier::consecutiveEdgePoints(QVector3D& a, QVector3D& b) const
{
    for (int j = 0; j < 3; ++j) {
        const int p = edgeCut[j];
        const int q = edgeCut[(j + 1) % 3];
        if (p >= 0 && q >= 0) {
            a = points[p];
            b = points[q];
            return true;
        }
    }
    return false;
}

int TriangleCutClassifier::onPlaneCorner() const
{
    for (int i = 0; i < 3; ++i) {
        if (onCut[i] >= 0)
            return i;
    }
    return -1;
}

int TriangleCutClassifier::onPlaneEdge() const
{
    for (int i = 0; i < 3; ++i) {
        if (onCut[i] >= 0 && onCut[(i + 1) % 3] >= 0)
            return i;
    }
    return -1;
}
