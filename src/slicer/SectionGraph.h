#pragma once

#include "geometry/PointKeyTable.h"

#include <QVector2D>
#include <QVector3D>

#include <utility>
#include <vector>

// Points of one object's section, merged on a 1/300 mm grid, with the face
// normal of every edge. A job keeps one graph for all its layers: clear()
// keeps the memory of the point and edge lists for the next section.
class SectionGraph
{
public:
    using Edge = std::pair<int, QVector3D>;

    // z of the cross product of an edge direction and a face normal: which
    // side of the edge the face's outside lies on.
    static float crossZ(const QVector2D& d, const QVector3D& n);

    void clear();
    int add(const QVector2D& p);
    void addEdge(int a, int b, const QVector3D& normal);
    // Indices of the triangle's cut points, each index kept at its last occurrence.
    void addTriangle(const QVector2D* cut, int count, const QVector3D& normal);

    std::vector<QVector2D> points;
    // One list per point; entries past points.size() are spare.
    std::vector<std::vector<Edge>> adjacency;

private:
    static Edge* find_(std::vector<Edge>& list, int n);
    static void remove_(std::vector<Edge>& list, int n);

    PointKeyTable<int> index_;
};
