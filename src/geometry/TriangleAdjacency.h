#pragma once

#include <QVector3D>

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

// Triangles joined across shared edges (corners equal to the last bit).
// Repeated triangles (same corners, same winding) are marked and left out,
// and edges with more than two remaining triangles are not crossed, so a
// walk stays on one sheet of the surface.
class TriangleAdjacency
{
public:
    using Triangle = std::array<QVector3D, 3>;
    enum Mark : uint8_t { Free = 0, Reached = 1, Duplicate = 2 };

    void build(const std::vector<Triangle>& triangles);

    // Triangles reachable from start without crossing a blocked edge, in
    // order of reaching; empty when start is out of range or a duplicate.
    std::vector<int> connectedFrom(int start) const;

    int liveCount() const;
    const std::vector<uint8_t>& marks() const { return marks_; }

private:
    struct Edge
    {
        std::vector<int> tris;
        std::vector<int> opposite;
        bool blocked = false;
    };
    static uint64_t key_(int a, int b);
    int vertex_(const QVector3D& p);

    std::vector<QVector3D> vertices_;
    std::unordered_map<uint64_t, std::vector<int>> vertexBuckets_;
    std::vector<std::array<int, 3>> triangles_;
    std::vector<uint8_t> marks_;
    std::unordered_map<uint64_t, Edge> edges_;
};
