#include "core/ElementMesh.h"

#include "core/GlReleaseQueue.h"
#include "core/MeshElement.h"
#include "core/ParallelParts.h"
#include "core/ProgressSink.h"

#include <QOpenGLBuffer>
#include <algorithm>
#include <cmath>
#include <vector>

ElementMesh::ElementMesh() = default;

ElementMesh::~ElementMesh()
{
    clear();
    releaseGLBuffers();
}

void ElementMesh::deleteElement_(MeshElement* element)
{
    // Buffers are freed where the view's context is current: queue them.
    if (element->_m_indexBuffer)
        pendingGLBuffers.append(element->_m_indexBuffer);
    if (element->_m_vertexBuffer)
        pendingGLBuffers.append(element->_m_vertexBuffer);
    element->_m_indexBuffer = nullptr;
    element->_m_vertexBuffer = nullptr;
    delete element;
}

void ElementMesh::clear()
{
    for (MeshElement* element : elements)
        deleteElement_(element);
    elements.clear();
    current = nullptr;
}

void ElementMesh::copyElementsFrom_(const ElementMesh& other)
{
    for (const MeshElement* source : other.elements) {
        auto* copy = new MeshElement(this);
        copy->_m_vertexDat = source->_m_vertexDat;
        copy->_m_indexDat = source->_m_indexDat;
        elements.append(copy);
    }
}

void ElementMesh::copyFrom(const ElementMesh& other)
{
    if (&other == this)
        return;
    clear();
    copyElementsFrom_(other);
}

void ElementMesh::appendElementsFrom(const ElementMesh& other)
{
    if (&other == this) {
        ElementMesh snapshot;
        snapshot.copyElementsFrom_(*this);
        copyElementsFrom_(snapshot);
        return;
    }
    copyElementsFrom_(other);
}

void ElementMesh::appendElement(MeshElement* element)
{
    element->_m_owner = this;
    elements.append(element);
}

int ElementMesh::dedupReserveSize_() const
{
    if (expectedTriangles <= 0)
        return 0;
    // Distinct vertices of a triangle list stay below its triangle count on
    // ordinary meshes; one element holds at most its share of them.
    const qint64 remaining = std::max<qint64>(expectedTriangles - triangleCount(), 1);
    return int(std::min<qint64>(remaining, elementIndexLimit / 3 + 1));
}

MeshElement* ElementMesh::currentElement()
{
    if (current && current->indexCount() < elementIndexLimit)
        return current;
    if (current && !keepVertexHash)
        current->releaseVertexHash();
    current = new MeshElement(this);
    elements.append(current);
    if (reserveDedupHash) {
        const int entries = dedupReserveSize_();
        if (entries > 0)
            current->_m_vertexHash.reserve(entries);
    }
    return current;
}

namespace {
bool hasNanInXY(const QVector3D& a, const QVector3D& b, const QVector3D& c)
{
    return std::isnan(a.x()) || std::isnan(a.y()) || std::isnan(b.x()) || std::isnan(b.y()) || std::isnan(c.x())
           || std::isnan(c.y());
}

bool hasNanInXY(const QVector3D* corners)
{
    return hasNanInXY(corners[0], corners[1], corners[2]);
}

// Triangles a thread is worth starting for in a look over a batch.
const qint64 kTrianglesPerNanPart = 1 << 16;

// The triangles of a batch with a NaN in x or y, in order: looked for side
// by side, as a batch has millions of corners and nearly always none.
std::vector<qint64> trianglesWithNanInXY(const QVector3D* corners, qint64 count)
{
    const int parts = ParallelParts::partsFor(count, kTrianglesPerNanPart);
    std::vector<std::vector<qint64>> found(static_cast<size_t>(parts));
    ParallelParts::run(parts, [&](int part) {
        for (qint64 t = ParallelParts::partBegin(count, parts, part), end = ParallelParts::partBegin(count, parts, part + 1);
             t < end; ++t)
            if (hasNanInXY(corners + 3 * t))
                found[size_t(part)].push_back(t);
    });
    std::vector<qint64> all;
    for (const std::vector<qint64>& partFound : found)
        all.insert(all.end(), partFound.begin(), partFound.end());
    return all;
}
} // namespace

