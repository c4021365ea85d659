#pragma once

#include <QVector3D>

#include <array>
#include <cstdint>
#include <vector>

#include "core/TriangleStrips.h"

// How a triangle meets a horizontal cut plane: which corners lie on it
// (within 0.001) and where the other crossed edges get a new point. Points
// are numbered 0..2 for the corners and 3, 4 for new points in edge order,
// the numbering printerHelper::splitTriangleByCut works with.
class TriangleCutClassifier
{
public:
    static constexpr float onPlaneTol = 0.001f;

    void classify(const QVector3D corners[3], float height);

    // Pieces of the split as corner lists; only when the cut splits it
    // (no corner and two new points, or one corner and one new point).
    void split(std::vector<std::array<QVector3D, 3>>& pieces) const;
    // Segment ends of the cut, for the cases that have one.
    bool consecutiveEdgePoints(QVector3D& a, QVector3D& b) const;
    int onPlaneCorner() const;
    int onPlaneEdge() const; // start corner of the edge whose ends lie on the plane

    int onPlaneCount = 0;  // k
    int newPointCount = 0; // e
    int32_t onCut[3] = {-1, -1, -1};
    int32_t edgeCut[3] = {-1, -1, -1};
    QVector3D points[5];
};
