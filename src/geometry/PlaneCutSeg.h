#pragma once

#include <QVector2D>
#include <QVector3D>

#include <vector>

// One segment of a plane section in the cut's 2D frame, with the unit
// normal of the triangle that produced it.
struct PlaneCutSeg
{
    QVector2D start;
    QVector2D end;
    int startIdx = -1;
    int endIdx = -1;
    QVector3D normal;
};

// Turns the segments of a section into closed outlines (first point
// repeated). Ends within 0.002 on both axes merge into one point; the merged
// point indices are written back into the segments.
void cutSegsToPaths(std::vector<PlaneCutSeg>& segs, std::vector<std::vector<QVector2D>>& outlines);
