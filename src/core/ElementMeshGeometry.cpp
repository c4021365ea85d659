// Operations on all vertex positions of an ElementMesh at once: transforms,
// mirroring, bounds and the search for locally lowest vertices.
#include "core/ElementMesh.h"

#include "core/Hash.h"
#include "core/MeshElement.h"
#include "core/MeshIterator.h"
#include "core/ParallelParts.h"
#include "core/SliceTri.h"
#include "core/UsedVertexFold.h"

#include <QMatrix4x4>
#include <QQuaternion>
#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace {

// Vertices a thread is worth starting for.
const long long kVerticesPerPart = 1 << 17;

// Whole words are swapped, so the flag bits stay with their corner and the first corner keeps its
// place: words 4, 7, 9 become 4, 9, 7.
void swapLastTwoCorners(MeshElement* element)
{
    QVector<uint32_t>& words = element->_m_indexDat;
    for (int w = 0; w + 2 < words.size(); w += 3)
        std::swap(words[w + 1], words[w + 2]);
}

bool isOrigin(const QVector3D& t)
{
    // A NaN component counts as away from the origin.
    return t.x() == 0.0f && t.y() == 0.0f && t.z() == 0.0f;
}

} // namespace

// Each element's fold begins at `start`, and so does the result they are joined into, so `start`
// has to be neutral for `join`, as FLT_MAX is for a minimum. A mesh without elements gives back
// `start`.
template <typename State, typename Visit, typename Join>
State ElementMesh::foldUsedVertices_(const State& start, Visit visit, Join join) const
{
    State result = start;
    for (const MeshElement* element : elements)
        join(result, UsedVertexFold(*element).fold(start, visit, join));
    return result;
}

// Applies m without its translation: each vertex is mapped, then the image of the origin is taken
// off. A matrix that doubles and then moves x by 10 sends x = 1 to 12, and 12 - 10 = 2 is stored.
// With a target this mesh stays as it is and the target's former elements are lost.
void ElementMesh::transform(const QMatrix4x4& m, ElementMesh* target)
{
    if (target == this)
        target = nullptr; // clearing the target would lose the source
    if (m.isIdentity() && !target)
        return;
    const QVector3D t = m.map(QVector3D(0.0f, 0.0f, 0.0f));
    const bool dropTranslation = !isOrigin(t);
    if (target) {
        target->clear();
        for (const MeshElement* source : elements) {
            auto* copy = new MeshElement(target);
            copy->_m_indexDat = source->_m_indexDat;
            // Only sized here; the loop below fills in the positions. Elements are appended in
            // source order, so target->elements[e] pairs with elements[e].
            copy->_m_vertexDat.resize(source->vertexCount());
            target->elements.append(copy);
        }
    }
    for (int e = 0; e < elements.size(); ++e) {
        const QVector<QVector3D>& from = elements[e]->_m_vertexDat;
        // Without a target both references name the same array. That works because slot i is read
        // before it is written and no other slot depends on it.
        QVector<QVector3D>& to = target ? target->elements[e]->_m_vertexDat : elements[e]->_m_vertexDat;
        for (int i = 0; i < from.size(); ++i) {
            QVector3D w = m.map(from[i]);
            if (dropTranslation)
                w -= t;
            to[i] = w;
        }
    }
    ElementMesh* written = target ? target : this;
    // The tables were built from the old positions, so the mesh whose vertices were written drops
    // them. With a target, the source keeps its own.
    written->clearXYGrid();
    written->clearAxisTables();
}

// q has to be of unit length: rotatedVector also scales by the square of the length, so a length
// of 2 would enlarge the mesh four times.
void ElementMesh::rotate(const QQuaternion& q)
{
    for (MeshElement* element : elements)
        for (QVector3D& v : element->_m_vertexDat)
            v = q.rotatedVector(v);
    clearXYGrid();
    clearAxisTables();
}

void ElementMesh::rotateZ(double angle)
{
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    for (MeshElement* element : elements)
        for (QVector3D& v : element->_m_vertexDat) {
            // Both coordinates are read before either is stored, as the new y needs the old x. The
            // angle is in radians: a quarter turn takes (1, 0) to (0, 1).
            const double x = v.x(), y = v.y();
            v.setX(float(x * c - y * s));
            v.setY(float(x * s + y * c));
        }
    clearXYGrid();
    clearAxisTables();
}

