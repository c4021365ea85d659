#include "core/MeshElement.h"

#include "core/CoreLog.h"
#include "core/ElementMesh.h"
#include "core/ExactVertexMerge.h"
#include "core/GridMath.h"
#include "core/ParallelParts.h"

#include <vector>

MeshElement::MeshElement(ElementMesh* owner) : _m_owner(owner) {}

// The members release their arrays themselves. Clearing them first was not
// only redundant: on an array shared with a copy on another thread (a
// measurement's or a slice's), QVector::clear tests the sharing with a plain
// load and may then destroy the elements in place, unordered against that
// thread's release of its reference.
MeshElement::~MeshElement() = default;

namespace {
// Corners from which merging on several threads pays for its set-up.
const int kBulkMergeCorners = 3 << 16;
// Triangle slots from which dropping the removed ones pays for a thread.
const int kCompactTrianglesPerPart = 1 << 16;
} // namespace

void MeshElement::addVertex(const QVector3D& p)
{
    if (_m_vertexHashPending)
        rebuildVertexHash_();
    const VertexKey key = VertexKey::ofPosition(p);
    const int fresh = _m_vertexDat.size();
    const int found = _m_vertexHash.findOrInsert(key, fresh);
    if (found == fresh)
        _m_vertexDat.append(p);
    const uint32_t vertex = static_cast<uint32_t>(found);
    _m_pendingIndex[_m_pendingCount] = vertex;
    if (_m_pendingCount == 2)
        appendCornerWords_();
    _m_pendingCount = (_m_pendingCount + 1) % 3;
}

bool MeshElement::mergesInBulk_(int n) const
{
    return n >= kBulkMergeCorners && n % 3 == 0 && _m_vertexDat.isEmpty() && _m_indexDat.isEmpty()
           && _m_pendingCount == 0;
}

void MeshElement::rebuildVertexHash_()
{
    _m_vertexHashPending = false;
    _m_vertexHash.reserve(size_t(_m_vertexDat.size()));
    for (int v = 0; v < _m_vertexDat.size(); ++v)
        _m_vertexHash.findOrInsert(VertexKey::ofPosition(_m_vertexDat[v]), v);
}

void MeshElement::addVertices(const QVector3D* p, int n)
{
    // A large batch into an empty element: the same vertices and words as
    // merging one corner after the other, on every core.
    if (mergesInBulk_(n)) {
        ExactVertexMerge::merge(p, n, _m_vertexDat, _m_indexDat);
        _m_vertexHash.clear();
        _m_vertexHashPending = true;
        return;
    }
    const int ahead = 8;
    for (int i = 0; i < n; ++i) {
        // Unconditional: the compiler drops a prefetch it can skip.
        _m_vertexHash.prefetch(VertexKey::ofPosition(p[std::min(i + ahead, n - 1)]));
        addVertex(p[i]);
    }
}

void MeshElement::appendCornerWords_()
{
    // Exact mode keeps every triangle, also one with repeated corners.
    _m_indexDat.append(_m_pendingIndex[0]);
    _m_indexDat.append(_m_pendingIndex[1]);
    _m_indexDat.append(_m_pendingIndex[2]);
}

void MeshElement::ensureWeldCounts_()
{
    // A finalized element has given its counts back; its vertices are
    // averages already and count once if more positions join them.
    if (_m_weldCount.size() < _m_vertexDat.size())
        _m_weldCount.resize(_m_vertexDat.size());
    for (int& count : _m_weldCount)
        if (count == 0)
            count = 1;
}

void MeshElement::accumulateWelded_(int vertex, const QVector3D& p)
{
    if (_m_weldCount.size() != _m_vertexDat.size())
        ensureWeldCounts_();
    _m_vertexDat[vertex] += p;
    ++_m_weldCount[vertex];
}

