#pragma once

#include <QVector3D>

#include <cstdint>
#include <map>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

// The new point a plane cut puts on each mesh edge it crosses, in model
// coordinates, the same for both triangles of the edge. Two edges from one
// vertex whose triangles do not meet (two sheets of the surface touching
// along them) can be crossed at points a float cannot tell apart at the
// model's size; their pieces would then share the edge from that vertex to
// the point, an edge of four faces. Such a point is moved a little along its
// own edge, away from the other. Points of edges that share a triangle stay
// as they are: the cut merges those on purpose.
class PlaneCutModelEdgePoints
{
public:
    // The edge from a to b of the numbered triangle is crossed at point.
    void note(const QVector3D& a, const QVector3D& b, const QVector3D& point, int triangle);
    // Decides each edge's point; tolerance is the distance below which two
    // coordinates count as one at the model's size.
    void settle(float tolerance);
    // The settled point of the edge from a to b (either way round); fallback
    // for an edge never noted.
    QVector3D pointOn(const QVector3D& a, const QVector3D& b, const QVector3D& fallback) const;

private:
    using Corner = std::tuple<float, float, float>;
    using EdgeKey = std::pair<Corner, Corner>;
    using Cell = std::tuple<int64_t, int64_t, int64_t>;
    struct CellHash
    {
        size_t operator()(const Cell& c) const;
    };
    struct Edge
    {
        Corner from, to;
        QVector3D point;
        std::vector<int> triangles;
    };

    static EdgeKey keyOf_(const QVector3D& a, const QVector3D& b);
    static bool shareCorner_(const Edge& a, const Edge& b);
    static bool shareTriangle_(const Edge& a, const Edge& b);
    Cell cellOf_(const QVector3D& p) const;
    int conflictWith_(size_t edge, const QVector3D& point) const;
    bool movedAway_(const Edge& edge, const QVector3D& other, QVector3D& point) const;

    std::vector<Edge> edges_;
    std::map<EdgeKey, size_t> byKey_;
    // Settled points by their cell of the tolerance's size.
    std::unordered_map<Cell, std::vector<size_t>, CellHash> byCell_;
    float tolerance_ = 0.0f;
};