void ElementMesh::translate(const QVector3D& d)
{
    for (MeshElement* element : elements) {
        // data() detaches an array that shares its storage, so it is called once, before the
        // threads start. Each part then writes its own range through the plain pointer.
        QVector3D* v = element->_m_vertexDat.data();
        const int n = element->_m_vertexDat.size();
        const int parts = ParallelParts::partsFor(n, kVerticesPerPart);
        ParallelParts::run(parts, [&](int part) {
            for (int i = int(ParallelParts::partBegin(n, parts, part)),
                     end = int(ParallelParts::partBegin(n, parts, part + 1));
                 i < end; ++i)
                v[i] += d;
        });
    }
}

// A positive dz lowers the mesh, the opposite sense to translate: z = 5 with dz = 2 becomes 3.
void ElementMesh::translateZ(float dz)
{
    if (dz == 0.0f)
        return;
    for (MeshElement* element : elements)
        for (QVector3D& v : element->_m_vertexDat)
            v.setZ(v.z() - dz);
}

// Reflects in the plane through the origin, not about the mesh's centre. Axis 0 is x, 1 is y and 2
// is z, unlike the numbering of getTrisAtHeight; other values change nothing.
void ElementMesh::mirror(int axis)
{
    if (axis < 0 || axis > 2)
        return;
    for (MeshElement* element : elements) {
        for (QVector3D& v : element->_m_vertexDat)
            v[axis] = -v[axis];
        // Mirroring turns every triangle inside out; swapping two corners
        // turns it back.
        swapLastTwoCorners(element);
    }
}

void ElementMesh::reverseNormals()
{
    for (MeshElement* element : elements)
        swapLastTwoCorners(element);
}

namespace {

// Starts inside out, so the first vertex sets both limits. If none is added it stays so: min is
// FLT_MAX, max is -FLT_MAX and the size is negative infinity.
struct Bounds
{
    QVector3D lo{FLT_MAX, FLT_MAX, FLT_MAX};
    QVector3D hi{-FLT_MAX, -FLT_MAX, -FLT_MAX};

    void add(const QVector3D& v)
    {
        for (int a = 0; a < 3; ++a) {
            // With the bound as first argument, a tie keeps the earlier value and a NaN coordinate
            // is passed over.
            lo[a] = std::min(lo[a], v[a]);
            hi[a] = std::max(hi[a], v[a]);
        }
    }
    void join(const Bounds& later)
    {
        for (int a = 0; a < 3; ++a) {
            lo[a] = std::min(lo[a], later.lo[a]);
            hi[a] = std::max(hi[a], later.hi[a]);
        }
    }
    QVector3D size(QVector3D* min, QVector3D* max) const
    {
        if (min)
            *min = lo;
        if (max)
            *max = hi;
        return hi - lo;
    }
};

void joinBounds(Bounds& into, const Bounds& later)
{
    into.join(later);
}

// Index words a thread is worth starting for in a look over the triangles.
const long long kWordsPerBoundsPart = 1 << 17;

// The bounds of one stretch of index words, and per axis the lowest vertex
// with a zero there: +0 and -0 compare equal, so which one a bound keeps
// depends on the order the vertices come in.
struct WordBounds
{
    Bounds bounds;
    int firstZero[3] = {INT_MAX, INT_MAX, INT_MAX};

