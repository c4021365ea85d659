#pragma once

#include <QVector3D>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "geometry/QuadTreeBase.h"
#include "geometry/QuadTreeDataBase.h"

class Model;

struct ModelStructTri
{
    QVector3D corners[3]; // as read from the mesh, not welded
    QVector3D normal;
    int32_t flags = 0;
};

// Triangles on one unordered vertex pair; entry k of opposite is the vertex
// of triangle tris[k] that is not on the edge.
struct ModelStructEdge
{
    std::vector<int32_t> opposite;
    std::vector<int32_t> tris;
    uint8_t state = 0; // 3: already crossed by a walk
};

class ModelStructPnt : public QuadTreeDataBase
{
public:
    explicit ModelStructPnt(int32_t i) : index(i) {}
    int32_t index;
};

// Stops at the first stored vertex within tolerance of query on every axis.
class ModelStructPntQuadTree : public QuadTreeBase
{
public:
    ModelStructPntQuadTree(const Box2f& bounds, const std::vector<QVector3D>* list, float tol)
        : QuadTreeBase(bounds, 9), vertexList(list), tolerance(tol)
    {
    }
    QVector3D query;
    int32_t found = -1;
    const std::vector<QVector3D>* vertexList;
    float tolerance;

protected:
    void itemTest(QuadTreeDataBase* item) override;
};

// The triangle soup of a model's main mesh as an indexed structure: corners
// within the weld tolerance become one vertex, collapsed triangles are
// dropped, every edge knows its triangles, and triangles can be labelled by
// edge-connected component. Building reads the mesh as it stands: the caller
// bakes a pending transform first, on the thread the model belongs to.
class ModelStruct
{
public:
    explicit ModelStruct(float weldTolerance);
    ~ModelStruct();
    ModelStruct(const ModelStruct&) = delete;
    ModelStruct& operator=(const ModelStruct&) = delete;

    void clear();
    // As clear, and gives the lists' memory back.
    void release();
    void build();
    int32_t addVertex(const QVector3D& p);
    void addTriangle(const QVector3D corners[3], const QVector3D& normal, const int32_t idx[3],
                     int32_t flags);
    void labelComponents();

    static uint64_t edgeKey(int32_t i, int32_t j);

    Model* model = nullptr;
    std::unique_ptr<ModelStructPntQuadTree> vertexTree;
    std::vector<QVector3D> vertices;
    std::vector<std::unique_ptr<ModelStructPnt>> vertexItems;
    std::vector<ModelStructTri> triangles;
    std::vector<int32_t> triangleIndices;
    std::unordered_map<uint64_t, std::unique_ptr<ModelStructEdge>> edges;
    std::vector<int32_t> componentLabels;
    int32_t componentCount = 0;
    float weldTolerance;
};
