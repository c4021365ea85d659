#pragma once

#include "core/EdgeRecord.h"
#include "core/TopologyTriangle.h"
#include "core/VertexKey.h"

#include <QHash>
#include <QVector3D>
#include <unordered_map>
#include <vector>

class ElementMesh;
class ProgressSink;
struct Box3f;

// Indexed working copy of a mesh or of the part of it near some boxes: one
// vertex list (exact bit-equal positions merged), triangles as index triples
// with their source address, the edge map and face normals. A tool builds
// one, adds its own vertices and triangles, walks it and discards it.
class MeshTopology
{
public:
    MeshTopology();
    ~MeshTopology();
    MeshTopology(const MeshTopology&) = delete;
    MeshTopology& operator=(const MeshTopology&) = delete;

    void reset();
    int addVertex(const QVector3D& p);
    // -1, adding nothing, when two indices are equal.
    int addTriangle(const int* v, bool withEdges);
    void build(ElementMesh* mesh, ProgressSink* job, int fromPercent, int toPercent);
    void buildFromBox(ElementMesh* mesh, const Box3f* box);
    void buildFromBoxes(ElementMesh* mesh, const std::vector<Box3f>* boxes);
    // Live triangles only (build keeps removed slots). The key table stays,
    // for tools that add vertices of their own afterwards.
    void buildLive(ElementMesh* mesh);
    void buildEdgeMap(ProgressSink* job, int fromPercent, int toPercent);
    void addTriangleEdges(const int* v, int triangle);
    void computeFaceNormals();
    void clearEdgeMarks();

    std::vector<QVector3D> vertices;
    QHash<VertexKey, int> vertexIndex;
    std::vector<TopologyTriangle> triangles;
    std::unordered_map<quint64, EdgeRecord*> edges;
    std::vector<QVector3D> faceNormals;

private:
    template <typename Accept>
    void buildAccepted_(ElementMesh* mesh, Accept accept);
    void addWalkedTriangle_(const QVector3D* corners, const TriangleRef& source);
    void dropVertexIndex_();
};