    void add(const QVector3D& v, int index)
    {
        bounds.add(v);
        for (int a = 0; a < 3; ++a)
            if (v[a] == 0.0f)
                firstZero[a] = std::min(firstZero[a], index);
    }
    void join(const WordBounds& other)
    {
        bounds.join(other.bounds);
        for (int a = 0; a < 3; ++a)
            firstZero[a] = std::min(firstZero[a], other.firstZero[a]);
    }
};

// The bounds of the vertices some triangle uses, found in one pass over the
// index words on several threads. Equal to folding the used vertices one by
// one in vertex order: a bound of zero takes its sign from the first used
// vertex with a zero on that axis, as that fold keeps the first of equals.
Bounds boundsOfUsedVertices(const MeshElement& element)
{
    const QVector3D* vertices = element._m_vertexDat.constData();
    const uint32_t count = uint32_t(element._m_vertexDat.size());
    const QVector<uint32_t>& words = element._m_indexDat;
    const int wordCount = words.size();
    const int parts = ParallelParts::partsFor(wordCount, kWordsPerBoundsPart);
    std::vector<WordBounds> found(static_cast<size_t>(parts));
    ParallelParts::run(parts, [&](int part) {
        WordBounds& mine = found[size_t(part)];
        // The split is by words and may cut a triangle in two, which does no harm as each word is
        // looked at by itself.
        for (int w = int(ParallelParts::partBegin(wordCount, parts, part)),
                 end = int(ParallelParts::partBegin(wordCount, parts, part + 1));
             w < end; ++w) {
            // The mask drops the removed flag, so corners of removed triangles still count while
            // their slots remain.
            const uint32_t v = words[w] & MeshElement::vertexMask;
            if (v < count)
                mine.add(vertices[v], int(v));
        }
    });
    WordBounds all;
    for (const WordBounds& part : found)
        all.join(part);
    Bounds bounds = all.bounds;
    for (int a = 0; a < 3; ++a) {
        if (all.firstZero[a] == INT_MAX)
            continue;
        const float signedZero = vertices[all.firstZero[a]][a];
        // Say vertex 3 has +0 and vertex 8 has -0: a thread that meets 8 first keeps -0, but
        // firstZero is 3, so +0 is put back. A bound other than zero is left alone.
        if (bounds.lo[a] == 0.0f)
            bounds.lo[a] = signedZero;
        if (bounds.hi[a] == 0.0f)
            bounds.hi[a] = signedZero;
    }
    return bounds;
}

} // namespace

QVector3D ElementMesh::boundingBox(QVector3D* min, QVector3D* max) const
{
    Bounds bounds;
    for (const MeshElement* element : elements)
        bounds.join(boundsOfUsedVertices(*element));
    return bounds.size(min, max);
}

// Leaves out the translation of m, as transform does. Mapping the vertices themselves, not the
// corners of the untransformed box, keeps the result tight under rotation.
QVector3D ElementMesh::boundingBoxTransformed(const QMatrix4x4& m, QVector3D* min, QVector3D* max) const
{
    if (m.isIdentity())
        return boundingBox(min, max);
    const auto visit = [&m](Bounds& b, const QVector3D& v) {
        for (int a = 0; a < 3; ++a) {
            const float mapped = m(a, 0) * v.x() + m(a, 1) * v.y() + m(a, 2) * v.z();
            b.lo[a] = std::min(b.lo[a], mapped);
            b.hi[a] = std::max(b.hi[a], mapped);
        }
    };
    return foldUsedVertices_(Bounds(), visit, joinBounds).size(min, max);
}

// Unlike boundingBoxTransformed, this includes the translation and divides by w, which is 1 for an
// affine matrix. Without used vertices the result is FLT_MAX.
float ElementMesh::minZTransformed(const QMatrix4x4& m) const
{
    const auto visit = [&m](float& lowest, const QVector3D& v) {
        const float z = m(2, 0) * v.x() + m(2, 1) * v.y() + m(2, 2) * v.z() + m(2, 3);
        const float w = m(3, 0) * v.x() + m(3, 1) * v.y() + m(3, 2) * v.z() + m(3, 3);
        lowest = std::min(lowest, z / w);
    };
    const auto join = [](float& lowest, float later) { lowest = std::min(lowest, later); };
    return foldUsedVertices_(FLT_MAX, visit, join);
}

