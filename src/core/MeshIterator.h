#pragma once

#include "core/TriangleRef.h"

#include <QVector>
#include <QVector2D>
#include <QVector3D>

class ElementMesh;
class MeshElement;

// Walks an ElementMesh: plain walks over every triangle slot, index word or
// element (no lock), and the spatial queries over a column, a box or a plane
// (through the elements' pre-process tables). A query holds the mesh's mutex
// from its first step until it is exhausted or the iterator is destroyed, so
// a caller that stops early must drop the iterator promptly.
//
// The element list is copied when the iterator is built: elements added
// later are not visited, and elements must not be deleted meanwhile.
class MeshIterator
{
public:
    explicit MeshIterator(ElementMesh* mesh);
    ~MeshIterator();
    MeshIterator(const MeshIterator& other) = default;
    // Copies every member, the lock flag included: assign only from an
    // iterator that holds no lock.
    MeshIterator& operator=(const MeshIterator& other) = default;

    // Skips elements start .. start + count - 1 in every kind of walk. A
    // range that is empty or not within the elements is refused (false) and
    // changes nothing.
    bool setElementInvalid(int start, int count);

    // Every slot, removed triangles included (flag 1): removed triangles keep
    // their slots until the mesh is finalized.
    bool nextTriangle(QVector3D* v, QVector3D* normal = nullptr, int* flags = nullptr);
    // The same walk passing over removed triangles.
    bool nextLiveTriangle(QVector3D* v, QVector3D* normal = nullptr, int* flags = nullptr);
    bool nextVertex(QVector3D* v);
    bool nextTriangle2D(QVector2D* v);
    bool nextElement(MeshElement** element);
    TriangleRef currentTriangleRef() const;

    bool nextTriangleInColumn(const QVector2D* box, QVector3D* v, QVector3D* normal = nullptr,
                              QVector<QVector3D>* collect = nullptr);
    bool nextTriangleInBox(const QVector3D* box, QVector3D* v, QVector3D* normal = nullptr,
                           QVector<QVector3D>* collect = nullptr);
    bool nextTriangleOnPlane(double height, QVector3D* v, QVector3D* normal = nullptr,
                             QVector<QVector3D>* collect = nullptr);

    QVector<MeshElement*> elements;
    int elementIndex = 0;
    int position = 0;
    int lastPosition = 0;
    MeshElement* current = nullptr;
    ElementMesh* mesh;
    bool locked = false;
    QVector<int> valid;

private:
    enum class Query { column, box, plane };
    struct QueryArea
    {
        Query kind;
        QVector3D min, max;
        double height;
    };

    bool advance_(bool query);
    bool skipped_(int index) const;
    void enterElement_(int index);
    bool spatialQuery_(const QueryArea& area, QVector3D* v, QVector3D* normal,
                       QVector<QVector3D>* collect);
    bool elementMayHold_(const QueryArea& area) const;
    void startElementQuery_(const QueryArea& area);
};
