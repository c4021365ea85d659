#pragma once

#include <QVector2D>

#include <cstdint>
#include <vector>

#include "core/Vec2i.h"
#include "geometry/DelaunayTriangulateTri.h"
#include "geometry/PointKeyTable.h"

// Delaunay triangulation of integer points by incremental insertion: every
// triangle whose circumcircle holds the new point is removed and the hole is
// refilled by a fan from it. The four corners of an enclosing square are
// always part of the result and are the last four points after triangulate.
// Triangles keep the order they were made in: new ones go to the end, and a
// removed one leaves a gap until the list is packed.
class DelaunayTriangulate
{
public:
    explicit DelaunayTriangulate(float scale = 200.0f);
    ~DelaunayTriangulate();

    DelaunayTriangulate(const DelaunayTriangulate&) = delete;
    DelaunayTriangulate& operator=(const DelaunayTriangulate&) = delete;

    // Points are unique by exact coordinates: a repeated point returns the
    // index it already has.
    int addPnt(const Vec2i& p);
    void addEdgePnts(const Vec2i& p1, const Vec2i& p2, int& index1, int& index2);
    void addPathPnts(const std::vector<Vec2i>& path, std::vector<int>& indices);
    void addPathsPnts(const std::vector<std::vector<Vec2i>>& paths,
                      std::vector<std::vector<int>>& indices);
    void clear();

    // Scales float points to the grid (single-precision product, truncated)
    // and triangulates them; indices get one entry per input point, -1 for a
    // point that is not finite or far out of range.
    void triangulatePnts(const std::vector<QVector2D>& input, std::vector<int>& indices);
    void triangulate();

    // Three indices per triangle, in list order, corner triangles included.
    void getTriangles(std::vector<int>& indices) const;
    // Edge keys of the enclosing square's sides; valid right after triangulate.
    void getBoundSquareEdges(std::vector<int64_t>& keys) const;

    // Valid after triangulate.
    const std::vector<DelaunayTriangulateTri>& triangles() const { return triangles_; }
    int pointIndexOf(const Vec2i& p) const;

    float scale;
    std::vector<Vec2i> points;
    // Point key -> index in points.
    PointKeyTable<int> pointMap;
    int32_t squareXmin = 0;
    int32_t squareXmax = 0;
    int32_t squareYmin = 0;
    int32_t squareYmax = 0;

private:
    // A triangle's circle box as the circle test rejects by it; a removed
    // triangle's box holds no point, one without a circle every point.
    struct CircleBox
    {
        double xMin, xMax, yMin, yMax;
    };

    void addBoundSquare_();
    void insertPnts_();
    bool insertPnt_(int g);
    void addTriangle_(int a, int b, int c);
    void removeTriangle_(size_t slot);
    void pack_();
    void collectHoleBorder_(double px, double py, std::vector<std::pair<int, int>>& border);
    void fillHole_(int g, const std::vector<std::pair<int, int>>& border);
    int nextOnBorder_(int last, int start, int previous, size_t loopSize, bool& closed) const;

    std::vector<DelaunayTriangulateTri> triangles_;
    // One per triangle, side by side so that the search for the circles
    // holding a point reads one small array.
    std::vector<CircleBox> boxes_;
    size_t removed_ = 0;
    // Scratch of one insertion, kept to spare allocations.
    std::vector<size_t> holeSlots_;
    std::vector<int64_t> holeEdges_;
    std::vector<std::pair<int, int>> holeBorder_;
    std::vector<std::pair<int, int>> borderLinks_;
    std::vector<int> borderLoop_;
    std::vector<int> visitedMark_;
    int visitStamp_ = 0;
};
