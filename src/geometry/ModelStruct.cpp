/*
 * Turns a triangle soup into shared vertices, edges and connected components. build() copies the
 * live triangles under the lock, then sends each corner through addVertex(), which asks the
 * quadtree for an earlier vertex close enough, and passes the three indices to addTriangle(),
 * which fills the edge map. labelComponents() comes after that and spreads labels across those
 * edges.
 */
#include "geometry/ModelStruct.h"

#include <algorithm>

#include <QMutexLocker>

#include "core/Box2f.h"
#include "core/MeshIterator.h"
#include "core/Model.h"
#include "core/printerHelper.h"
#include "core/ReleaseStorage.h"

namespace {

// The lookup box is always this wide, whatever the tolerance.
constexpr double searchMargin = 0.002;

} // namespace

void ModelStructPntQuadTree::itemTest(QuadTreeDataBase* item)
{
    const int32_t i = static_cast<ModelStructPnt*>(item)->index;
    // The tree sorts by x and y only; this test also compares z, so corners above one another stay
    // apart.
    if (printerHelper::nearlyEqual3f((*vertexList)[size_t(i)], query, double(tolerance))) {
        found = i;
        stop = true;
    }
}

ModelStruct::ModelStruct(float tolerance) : weldTolerance(tolerance) {}

ModelStruct::~ModelStruct()
{
    clear();
}

uint64_t ModelStruct::edgeKey(int32_t i, int32_t j)
{
    // The smaller index goes into the high half, so both directions of an edge share one key: (7,
    // 3) and (3, 7) both give 3 << 32 | 7.
    return (uint64_t(uint32_t(std::min(i, j))) << 32) | uint32_t(std::max(i, j));
}

void ModelStruct::clear()
{
    vertices.clear();
    // The tree was handed raw pointers to vertexItems, so it goes before them.
    if (vertexTree)
        vertexTree->clear();
    vertexTree.reset();
    vertexItems.clear();
    edges.clear();
    triangles.clear();
    triangleIndices.clear();
    componentLabels.clear();
    componentCount = 0;
}

void ModelStruct::release()
{
    clear();
    releaseStorage(vertices);
    releaseStorage(vertexItems);
    releaseStorage(edges);
    releaseStorage(triangles);
    releaseStorage(triangleIndices);
    releaseStorage(componentLabels);
}

void ModelStruct::build()
{
    clear();
    if (!model)
        return;
    struct Triangle
    {
        QVector3D corners[3];
        QVector3D normal;
        int flags = 0;
    };
    // Copied under the model's lock, which the GUI thread holds while it
    // rewrites the mesh; the indexing runs on the copy.
    std::vector<Triangle> soup;
    Box2f rect;
    {
        QMutexLocker lock(&model->_m_mutex);
        rect.extend(model->_m_boxMax.x(), model->_m_boxMax.y());
        rect.extend(model->_m_boxMin.x(), model->_m_boxMin.y());
        soup.reserve(size_t(model->_m_mesh.triangleCount()));
        MeshIterator it(&model->_m_mesh);
        Triangle t;
        while (it.nextLiveTriangle(t.corners, &t.normal, &t.flags))
            soup.push_back(t);
    }
    // The tree keeps a pointer to vertices, not a copy, so it sees each vertex that addVertex()
    // appends.
    vertexTree = std::make_unique<ModelStructPntQuadTree>(rect, &vertices, weldTolerance);
    for (const Triangle& t : soup) {
        const int32_t idx[3] = {addVertex(t.corners[0]), addVertex(t.corners[1]), addVertex(t.corners[2])};
        addTriangle(t.corners, t.normal, idx, t.flags);
    }
}

int32_t ModelStruct::addVertex(const QVector3D& p)
{
    vertexTree->query = p;
    vertexTree->found = -1;
    vertexTree->search(Box2f::fromPoint(p.toVector2D()).expanded(searchMargin));
    if (vertexTree->found != -1)
        return vertexTree->found;
    // The first corner to arrive fixes the vertex position; later ones take its index without
    // moving it, so the result depends on triangle order.
    const int32_t index = int32_t(vertices.size());
    vertices.push_back(p);
    vertexItems.push_back(std::make_unique<ModelStructPnt>(index));
    vertexTree->insert(vertexItems.back().get(), Box2f::fromPoint(p.toVector2D()));
    return index;
}

void ModelStruct::addTriangle(const QVector3D corners[3], const QVector3D& normal,
                              const int32_t idx[3], int32_t flags)
{
    // Nothing of a collapsed triangle is recorded, but vertices its corners added stay in the
    // list.
    if (idx[0] == idx[1] || idx[1] == idx[2] || idx[0] == idx[2])
        return;
    // The index this triangle gets once pushed below. triangles and triangleIndices must grow
    // together: the corners of triangle t are at 3t to 3t + 2.
    const int32_t t = int32_t(triangles.size());
    for (int k = 0; k < 3; ++k) {
        auto& edge = edges[edgeKey(idx[k], idx[(k + 1) % 3])];
        if (!edge)
            edge = std::make_unique<ModelStructEdge>();
        // For k = 0 the edge is idx[0]-idx[1] and the opposite vertex idx[2]. Both lists are
        // pushed together to keep their entries paired.
        edge->opposite.push_back(idx[(k + 2) % 3]);
        edge->tris.push_back(t);
    }
    ModelStructTri tri;
    for (int k = 0; k < 3; ++k)
        tri.corners[k] = corners[k];
    tri.normal = normal;
    tri.flags = flags;
    triangles.push_back(tri);
    triangleIndices.insert(triangleIndices.end(), idx, idx + 3);
}

void ModelStruct::labelComponents()
{
    componentLabels.assign(triangles.size(), 0);
    // Marks left by an earlier walk would stop this one at its first edges.
    for (auto& e : edges)
        e.second->state = 0;
    std::vector<int32_t> work;
    for (size_t i = 0; i < triangles.size(); ++i) {
        // Label 0 means not reached yet, so real labels start at 1.
        if (componentLabels[i] != 0)
            continue;
        ++componentCount;
        componentLabels[i] = componentCount;
        work.assign(1, int32_t(i));
        // work grows inside the loop, so it is read by position; iterators could be invalidated by
        // push_back.
        for (size_t w = 0; w < work.size(); ++w) {
            const int32_t* idx = &triangleIndices[3 * size_t(work[w])];
            for (int k = 0; k < 3; ++k) {
                ModelStructEdge& e = *edges[edgeKey(idx[k], idx[(k + 1) % 3])];
                // Each edge passes its label on once, which keeps the walk linear even where many
                // triangles share an edge.
                if (e.state == 3)
                    continue;
                e.state = 3;
                for (int32_t t : e.tris) {
                    if (componentLabels[size_t(t)] == 0) {
                        // Labelled when queued, not when visited, so no triangle enters the queue
                        // twice.
                        componentLabels[size_t(t)] = componentCount;
                        work.push_back(t);
                    }
                }
            }
        }
    }
}