void ElementMesh::addTriangle(const QVector3D& a, const QVector3D& b, const QVector3D& c)
{
    if (hasNanInXY(a, b, c))
        return;
    MeshElement* element = currentElement();
    const bool exact = weldTolerance == FLT_MIN;
    for (const QVector3D* p : {&a, &b, &c}) {
        if (exact)
            element->addVertex(*p);
        else
            element->addVertexWelded(*p, weldTolerance);
    }
}

void ElementMesh::addTriangleArray(const QVector3D* v)
{
    addTriangle(v[0], v[1], v[2]);
}

void ElementMesh::addTriangles(const QVector3D* corners, qint64 count)
{
    if (weldTolerance != FLT_MIN) {
        for (qint64 t = 0; t < count; ++t)
            addTriangleArray(corners + 3 * t);
        return;
    }
    // Exact merging: runs of triangles that go into one element are merged
    // in a batch, which looks the next corners up ahead of time.
    const std::vector<qint64> skipped = trianglesWithNanInXY(corners, count);
    auto nextSkipped = skipped.cbegin();
    qint64 t = 0;
    while (t < count) {
        if (nextSkipped != skipped.cend() && *nextSkipped == t) {
            ++t;
            ++nextSkipped;
            continue;
        }
        MeshElement* element = currentElement();
        const qint64 room = (qint64(elementIndexLimit) - element->indexCount() + 2) / 3;
        const qint64 stop = nextSkipped != skipped.cend() ? *nextSkipped : count;
        // At least the triangle at hand, as a full element takes it too.
        const qint64 end = std::min(stop, t + std::max<qint64>(room, 1));
        element->addVertices(corners + 3 * t, int(3 * (end - t)));
        t = end;
    }
}

bool ElementMesh::findWeldCell(int* elementIndex, MeshElement** element, int* vertexIndex,
                               const VertexKey& key) const
{
    // The last element is the one being filled; its caller searched it.
    for (int e = 0; e + 1 < elements.size(); ++e) {
        MeshElement* candidate = elements[e];
        auto found = candidate->_m_weldHash.constFind(key);
        if (found == candidate->_m_weldHash.constEnd() || found.value() == -1)
            continue;
        *elementIndex = e;
        *element = candidate;
        *vertexIndex = found.value();
        return true;
    }
    return false;
}

void ElementMesh::finishBuilding()
{
    for (MeshElement* element : elements)
        element->releaseVertexHash();
}

void ElementMesh::finalizeVertices()
{
    for (MeshElement* element : elements)
        element->finalizeVertices();
}

void ElementMesh::removeEmptyTailElements()
{
    while (!elements.isEmpty() && elements.last()->vertexCount() == 0) {
        deleteElement_(elements.takeLast());
        current = elements.isEmpty() ? nullptr : elements.last();
    }
}

qint64 ElementMesh::triangleCount() const
{
    return indexCount() / 3;
}

qint64 ElementMesh::indexCount() const
{
    qint64 sum = 0;
    for (const MeshElement* element : elements)
        sum += element->indexCount();
    return sum;
}

qint64 ElementMesh::vertexCount() const
{
    qint64 sum = 0;
    for (const MeshElement* element : elements)
        sum += element->vertexCount();
    return sum;
}

int ElementMesh::globalTriangleIndex(const TriangleRef& ref) const
{
    int index = ref.triangle;
    const int before = std::min(ref.element, elements.size());
    for (int e = 0; e < before; ++e)
        index += elements[e]->triangleSlots();
    return index;
}

bool ElementMesh::triangleRefOf(int index, TriangleRef* out) const
{
    if (index < 0)
        return false;
    int total = 0;
    for (int e = 0; e < elements.size(); ++e) {
        const int slotCount = elements[e]->triangleSlots();
        if (total + slotCount > index) {
            *out = TriangleRef(e, index - total);
            return true;
        }
        total += slotCount;
    }
    return false;
}

void ElementMesh::triangleAt(int index, QVector3D* v, QVector3D* normal, int* flags) const
{
    TriangleRef ref;
    if (triangleRefOf(index, &ref))
        triangleByRef(ref, v, normal, flags);
}

