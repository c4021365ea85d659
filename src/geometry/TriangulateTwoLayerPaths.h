#pragma once

#include <QVector2D>
#include <QVector3D>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/Vec2i.h"

class PolygonOffsetter;
class Triangulate;

// One result triangle; the normal follows the stored corner order.
struct WallTri
{
    QVector3D a;
    QVector3D b;
    QVector3D c;
    QVector3D normal;

    void flip()
    {
        std::swap(a, c);
        normal = -normal;
    }
};

// Builds the surface between the closed contours of two parallel layers:
// the region covered by exactly one layer is triangulated in the plane and
// every vertex lifted to the height of the layer it lies on, giving sloped
// walls and caps; vertical strips close the places where the contours touch
// or coincide. Normals point outward by the reference directions.
class TriangulateTwoLayerPaths
{
public:
    using Path = std::vector<QVector2D>;

    TriangulateTwoLayerPaths();
    ~TriangulateTwoLayerPaths();

    TriangulateTwoLayerPaths(const TriangulateTwoLayerPaths&) = delete;
    TriangulateTwoLayerPaths& operator=(const TriangulateTwoLayerPaths&) = delete;

    // Outer contours counter-clockwise, holes clockwise; the result is in
    // triangles until the next call.
    void triangulate(const std::vector<Path>& paths0, float z0, const std::vector<Path>& paths1, float z1,
                     bool layer0Below, const QVector3D& refDir);

    static constexpr double gridScale = 200.0;

    std::vector<WallTri> triangles;

private:
    enum LayerFlag : uint8_t { OnLayer0 = 1, OnLayer1 = 2 };

    struct PatchEdge
    {
        std::vector<int> tris;
        bool visited = false;
    };

    using BorderGraph = std::map<int, std::set<int>>;

    void reset_();
    void collectSegs_();
    void traceXorLoops_();
    void triangulateLoops_();
    void liftTriangles_();
    void liftTriangle_(int pass, int a, int b, int c, std::unordered_set<int64_t>& flatEdges);
    QVector3D wallReference_(const int idx[3], const int layer[3], const QVector3D& pa, const QVector3D& pb,
                             const QVector3D& pc) const;
    void closePinches_();
    void closePinchEdge_(int i, int j);
    void closePatches_();
    void emitPatch_(int a, BorderGraph& graph);
    bool fansFrom_(const std::vector<int>& loop, int apex) const;
    bool fanLoop_(const std::vector<int>& loop, int apex);
    void removeEdges_(const std::vector<int>& chain, bool closed, BorderGraph& graph) const;

    bool layerFlags_(int index, uint8_t& flags) const;
    Vec2i pointAt_(int index) const;
    int vertexOf_(int index, int layer);
    QVector3D lifted_(int index, int layer) const;
    QVector3D flatReference_(int layer) const;
    QVector3D defaultReference_() const;
    void invariantFailed_(int line, const char* function) const;

    std::vector<Path> paths_[2];
    bool layer0Below_ = true;
    QVector3D refDir_;
    float layerZ_[2] = {0.0f, 0.0f};
    std::unique_ptr<PolygonOffsetter> offsetter_;
    std::unique_ptr<Triangulate> triangulator_;
    std::unordered_map<uint64_t, uint8_t> pointLayers_;
    std::vector<Vec2i> allSegPnts_;
    std::vector<Vec2i> sharedSegPnts_;
    std::unordered_set<uint64_t> dirEdges_;
    std::unordered_set<int64_t> layerEdges_[2];
    std::vector<int> triIdx_;
    std::vector<uint64_t> pntKeys_;
    std::vector<QVector3D> verts_;
    std::unordered_map<uint64_t, int> vertIndex_;
    std::vector<WallTri> patchTris_;
    std::vector<int> patchTriVerts_;
    std::unordered_map<int64_t, int> patchEdgeCount_;
    std::unordered_map<int64_t, PatchEdge> patchEdgeTris_;
    std::vector<bool> patchDone_;
};
