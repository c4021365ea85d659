/*
 * Steps through a copied list of mesh elements by index word, triangle or whole element, and runs
 * column, box and plane queries over the same list. Both kinds of walk go through advance_, which
 * stays in the current element while position is short of its index count and otherwise enters the
 * next one. Leaving an element early therefore means setting position to its index count, as is
 * done for skipped, rejected and used-up elements. lastPosition keeps the word last handed out,
 * from which currentTriangleRef forms the address. No method rewinds, so an iterator serves one
 * walk.
 */
#include "core/MeshIterator.h"

#include "core/Box2f.h"
#include "core/Box3f.h"
#include "core/CoreLog.h"
#include "core/ElementMesh.h"
#include "core/MeshElement.h"

#include <QtGlobal>
#include <cfloat>

// A copy of its own, not a shared one: while the mesh's list is shared, any
// non-const access to it on another thread (the renderer's buffer upload, an
// edit) would reallocate it under this walk.
MeshIterator::MeshIterator(ElementMesh* m)
    : elements(m->elements.constBegin(), m->elements.constEnd()), mesh(m)
{
}

MeshIterator::~MeshIterator()
{
    if (locked)
        mesh->mutex.unlock();
}

// With 5 elements, start 3 and count 2 reach exactly 5 and are accepted, while count 3 gives 6 and
// is refused. The sum is formed in 64 bits because two large ints could overflow and slip past the
// test.
bool MeshIterator::setElementInvalid(int start, int count)
{
    // A range beyond the walk's elements is a caller's mistake; the walk
    // stays as it was rather than ending the program with the user's work.
    if (start < 0 || count <= 0 || qint64(start) + qint64(count) > qint64(elements.size())) {
        qCWarning(coreLog, "MeshIterator::setElementInvalid: %d elements from %d of %d refused", count, start,
                           int(elements.size()));
        return false;
    }
    // An empty list means nothing is skipped, so the flags are created on first use. They are read
    // when an element is entered, so marking the one being walked does not cut it short.
    if (valid.isEmpty())
        valid = QVector<int>(elements.size(), 1);
    for (int i = start; i < start + count; ++i)
        valid[i] = 0;
    return true;
}

bool MeshIterator::skipped_(int index) const
{
    return !valid.isEmpty() && valid[index] == 0;
}

// A skipped element is entered with its position already at the end, so the loop in advance_
// passes over it exactly as it passes over an element without indices.
void MeshIterator::enterElement_(int index)
{
    elementIndex = index;
    current = elements[index];
    position = skipped_(index) ? current->indexCount() : 0;
}

// Moves to the next readable index word. Plain walks never lock; queries
// lock on their first step and unlock once the walk is exhausted.
bool MeshIterator::advance_(bool query)
{
    if (!current) {
        if (elementIndex >= elements.size())
            return false;
        if (query && !locked) {
            mesh->mutex.lock();
            locked = true;
        }
        enterElement_(elementIndex);
    }
    for (;;) {
        if (position < current->indexCount())
            return true;
        // The index stays on the last element and position stays at its end, so further calls keep
        // returning false. The flag is cleared with the unlock so that the destructor does not
        // unlock a second time.
        if (elementIndex >= elements.size() - 1) {
            if (locked) {
                locked = false;
                mesh->mutex.unlock();
            }
            return false;
        }
        enterElement_(elementIndex + 1);
    }
}

bool MeshIterator::nextTriangle(QVector3D* v, QVector3D* normal, int* flags)
{
    if (!advance_(false))
        return false;
    // Three index words make one slot: position 6 reads slot 2, is kept in lastPosition, and moves
    // on to 9.
    current->triangle(position / 3, v, normal, flags);
    lastPosition = position;
    position += 3;
    return true;
}

bool MeshIterator::nextLiveTriangle(QVector3D* v, QVector3D* normal, int* flags)
{
    // The shift brings the flag down to the form in which triangle() reports it. A local f is used
    // because the caller may pass no flags pointer, yet the test still needs the value.
    constexpr int removed = int(MeshElement::removedFlag >> 28);
    int f = 0;
    while (nextTriangle(v, normal, &f)) {
        if (f == removed)
            continue;
        if (flags)
            *flags = f;
        return true;
    }
    return false;
}

