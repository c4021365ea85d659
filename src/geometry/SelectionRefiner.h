#pragma once

#include <QVector3D>

#include <array>
#include <vector>

// Refines the selected triangles of a soup until no edge is longer than a
// bound, by repeated longest-edge bisection at midpoints; each unselected
// triangle across a boundary edge gets the same new points on that edge and
// becomes a fan around its centroid, so the surface keeps no T-junctions.
class SelectionRefiner
{
public:
    using Triangle = std::array<QVector3D, 3>;

    // The bound must be above 0, or the bisection would not end.
    static bool validLength(float length) { return length > 0.0f; }

    // Appends the bisection of (a, b, c) with every squared edge at most
    // boundSquared; each piece keeps the winding.
    static void splitTriangleByEdgeLength(const QVector3D& a, const QVector3D& b, const QVector3D& c,
                                          float boundSquared, std::vector<Triangle>& out);

    // The refined soup: unchanged triangles in their order, then the
    // refined selected ones, then the fans of their neighbours.
    static std::vector<Triangle> refine(const std::vector<Triangle>& triangles, const std::vector<bool>& selected,
                                        float length);

private:
    static void splitEdge_(const QVector3D& p, const QVector3D& q, float boundSquared, std::vector<QVector3D>& out);
};
