/*
 * Builds an indexed triangle list from a mesh walk, then derives edge records and face normals
 * from it in separate passes. The build methods reset everything, read corners through
 * MeshIterator and pass them to addVertex, which uses the key table to turn equal positions into
 * one index. Triangles, edge records and normals refer to each other by index, so vertices and
 * triangles are only appended until the next reset. buildEdgeMap and computeFaceNormals work on
 * the triangles present when they are called, so they belong after a build.
 */
#include "core/MeshTopology.h"

#include "core/Box3f.h"
#include "core/ElementMesh.h"
#include "core/MeshIterator.h"
#include "core/printerHelper.h"
#include "core/ProgressSink.h"

MeshTopology::MeshTopology() = default;

MeshTopology::~MeshTopology()
{
    reset();
}

void MeshTopology::reset()
{
    vertices.clear();
    vertexIndex.clear();
    triangles.clear();
    faceNormals.clear();
    // The map holds plain pointers owned by this object; clearing it alone would free the entries
    // but not the records.
    for (auto& entry : edges)
        delete entry.second;
    edges.clear();
}

// Merging reaches only as far as the key table. Once a build has dropped it, a position equal to
// vertex 3 of 8 gets the new index 8, and later calls with that position return 8.
int MeshTopology::addVertex(const QVector3D& p)
{
    const VertexKey key = VertexKey::ofPosition(p);
    auto found = vertexIndex.constFind(key);
    // An entry of -1 counts as absent, and the insert below then replaces it.
    if (found != vertexIndex.constEnd() && found.value() != -1)
        return found.value();
    const int index = int(vertices.size());
    vertices.push_back(p);
    vertexIndex.insert(key, index);
    return index;
}

// Unlike addTriangle, this keeps a triangle whose corners merge into equal indices, so after
// build() the triangles match the walked slots one for one.
void MeshTopology::addWalkedTriangle_(const QVector3D* corners, const TriangleRef& source)
{
    TopologyTriangle t;
    for (int k = 0; k < 3; ++k)
        t.v[k] = addVertex(corners[k]);
    t.source = source;
    triangles.push_back(t);
}

void MeshTopology::dropVertexIndex_()
{
    // The key table only serves the build: give its memory back at once.
    vertexIndex = QHash<VertexKey, int>();
}

void MeshTopology::build(ElementMesh* mesh, ProgressSink* job, int fromPercent, int toPercent)
{
    reset();
    if (job)
        job->setProgress((fromPercent + 2) / 100.0f);
    const qint64 total = mesh->triangleCount();
    MeshIterator walk(mesh);
    QVector3D corners[3];
    qint64 k = 0;
    int lastReported = fromPercent + 2;
    while (walk.nextTriangle(corners)) {
        if (job) {
            ++k;
            // The first two percent are reported before the walk. With a range of 10 to 60, half
            // the triangles give 0.5 * 48 + 12 = 36, sent as 0.36. Only a change of whole percent
            // reaches the sink.
            const int f = int(float(k) / float(total) * float(toPercent - fromPercent - 2)
                              + float(fromPercent + 2));
            if (f != lastReported) {
                lastReported = f;
                job->setProgress(f / 100.0f);
            }
        }
        addWalkedTriangle_(corners, walk.currentTriangleRef());
    }
    dropVertexIndex_();
}

// The predicate sees the triangle's bounding box, not its exact shape, so a slanted triangle can
// be taken although only its box meets the area. Removed slots are tested like the others.
template <typename Accept>
void MeshTopology::buildAccepted_(ElementMesh* mesh, Accept accept)
{
    reset();
    MeshIterator walk(mesh);
    QVector3D corners[3];
    while (walk.nextTriangle(corners)) {
        Box3f bounds;
        bounds.setFromTwoPnts(corners[0], corners[1], false);
        bounds.extend(corners[2]);
        if (accept(bounds))
            addWalkedTriangle_(corners, walk.currentTriangleRef());
    }
    dropVertexIndex_();
}

void MeshTopology::buildLive(ElementMesh* mesh)
{
    reset();
    MeshIterator walk(mesh);
    QVector3D corners[3];
    // Triangle numbers and slots drift apart here: if slot 1 is removed, triangle 1 comes from
    // slot 2. The stored source still names the true slot.
    while (walk.nextLiveTriangle(corners))
        addWalkedTriangle_(corners, walk.currentTriangleRef());
}

void MeshTopology::buildFromBox(ElementMesh* mesh, const Box3f* box)
{
    buildAccepted_(mesh, [box](const Box3f& bounds) { return bounds.intersects(*box); });
}

void MeshTopology::buildFromBoxes(ElementMesh* mesh, const std::vector<Box3f>* boxes)
{
    // The first box that matches ends the test, so a triangle lying in several boxes is added
    // once. An empty list of boxes accepts nothing.
    buildAccepted_(mesh, [boxes](const Box3f& bounds) {
        for (const Box3f& box : *boxes)
            if (bounds.intersects(box))
                return true;
        return false;
    });
}

int MeshTopology::addTriangle(const int* v, bool withEdges)
{
    if (v[0] == v[1] || v[1] == v[2] || v[0] == v[2])
        return -1;
    // The index is taken before the append, so the edge records already carry the number the
    // triangle is about to get.
    const int t = int(triangles.size());
    if (withEdges)
        addTriangleEdges(v, t);
    TopologyTriangle added;
    added.v[0] = v[0];
    added.v[1] = v[1];
    added.v[2] = v[2];
    triangles.push_back(added);
    return t;
}

// For corners 4, 7, 9 the edge 4-7 records opposite vertex 9, 7-9 records 4, and 9-4 records 7.
// Both lists of a record grow together, so entry n of each describes the same triangle.
void MeshTopology::addTriangleEdges(const int* v, int triangle)
{
    for (int i = 0; i < 3; ++i) {
        const int a = v[i];
        const int b = v[printerHelper::nextCyclicIndex(i, 3)];
        const int c = v[printerHelper::prevCyclicIndex(i, 3)];
        // Looking up a new key creates a null entry; holding it by reference lets the new record
        // be stored without a second lookup.
        EdgeRecord*& record = edges[quint64(printerHelper::edgeKey(a, b))];
        if (!record)
            record = new EdgeRecord;
        record->opposite.push_back(c);
        record->triangles.push_back(triangle);
    }
}

// Adds to whatever the map already holds, so run it once after a build and before adding triangles
// with their edges; otherwise those triangles are recorded twice.
void MeshTopology::buildEdgeMap(ProgressSink* job, int fromPercent, int toPercent)
{
    const int count = int(triangles.size());
    int lastReported = fromPercent;
    for (int i = 0; i < count; ++i) {
        if (job) {
            const int e = int(float(i) / float(count) * float(toPercent - fromPercent) + float(fromPercent));
            if (e != lastReported) {
                lastReported = e;
                job->setProgress(e / 100.0f);
            }
        }
        addTriangleEdges(triangles[size_t(i)].v, i);
    }
}

// Normals share the index of their triangle. Triangles added later have none until this runs
// again, and a triangle without area gets the zero vector.
void MeshTopology::computeFaceNormals()
{
    faceNormals.resize(triangles.size());
    for (size_t t = 0; t < triangles.size(); ++t) {
        const int* v = triangles[t].v;
        faceNormals[t] = QVector3D::normal(vertices[size_t(v[0])], vertices[size_t(v[1])],
                                           vertices[size_t(v[2])]);
    }
}

void MeshTopology::clearEdgeMarks()
{
    for (auto& entry : edges)
        entry.second->mark = false;
}