void ElementMesh::triangleByRef(const TriangleRef& ref, QVector3D* v, QVector3D* normal,
                                int* flags) const
{
    elements[ref.element]->triangle(ref.triangle, v, normal, flags);
}

bool ElementMesh::triangleVertices(qint64 index, QVector3D* out) const
{
    if (index < 0 || index > INT_MAX)
        return false;
    TriangleRef ref;
    if (!triangleRefOf(int(index), &ref))
        return false;
    elements[ref.element]->triangle(ref.triangle, out, nullptr, nullptr);
    return true;
}

const QVector3D* ElementMesh::vertexAtIndexPosition(qint64 position) const
{
    if (position < 0)
        return nullptr;
    for (const MeshElement* element : elements) {
        if (position < element->indexCount()) {
            const uint32_t v = element->_m_indexDat[int(position)] & MeshElement::vertexMask;
            if (v >= uint32_t(element->vertexCount()))
                return nullptr;
            return element->_m_vertexDat.constData() + v;
        }
        position -= element->indexCount();
    }
    return nullptr;
}

QVector3D ElementMesh::vertexOf(int element, int vertex) const
{
    if (element < 0 || element >= elements.size())
        return QVector3D();
    const MeshElement* e = elements[element];
    if (vertex < 0 || vertex >= e->vertexCount())
        return QVector3D();
    return e->_m_vertexDat[vertex];
}

std::optional<QVector3D> ElementMesh::faceNormalAt(qint64 position) const
{
    if (position < 0 || position / 3 > INT_MAX)
        return std::nullopt;
    TriangleRef ref;
    if (!triangleRefOf(int(position / 3), &ref))
        return std::nullopt;
    QVector3D v[3];
    QVector3D normal;
    elements[ref.element]->triangle(ref.triangle, v, &normal, nullptr);
    return normal;
}

// Both only read the list: a non-const walk would detach it while it is
// shared, under a job thread that copies it (MeshIterator).
void ElementMesh::setElementsDirty(bool dirty)
{
    for (MeshElement* element : qAsConst(elements))
        element->_m_needUpload = dirty;
}

void ElementMesh::setHighlightFrom(int firstElement, const QVector3D& colour)
{
    for (int e = std::max(firstElement, 0); e < elements.size(); ++e)
        elements.at(e)->_m_highlightColor = colour;
}

void ElementMesh::preProcessSlicer(int axis, double step)
{
    clearXYGrid();
    for (MeshElement* element : elements)
        element->preProcessSlicer(axis, step);
}

void ElementMesh::appendTrianglesOnPlane(double height, std::vector<QVector3D>& out) const
{
    // A list of its own, as the iterator takes one: the list itself is not
    // shared with code that may change it meanwhile.
    const std::vector<const MeshElement*> list(elements.constBegin(), elements.constEnd());
    for (const MeshElement* element : list)
        element->appendTrianglesOnPlane(float(height), out);
}

void ElementMesh::preProcessSliceXY(double cellSize, ProgressSink* job, int fromPercent, int toPercent)
{
    clearAxisTables();
    const int count = elements.size();
    const int step = count > 0 ? (toPercent - fromPercent) / count : 0;
    int value = fromPercent;
    for (MeshElement* element : elements) {
        element->preProcessSliceXY(cellSize);
        if (job) {
            value += step;
            job->setProgress(value / 100.0f);
        }
    }
}

bool ElementMesh::hasXYPreprocess() const
{
    return !elements.isEmpty() && !elements[0]->_m_gridCells.empty();
}

void ElementMesh::clearAxisTables()
{
    for (MeshElement* element : elements)
        element->clearAxisTables();
}

void ElementMesh::clearXYGrid()
{
    for (MeshElement* element : elements)
        element->clearXYGrid();
}

// Freed at once where the view's context is current, else by its next frame.
void ElementMesh::releaseGLBuffers()
{
    for (QOpenGLBuffer* buffer : pendingGLBuffers)
        GlReleaseQueue::release(buffer);
    pendingGLBuffers = QVector<QOpenGLBuffer*>();
}