bool MeshIterator::nextVertex(QVector3D* v)
{
    if (!advance_(false))
        return false;
    // The upper bits of an index word carry flags and must be masked off. An index beyond the
    // vertex list yields the zero vector instead of a read outside the list.
    const uint32_t vertex = current->_m_indexDat[position] & MeshElement::vertexMask;
    *v = vertex < uint32_t(current->vertexCount()) ? current->_m_vertexDat[int(vertex)] : QVector3D();
    lastPosition = position;
    position += 1;
    return true;
}

bool MeshIterator::nextTriangle2D(QVector2D* v)
{
    QVector3D corners[3];
    if (!nextTriangle(corners))
        return false;
    for (int k = 0; k < 3; ++k)
        v[k] = corners[k].toVector2D();
    return true;
}

bool MeshIterator::nextElement(MeshElement** element)
{
    if (!advance_(false))
        return false;
    *element = current;
    lastPosition = position;
    position = current->indexCount();
    return true;
}

TriangleRef MeshIterator::currentTriangleRef() const
{
    // Meaningful only after a step that returned true and before the next one, since a failing
    // step may already have moved elementIndex. Word 7 belongs to slot 2.
    return TriangleRef(elementIndex, lastPosition / 3);
}

bool MeshIterator::elementMayHold_(const QueryArea& area) const
{
    switch (area.kind) {
    case Query::column:
        return current->overlapsRect(
            Box2f::fromExtents(area.min.x(), area.max.x(), area.min.y(), area.max.y()));
    case Query::box:
        return current->overlapsBox(Box3f::fromTwoPoints(area.min, area.max, true));
    case Query::plane:
        break;
    }
    return true;
}

// A column is started with an unbounded z range, which is why spatialQuery_ can fetch its hits
// through the same call as those of a box.
void MeshIterator::startElementQuery_(const QueryArea& area)
{
    switch (area.kind) {
    case Query::column:
        current->startColumnQuery(area.min.toVector2D(), area.max.toVector2D(), -FLT_MAX, FLT_MAX);
        break;
    case Query::box:
        current->startBoxQuery(area.min, area.max);
        break;
    case Query::plane:
        current->startPlaneQuery(area.height);
        break;
    }
}

bool MeshIterator::spatialQuery_(const QueryArea& area, QVector3D* v, QVector3D* normal,
                                 QVector<QVector3D>* collect)
{
    // Starting from the current element lets a repeated call resume its running query. A change of
    // element, including the first one entered, starts a new query before any hit is fetched.
    MeshElement* previous = current;
    for (;;) {
        if (!advance_(true))
            return false;
        if (current != previous) {
            previous = current;
            if (!elementMayHold_(area)) {
                position = current->indexCount();
                continue;
            }
            startElementQuery_(area);
            continue;
        }
        int word = lastPosition;
        const bool found = area.kind == Query::plane
                               ? current->nextTriangleOnPlane(&word, v, normal, collect)
                               : current->nextTriangleInBox(&word, v, normal, collect);
        if (found) {
            // position is left alone on a hit, so the next call stays in this element and asks it
            // for more.
            lastPosition = word;
            return true;
        }
        position = current->indexCount();
    }
}

bool MeshIterator::nextTriangleInColumn(const QVector2D* box, QVector3D* v, QVector3D* normal,
                                        QVector<QVector3D>* collect)
{
    const QueryArea area{Query::column, QVector3D(box[0], 0.0f), QVector3D(box[1], 0.0f), 0.0};
    return spatialQuery_(area, v, normal, collect);
}

bool MeshIterator::nextTriangleInBox(const QVector3D* box, QVector3D* v, QVector3D* normal,
                                     QVector<QVector3D>* collect)
{
    const QueryArea area{Query::box, box[0], box[1], 0.0};
    return spatialQuery_(area, v, normal, collect);
}

bool MeshIterator::nextTriangleOnPlane(double height, QVector3D* v, QVector3D* normal,
                                       QVector<QVector3D>* collect)
{
    const QueryArea area{Query::plane, QVector3D(), QVector3D(), height};
    return spatialQuery_(area, v, normal, collect);
}