namespace {

// A vertex that no triangle uses keeps this mark; being neither 0 nor 1, it is skipped by both
// passes of collectLowestVertices.
const unsigned char unseen = 255;

// Marks per vertex: 1 when it is the lowest corner of every triangle using it.
QVector<unsigned char> lowestMarks(const MeshElement* element)
{
    QVector<unsigned char> marks(element->vertexCount(), unseen);
    const QVector<uint32_t>& words = element->_m_indexDat;
    const QVector<QVector3D>& v = element->_m_vertexDat;
    for (int w = 0; w + 2 < words.size(); w += 3) {
        int corner[3];
        float z[3];
        for (int k = 0; k < 3; ++k) {
            corner[k] = int(words[w + k] & MeshElement::vertexMask);
            // NaN fails both comparisons below, so a corner outside the vertex array makes the
            // triangle's other corners count as not lowest.
            z[k] = corner[k] < v.size() ? v[corner[k]].z() : NAN;
        }
        for (int k = 0; k < 3; ++k) {
            if (corner[k] >= marks.size())
                continue;
            // Ties count as lowest: all three corners of a level triangle pass.
            const bool lowestHere = z[(k + 1) % 3] >= z[k] && z[(k + 2) % 3] >= z[k];
            unsigned char& mark = marks[corner[k]];
            // A mark of 0 is final. A vertex at z = 1 gets 1 from a triangle whose other corners
            // are at 2 and 3, then 0 from one that reaches down to 0; the reverse order also ends
            // at 0.
            mark = (mark == unseen || mark == 1) && lowestHere ? 1 : 0;
        }
    }
    return marks;
}

using PositionHash = Hash<HashKeyKinds::Position>;

HashKeyKinds::Float3 positionKey(const QVector3D& p)
{
    return HashKeyKinds::Float3{p.x(), p.y(), p.z()};
}

} // namespace

// Appends without clearing `out`. A single element gives its vertices in vertex order, equal
// positions included; several elements give each position once, in the order of the table's slots.
void ElementMesh::collectLowestVertices(QVector<QVector3D>* out) const
{
    if (elements.isEmpty())
        return;
    QVector<QVector<unsigned char>> marks;
    int lowest = 0;
    for (const MeshElement* element : elements) {
        marks.append(lowestMarks(element));
        lowest += int(std::count(marks.last().cbegin(), marks.last().cend(), 1));
    }
    auto markedVertices = [&](unsigned char wanted, auto visit) {
        for (int e = 0; e < elements.size(); ++e)
            for (int i = 0; i < marks[e].size(); ++i)
                if (marks[e][i] == wanted)
                    visit(elements[e]->_m_vertexDat[i]);
    };
    if (elements.size() == 1) {
        markedVertices(1, [out](const QVector3D& p) { out->append(p); });
        return;
    }
    if (lowest == 0)
        return;

    // A position may be a vertex of several elements: it counts as lowest
    // when no element that holds it contradicts that.
    PositionHash table(HashKeyKinds::Position::emptyMarker(), int(sizeof(int)));
    table.reserve(3 * lowest);
    markedVertices(1, [&table](const QVector3D& p) {
        int slot = 0;
        const int one = 1;
        if (!table.find(positionKey(p), slot))
            table.insertGrowing(positionKey(p), &one);
    });
    // Has to follow the pass over the 1 marks: it only changes entries already in the table, so a
    // contradiction met earlier would be lost.
    markedVertices(0, [&table](const QVector3D& p) {
        int slot = 0;
        if (table.find(positionKey(p), slot))
            table.setValueAt(slot, 0);
    });
    for (int s = 0; s < table.capacity(); ++s) {
        if (table.isFree(s) || table.valueAt<int>(s) != 1)
            continue;
        const HashKeyKinds::Float3 k = table.keyAt(s);
        out->append(QVector3D(k.x, k.y, k.z));
    }
}

void ElementMesh::getTrisAtHeight(float height, int axis, std::vector<SliceTri*>& out)
{
    constexpr float reach = 0.0002f;
    // Axis 0 is z, 1 is x, 2 is y.
    const int coordinate = axis == 1 ? 0 : axis == 2 ? 1 : 2;
    MeshIterator walk(this);
    QVector3D v[3];
    QVector3D normal;
    while (walk.nextLiveTriangle(v, &normal)) {
        const float a = v[0][coordinate], b = v[1][coordinate], c = v[2][coordinate];
        const float low = std::min({a, b, c});
        const float high = std::max({a, b, c});
        // At height 1 a level triangle at 1.0001 is taken, as 0.9999 < 1 < 1.0003; one at 1.0003
        // is not, as its lower limit is 1.0001.
        if (!(low - reach < height && height < high + reach))
            continue;
        auto* tri = new SliceTri;
        std::copy(v, v + 3, tri->corners);
        tri->normal = normal;
        out.push_back(tri);
    }
}