void MeshElement::addVertexWelded(const QVector3D& p, float tolerance)
{
    const VertexKey key = VertexKey::ofCell(GridMath::truncToInt32(p.x() / tolerance),
                                            GridMath::truncToInt32(p.y() / tolerance),
                                            GridMath::truncToInt32(p.z() / tolerance));
    int elementRef = -1;
    int vertex = -1;
    auto found = _m_weldHash.find(key);
    if (found != _m_weldHash.end() && found.value() != -1) {
        vertex = found.value();
        accumulateWelded_(vertex, p);
    } else {
        int otherIndex = -1;
        MeshElement* other = nullptr;
        if (_m_owner && _m_owner->findWeldCell(&otherIndex, &other, &vertex, key)) {
            other->accumulateWelded_(vertex, p);
            elementRef = otherIndex;
        } else {
            if (_m_weldCount.size() != _m_vertexDat.size())
                ensureWeldCounts_();
            vertex = _m_vertexDat.size();
            _m_weldHash.insert(key, vertex);
            _m_vertexDat.append(p);
            _m_weldCount.append(1);
        }
    }

    const int c = _m_pendingCount;
    _m_pendingIndex[c] = static_cast<uint32_t>(vertex);
    _m_pendingCorner[c] = p;
    _m_pendingElement[c] = elementRef;
    _m_pendingCount = (c + 1) % 3;
    if (c != 2)
        return;

    auto sameVertex = [this](int a, int b) {
        return _m_pendingIndex[a] == _m_pendingIndex[b] && _m_pendingElement[a] == _m_pendingElement[b];
    };
    // A triangle welded down to an edge or a point has no area left.
    if (sameVertex(0, 1) || sameVertex(1, 2) || sameVertex(0, 2))
        return;
    // Triangles of an earlier finalize are settled: they stand for themselves
    // in the orientation check, which pairs corners with words by position.
    for (int w = _m_origVertexDat.size(); w < _m_indexDat.size(); ++w)
        _m_origVertexDat.append(vertexOfWord_(_m_indexDat[w]));
    for (int k = 0; k < 3; ++k) {
        uint32_t word = _m_pendingIndex[k];
        if (_m_pendingElement[k] != -1) {
            word = (word & vertexMask) | crossFlag;
            _m_crossElement.append(static_cast<int16_t>(_m_pendingElement[k]));
        }
        _m_indexDat.append(word);
        _m_origVertexDat.append(_m_pendingCorner[k]);
    }
}

void MeshElement::finalizeVertices()
{
    if (!_m_weldCount.isEmpty())
        averageWeldedVertices_();
    if (!_m_crossElement.isEmpty())
        resolveCrossReferences_();
    if (!_m_origVertexDat.isEmpty())
        restoreWeldedOrientation_();
    if (!_m_removedTris.isEmpty())
        dropRemovedTriangles_();
}

void MeshElement::averageWeldedVertices_()
{
    const int n = std::min(_m_weldCount.size(), _m_vertexDat.size());
    for (int i = 0; i < n; ++i)
        _m_vertexDat[i] /= float(_m_weldCount[i]);
    _m_weldCount.clear();
    _m_weldCount.squeeze();
}

void MeshElement::resolveCrossReferences_()
{
    QHash<VertexKey, int> local;
    int next = 0;
    for (uint32_t& word : _m_indexDat) {
        if ((word >> 28) != 3u)
            continue;
        if (next >= _m_crossElement.size())
            break;
        const int element = _m_crossElement[next++];
        const QVector3D p = _m_owner->vertexOf(element, int(word & vertexMask));
        const VertexKey key = VertexKey::ofPosition(p);
        auto found = local.constFind(key);
        int vertex;
        if (found != local.constEnd() && found.value() != -1) {
            vertex = found.value();
        } else {
            vertex = _m_vertexDat.size();
            local.insert(key, vertex);
            _m_vertexDat.append(p);
        }
        word = static_cast<uint32_t>(vertex);
    }
    _m_crossElement.clear();
    _m_crossElement.squeeze();
}

void MeshElement::restoreWeldedOrientation_()
{
    const int words = _m_indexDat.size();
    if (_m_origVertexDat.size() != words)
        qCWarning(coreLog) << "######Error:  _m_origVertexDat size diffrent " << _m_origVertexDat.size() << words;
    const int triangles = std::min(_m_origVertexDat.size(), words) / 3;
    for (int t = 0; t < triangles; ++t) {
        const int w = 3 * t;
        if (isRemovedWord_(_m_indexDat[w]))
            continue; // removed: dropped right after
        const QVector3D before =
            QVector3D::normal(_m_origVertexDat[w], _m_origVertexDat[w + 1], _m_origVertexDat[w + 2]);
        const QVector3D after = QVector3D::normal(vertexOfWord_(_m_indexDat[w]),
                                                  vertexOfWord_(_m_indexDat[w + 1]),
                                                  vertexOfWord_(_m_indexDat[w + 2]));
        if (QVector3D::dotProduct(before, after) < 0.0f)
            std::swap(_m_indexDat[w], _m_indexDat[w + 1]);
    }
    _m_origVertexDat.clear();
    _m_origVertexDat.squeeze();
}

