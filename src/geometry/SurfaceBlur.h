#pragma once

#include <QVector3D>

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

class ProgressSink;

// Roughens a closed triangle mesh: edges longer than the step are cut into
// equal segments (shared by the two triangles on them, so the mesh stays
// closed), each long triangle is split recursively at the middle point of
// its longest side, and then the vertices are pushed out along their normal
// or in against it, alternating between neighbours.
class SurfaceBlur
{
public:
    using Triangle = std::array<QVector3D, 3>;

    SurfaceBlur(float stepLength, float outwardOffset, float inwardOffset);

    // The step must be above 0, or the refinement would not end.
    static bool validStep(float stepLength) { return stepLength > 0.0f; }

    void run(const std::vector<Triangle>& input, ProgressSink* progress = nullptr);

    // The blurred surface.
    std::vector<Triangle> result;

private:
    struct Side
    {
        const std::vector<int>* points = nullptr; // null: a plain edge a -> b
        int from = 0, to = 0;
        int a = 0, b = 0;
        int start() const { return points ? (*points)[size_t(from)] : a; }
        int end() const { return points ? (*points)[size_t(to)] : b; }
        int span() const { return points ? std::abs(to - from) : 1; }
    };

    int addVertex_(const QVector3D& p);
    void addEdge_(int a, int b);
    void addTriangle_(int a, int b, int c, int origin);
    void subdivide_(int a, int b);
    Side sideOf_(int u, int v) const;
    void split_(const Side sides[3], int origin);
    void displace_();

    float step_, stepSquared_, outward_, inward_;
    std::vector<QVector3D> vertices_;
    std::unordered_map<uint64_t, int> vertexOfBits_;
    std::vector<std::array<int, 3>> triangles_;
    std::vector<int> origin_;
    std::vector<uint8_t> replaced_;
    std::vector<QVector3D> faceNormals_;
    std::vector<uint64_t> edgeKeys_;
    std::unordered_map<uint64_t, int> edgeIndex_;
    std::unordered_map<uint64_t, std::vector<int>> edgePoints_;
};
