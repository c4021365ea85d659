#pragma once

#include <QVector3D>

#include <cstdint>
#include <vector>

// Cuts one simple 3D polygon, lying roughly in a plane, into triangles by
// repeatedly clipping a convex corner whose triangle holds no other corner.
// A tournament tree over the corners picks the next ear, so each cut costs a
// logarithmic update. Each caller owns its instance; the work arrays are
// kept between calls until releaseMemory.
class EarClipTriangulator
{
public:
    // polygon may repeat its first point at the end; it is left in the
    // orientation used (reversed when it ran against normal). Outputs get
    // three entries per triangle: (previous, ear, next) and the unit normal.
    void triangulate(std::vector<QVector3D>& polygon, const QVector3D& normal,
                     std::vector<QVector3D>& positions, std::vector<QVector3D>& normals);
    void releaseMemory();

private:
    struct Vertex
    {
        int32_t index;
        int32_t prev;
        int32_t next;
        float angle;
        float distPrev; // squared
        float distNext; // squared
        int32_t leaf;
    };
    struct Node
    {
        bool available;
        int32_t index;
        int32_t winner;
    };

    void reserve_(int n);
    int buildNodes_(int node, int lo, int hi);
    void build_(int node);
    void update_(int leaf);
    void refresh_(int v);
    bool isEar_(int v) const;
    bool contains_(int v, const QVector3D& x) const;
    void setAvailable_(int v, bool available);
    int fallbackEar_() const;
    float cornerAngle_(int v) const;
    float longer_(int v) const;
    float shorter_(int v) const;

    std::vector<Vertex> vertices_;
    std::vector<Node> nodes_;
    int vertexCount_ = 0;
    int nodeCount_ = 0;
    const QVector3D* points_ = nullptr;
    QVector3D normal_;
    std::vector<bool> removed_;
    std::vector<int> blocked_; // convex corners whose triangle held another corner
};
