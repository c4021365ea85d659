#pragma once

#include <QVector3D>

#include <array>
#include <map>
#include <unordered_map>
#include <vector>

class CollapseSurface;
class ProgressSink;

// Lowers a triangle soup's face count by vertex clustering: corners within
// the weld distance become one vertex (the first of them); then every
// vertex, in order of first appearance, takes over the later vertices within
// the cluster distance on every axis (they collapse onto it, not onto a
// mean); collapsed triangles are dropped. A vertex is taken over, by the
// weld as by the clustering, only where the surface stays whole: a blind
// merge of two vertices of a thin part, or of a neighbour's neighbour,
// leaves edges of three or four faces and corners where two fans meet,
// which no printer's slicer can read as a solid.
class VertexClusterReducer
{
public:
    using Triangle = std::array<QVector3D, 3>;

    static constexpr float weldDistance = 0.002f;
    static constexpr float clusterDistance = 0.1f;

    // Progress from 0 to 0.99 goes to the sink when one is given.
    void run(const std::vector<Triangle>& input, ProgressSink* progress = nullptr);

    std::vector<QVector3D> vertices;
    std::vector<std::array<int, 3>> faces;
    int oldCount = 0;

private:
    int vertexOf_(const QVector3D& p);
    std::vector<int> near_(const QVector3D& p, float distance) const;
    void mergePass_(CollapseSurface& surface, std::vector<char>& merged, float distance, ProgressSink* progress) const;
    void keepUsedVertices_(std::vector<std::array<int, 3>> kept);

    // Vertex indices by cell of twice the cluster distance, and by
    // coordinates.
    std::unordered_map<long long, std::vector<int>> grid_;
    std::map<std::array<float, 3>, int> indexOf_;
};
