#pragma once

#include "core/TriangleRef.h"
#include "core/VertexKey.h"

#include <QMutex>
#include <QVector>
#include <QVector3D>
#include <cfloat>
#include <optional>
#include <vector>

class ProgressSink;
struct SliceTri;
class MeshElement;
class QMatrix4x4;
class QOpenGLBuffer;
class QQuaternion;
struct SimpleVertexBackup;

// The triangle store of a model, a support part or a tool: an ordered list
// of MeshElement blocks. New triangles go into the current element until it
// holds elementIndexLimit index words, which keeps every array, table and GPU
// buffer of a block bounded whatever the size of the model.
//
// A triangle is addressed by TriangleRef or by its global index (its slot in
// the concatenation of all elements' slots). Removed triangles keep their
// slots until their element is finalized.
//
// Nothing here locks: the owner serialises building, editing and copying.
// `mutex` belongs to the spatial queries of MeshIterator.
class ElementMesh
{
public:
    static constexpr int elementIndexLimit = 8333333;

    ElementMesh();
    ~ElementMesh();
    ElementMesh(const ElementMesh&) = delete;
    ElementMesh& operator=(const ElementMesh&) = delete;

    // --- ownership ----------------------------------------------------------
    void clear();
    void copyFrom(const ElementMesh& other);
    void appendElementsFrom(const ElementMesh& other);
    void appendElement(MeshElement* element);

    // --- building -----------------------------------------------------------
    MeshElement* currentElement();
    void addTriangle(const QVector3D& a, const QVector3D& b, const QVector3D& c);
    void addTriangleArray(const QVector3D* v);
    // addTriangleArray for each of `count` corner triples in turn.
    void addTriangles(const QVector3D* corners, qint64 count);
    bool findWeldCell(int* elementIndex, MeshElement** element, int* vertexIndex,
                      const VertexKey& key) const;
    void finishBuilding();
    void finalizeVertices();
    void removeEmptyTailElements();

    // --- counts and addressing (summed over the elements on every call) ----
    qint64 triangleCount() const;
    qint64 indexCount() const;
    qint64 vertexCount() const;
    int globalTriangleIndex(const TriangleRef& ref) const;
    bool triangleRefOf(int index, TriangleRef* out) const;
    void triangleAt(int index, QVector3D* v, QVector3D* normal, int* flags) const;
    void triangleByRef(const TriangleRef& ref, QVector3D* v, QVector3D* normal, int* flags) const;
    bool triangleVertices(qint64 index, QVector3D* out) const;
    const QVector3D* vertexAtIndexPosition(qint64 position) const;
    QVector3D vertexOf(int element, int vertex) const;
    std::optional<QVector3D> faceNormalAt(qint64 position) const;

    // --- per-element flags --------------------------------------------------
    void setElementsDirty(bool dirty);
    void setHighlightFrom(int firstElement, const QVector3D& colour);

    // --- slicing pre-processing (one kind of table at a time) -------------
    void preProcessSlicer(int axis, double step);
    // Appends corners and normal of every triangle meeting the height, as the
    // iterator's plane query gives them but without the mesh's lock: workers
    // cutting one binned mesh at other heights read it side by side.
    void appendTrianglesOnPlane(double height, std::vector<QVector3D>& out) const;
    void preProcessSliceXY(double cellSize, ProgressSink* job, int fromPercent, int toPercent);
    bool hasXYPreprocess() const;
    void clearAxisTables();
    void clearXYGrid();

    // --- GPU buffers ----------------------------------------------------------
    // Rendering thread only, with the GL context current.
    // Uploads the elements marked for upload that have no buffers yet (all
    // marked ones when force is set, after releasing the queued buffers of
    // deleted elements); clears force.
    void updateGLBuffers(bool& force);
    void releaseGLBuffers();

    // --- edits, undo and initial numbering ---------------------------------
    void switchToNewElement();
    void removeTriangle(const TriangleRef& ref);
    // removeTriangle for each of `refs` in turn, the same records left.
    void removeTriangles(const std::vector<TriangleRef>& refs);
    // Pushes the undo record of the edit since switchToNewElement and settles
    // the mesh (finalizeVertices): the removed triangles leave it.
    void backupToSimpleVertex(QVector<SimpleVertexBackup*>* stack);
    bool restoreFromSimpleVertex(QVector<SimpleVertexBackup*>* stack);
    void startTriangleNumbering();
    void clearTriangleNumbering();
    int triangleNumber(int element, int triangle) const;
    void buildNumberIndex(std::vector<std::vector<int>*>* out) const;

    // --- geometry of all vertices ------------------------------------------
    void transform(const QMatrix4x4& m, ElementMesh* target);
    void rotate(const QQuaternion& q);
    void rotateZ(double angle);
    void translate(const QVector3D& d);
    void translateZ(float dz);
    void mirror(int axis);
    void reverseNormals();
    QVector3D boundingBox(QVector3D* min, QVector3D* max) const;
    QVector3D boundingBoxTransformed(const QMatrix4x4& m, QVector3D* min, QVector3D* max) const;
    float minZTransformed(const QMatrix4x4& m) const;
    void collectLowestVertices(QVector<QVector3D>* out) const;
    // Appends a copy (corners and face normal, the mesh's own coordinates)
    // of every live triangle whose extent on the axis (0 z, 1 x, 2 y) reaches
    // the height within 0.0002. The caller owns the copies.
    void getTrisAtHeight(float height, int axis, std::vector<SliceTri*>& out);

    // Exactly FLT_MIN switches welding off: vertices merge by their 12 bytes.
    float weldTolerance = FLT_MIN;
    // Keep the merge tables of closed elements (needed to weld across them).
    bool keepVertexHash = false;
    QMutex mutex;
    bool numbering = false;
    // Reserve the exact merge table of each new element ahead, sized from
    // expectedTriangles (nothing is reserved while that is unknown).
    bool reserveDedupHash = true;
    int editFirstElement = -1;
    QVector<QOpenGLBuffer*> pendingGLBuffers;
    QVector<MeshElement*> elements;
    MeshElement* current = nullptr;
    // Triangles a loader expects to add in all; 0 when unknown.
    qint64 expectedTriangles = 0;

private:
    void deleteElement_(MeshElement* element);
    void copyElementsFrom_(const ElementMesh& other);
    int dedupReserveSize_() const;
    void restoreElement_(int element, const SimpleVertexBackup& record);
    void deleteAddedElements_(const SimpleVertexBackup& record);
    // The fold of every used vertex of every element, joined in element
    // order (see UsedVertexFold).
    template <typename State, typename Visit, typename Join>
    State foldUsedVertices_(const State& start, Visit visit, Join join) const;
};
