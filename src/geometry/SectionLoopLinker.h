#pragma once

#include <QVector2D>

#include <vector>

#include "geometry/SliceLayerEdge.h"

// Walks a section graph (distinct points with their joint lists) into closed
// contours and open paths, and joins open paths greedily by end distance.
// Shared by the layer slicer and the outline builder of the plane cuts.
class SectionLoopLinker
{
public:
    using Path = std::vector<QVector2D>;

    // Joins a and b unless already joined; a joint keeps the normal of the
    // steepest face (smallest |z|) producing it.
    static void addJoint(std::vector<std::vector<SliceLayerEdge>>& edges, int a, int b,
                         const QVector3D& normal);
    // Appends closed contours (first point repeated) and open paths.
    static void linkContours(const std::vector<QVector2D>& points,
                             const std::vector<std::vector<SliceLayerEdge>>& edges,
                             std::vector<Path>& contours, std::vector<Path>& openPaths);
    // Joins until no open path is left; a path closed onto itself goes to
    // contours with its first point repeated, unless it has just two points.
    static void joinGreedy(std::vector<Path>& openPaths, std::vector<Path>& contours,
                           float startDistance);

private:
    struct Walk;
    static void walk_(Walk& w, int start, bool backward);
    static int chooseNext_(const Walk& w, int current, int previous, QVector2D previousDir,
                           bool firstStep, bool orientation, bool backward);
    static void storePieces_(const std::vector<QVector2D>& points, const std::vector<int>& path,
                             const std::vector<QVector3D>& normals, std::vector<Path>& contours,
                             std::vector<Path>& openPaths);
};