void MeshElement::dropRemovedTriangles_()
{
    const int slotCount = _m_indexDat.size() / 3;
    const int parts = ParallelParts::partsFor(slotCount, kCompactTrianglesPerPart);
    // Read through plain pointers: QVector's writable operator[] may detach
    // a shared array, which no two threads may do at once.
    const uint32_t* slotWords = _m_indexDat.constData();
    const int* oldIds = _m_triIds.constData();
    const int oldIdCount = _m_triIds.size();
    const auto slotBegin = [&](int part) { return int(ParallelParts::partBegin(slotCount, parts, part)); };
    // Each part counts what it keeps, so that it knows where its stretch
    // goes and all parts copy at once into fresh arrays: in place, a part's
    // writes would land on words the part before it is still reading.
    std::vector<int> keptWords(size_t(parts) + 1, 0), keptTriangles(size_t(parts) + 1, 0);
    ParallelParts::run(parts, [&](int part) {
        int words = 0, triangles = 0;
        for (int w = 3 * slotBegin(part), end = 3 * slotBegin(part + 1); w < end; ++w)
            words += !isRemovedWord_(slotWords[w]);
        for (int t = slotBegin(part), end = slotBegin(part + 1); t < end; ++t)
            triangles += !isRemovedWord_(slotWords[3 * t]);
        keptWords[size_t(part) + 1] = words;
        keptTriangles[size_t(part) + 1] = triangles;
    });
    for (int part = 0; part < parts; ++part) {
        keptWords[size_t(part) + 1] += keptWords[size_t(part)];
        keptTriangles[size_t(part) + 1] += keptTriangles[size_t(part)];
    }
    const bool carryIds = _m_triIdOn && !_m_triIds.isEmpty();
    QVector<uint32_t> words(keptWords[size_t(parts)]);
    QVector<int> ids(carryIds ? std::min(oldIdCount, keptTriangles[size_t(parts)]) : 0);
    uint32_t* wordOut = words.data();
    int* idOut = ids.data();
    const int idCount = ids.size();
    ParallelParts::run(parts, [&](int part) {
        int w = keptWords[size_t(part)];
        int k = keptTriangles[size_t(part)];
        for (int t = slotBegin(part), end = slotBegin(part + 1); t < end; ++t) {
            for (int c = 0; c < 3; ++c)
                if (!isRemovedWord_(slotWords[3 * t + c]))
                    wordOut[w++] = slotWords[3 * t + c];
            if (isRemovedWord_(slotWords[3 * t]))
                continue;
            // A kept triangle beyond the numbered ones keeps the number
            // already standing in its new place.
            if (k < idCount)
                idOut[k] = oldIds[t < oldIdCount ? t : k];
            ++k;
        }
    });
    _m_indexDat = std::move(words);
    if (carryIds)
        _m_triIds = std::move(ids);
    _m_removedTris.clear();
    _m_removedTriIds.clear();
}

void MeshElement::releaseVertexHash()
{
    _m_vertexHashPending = false;
    _m_vertexHash.clear();
    _m_weldHash = QHash<VertexKey, int>();
}

void MeshElement::triangle(int t, QVector3D corners[3], QVector3D* normal, int* flag) const
{
    const int w = 3 * t;
    for (int k = 0; k < 3; ++k)
        corners[k] = vertexOfWord_(_m_indexDat[w + k]);
    if (normal)
        *normal = QVector3D::normal(corners[0], corners[1], corners[2]);
    if (flag)
        *flag = static_cast<int>(_m_indexDat[w] >> 28);
}

int MeshElement::crossEntryOfWord_(int word) const
{
    int entry = 0;
    for (int i = 0; i < word; ++i)
        if ((_m_indexDat[i] >> 28) == 3u)
            ++entry;
    return entry;
}

void MeshElement::removeTriangle(int t)
{
    for (int k = 2; k >= 0; --k) {
        uint32_t& word = _m_indexDat[3 * t + k];
        // A corner still waiting for its cross-element vertex gives its entry
        // up, so the later ones stay matched to their words.
        if ((word >> 28) == 3u) {
            const int entry = crossEntryOfWord_(3 * t + k);
            if (entry < _m_crossElement.size())
                _m_crossElement.remove(entry);
        }
        word = (word & vertexMask) | removedFlag;
    }
    _m_removedTris.append(t);
    if (_m_triIdOn)
        _m_removedTriIds.append(t < _m_triIds.size() ? _m_triIds[t] : -1);
}

void MeshElement::startNumbering()
{
    const int n = triangleSlots();
    _m_triIdOn = true;
    _m_triIds.resize(n);
    for (int i = 0; i < n; ++i)
        _m_triIds[i] = i;
    _m_triIdCount = n;
}

void MeshElement::stopNumbering()
{
    _m_triIdOn = false;
    _m_triIdCount = 0;
    _m_triIds = QVector<int>();
    _m_removedTriIds = QVector<int>();
}

void MeshElement::markUsedVertices(QVector<char>* mask) const
{
    const int n = _m_vertexDat.size();
    mask->resize(n);
    mask->fill(0);
    for (uint32_t word : _m_indexDat) {
        const uint32_t v = word & vertexMask;
        if (v < static_cast<uint32_t>(n))
            (*mask)[int(v)] = 1;
    }
}
