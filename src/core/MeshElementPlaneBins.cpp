// Plane bins of a mesh element: every triangle filed into one bin of a
// 32-level binning along one axis, and the cursor of the plane query.
#include "core/CoreLog.h"
#include "core/MeshElement.h"

#include "core/GridMath.h"
#include "core/ParallelParts.h"

#include <algorithm>
#include <limits>

namespace {

const uint32_t emptyBin = 0x7FFFFFFFu;

// Lexicographic order along (axis, axis + 1, axis + 2).
bool lessAlong(const QVector3D& a, const QVector3D& b, int axis)
{
    for (int k = 0; k < 3; ++k) {
        const int c = (axis + k) % 3;
        if (a[c] < b[c])
            return true;
        if (!(a[c] == b[c]))
            return false;
    }
    return false;
}

// Rotates the three words, keeping the winding, so that the median corner
// along the axis comes second and the extremes first and third.
void putMedianSecond(uint32_t* w, const QVector3D& A, const QVector3D& B, const QVector3D& C, int axis)
{
    enum Order { keep, cab, bca };
    Order order;
    if (lessAlong(A, B, axis))
        order = lessAlong(C, A, axis) ? cab : (lessAlong(B, C, axis) ? keep : bca);
    else if (!lessAlong(C, B, axis)) // B <= C
        order = lessAlong(A, C, axis) ? cab : bca;
    else
        order = keep;
    const uint32_t a = w[0], b = w[1], c = w[2];
    if (order == cab) {
        w[0] = c; w[1] = a; w[2] = b;
    } else if (order == bca) {
        w[0] = b; w[1] = c; w[2] = a;
    }
}

// The triangles one thread bins at the least: fewer are binned faster by
// the calling thread alone.
const long long kTrianglesPerPart = 1 << 14;

// How many triangles a part of the mesh filed into each level, and the
// lowest and highest bin it used there.
struct LevelCounts
{
    int triangles[MeshElement::tableLevels] = {};
    int32_t lowestBin[MeshElement::tableLevels];
    int32_t highestBin[MeshElement::tableLevels];

    LevelCounts()
    {
        std::fill(lowestBin, lowestBin + MeshElement::tableLevels, std::numeric_limits<int32_t>::max());
        std::fill(highestBin, highestBin + MeshElement::tableLevels, std::numeric_limits<int32_t>::min());
    }
    void add(int level, int32_t bin)
    {
        ++triangles[level];
        lowestBin[level] = std::min(lowestBin[level], bin);
        highestBin[level] = std::max(highestBin[level], bin);
    }
    void add(const LevelCounts& other)
    {
        for (int L = 0; L < MeshElement::tableLevels; ++L) {
            triangles[L] += other.triangles[L];
            lowestBin[L] = std::min(lowestBin[L], other.lowestBin[L]);
            highestBin[L] = std::max(highestBin[L], other.highestBin[L]);
        }
    }
};

} // namespace

void MeshElement::clearAxisTables()
{
    _m_axisBins.clear();
}

void MeshElement::preProcessSlicer(int axis, double step)
{
    const int T = triangleSlots();
    _m_axisStep = static_cast<float>(step);
    _m_axisBins.clear();
    _m_axisBins.reserve(tableLevels);
    for (int L = 0; L < tableLevels; ++L)
        _m_axisBins.emplace_back(emptyBin, int(sizeof(BinChain)));
    // Sliced again, the mesh keeps its chain links: fresh memory costs a
    // page fault every 4 KB, more than the binning of those triangles.
    if (_m_axisNextSize != T) {
        _m_axisNext.reset(new int32_t[size_t(T)]);
        // Left uninitialized: each part first touches its own share.
        _m_axisNormals.reset(new float[3 * size_t(T)]);
        _m_axisNextSize = T;
    }
    _m_planeAxis = axis;

    // Every triangle is binned on its own, so the mesh is split in parts
    // binned side by side; each part also first touches its share of the
    // fresh arrays. Until the chains are linked, a triangle's link holds its
    // bin.
    const int parts = ParallelParts::partsFor(T, kTrianglesPerPart);
    std::vector<LevelCounts> partCounts(static_cast<size_t>(parts));
    std::unique_ptr<int8_t[]> levelOf(new int8_t[size_t(T)]);
    uint32_t* words = _m_indexDat.data();
    ParallelParts::run(parts, [&](int part) {
        LevelCounts& counts = partCounts[size_t(part)];
        const int end = int(ParallelParts::partBegin(T, parts, part + 1));
        for (int t = int(ParallelParts::partBegin(T, parts, part)); t < end; ++t) {
            uint32_t* w = words + 3 * t;
            const QVector3D A = vertexOfWord_(w[0]), B = vertexOfWord_(w[1]), C = vertexOfWord_(w[2]);
            putMedianSecond(w, A, B, C, axis);
            // A triangle is cut at every layer it spans: its normal is worked
            // out once, from the corners in the order the cut reads them.
            const QVector3D n = QVector3D::normal(vertexOfWord_(w[0]), vertexOfWord_(w[1]), vertexOfWord_(w[2]));
            float* normal = &_m_axisNormals[3 * size_t(t)];
            normal[0] = n.x();
            normal[1] = n.y();
            normal[2] = n.z();
            const float lo = std::min(A[axis], std::min(B[axis], C[axis]));
            const float hi = std::max(A[axis], std::max(B[axis], C[axis]));
            const int L = GridMath::floorLog2(GridMath::truncToInt64Low32((hi - lo) / _m_axisStep));
            const float centre = (hi + lo) * 0.5f;
            const int32_t bin = GridMath::truncToInt32(centre / GridMath::levelSize(L, _m_axisStep));
            _m_axisNext[t] = bin;
            levelOf[t] = static_cast<int8_t>(L);
            counts.add(L, bin);
        }
    });
    // A level holds at most one key per bin between its lowest and highest,
    // however many triangles it has.
    LevelCounts counts;
    for (const LevelCounts& part : partCounts)
        counts.add(part);
    // Room for three slots a key, the load the queries run at. Sized by the
    // triangles, a fine mesh's table took tens of megabytes that were
    // cleared and then dropped again by compact().
    for (int L = 0; L < tableLevels; ++L)
        if (counts.triangles[L] > 0) {
            const int64_t bins = int64_t(counts.highestBin[L]) - int64_t(counts.lowestBin[L]) + 1;
            _m_axisBins[L].reserve(int(3 * std::min<int64_t>(counts.triangles[L], bins)));
        }

    // In triangle order: a bin's chain lists its triangles in mesh order.
    for (int t = 0; t < T; ++t) {
        WordHash& table = _m_axisBins[levelOf[t]];
        const uint32_t key = static_cast<uint32_t>(_m_axisNext[t]);
        _m_axisNext[t] = -1;
        int slot = 0;
        if (table.find(key, slot)) {
            BinChain chain = table.valueAt<BinChain>(slot);
            _m_axisNext[chain.last] = t;
            chain.last = t;
            table.setValueAt(slot, chain);
        } else {
            const BinChain chain{t, t};
            table.insertGrowing(key, &chain);
        }
    }

    _m_planeMinLevel = tableLevels;
    _m_planeMaxLevel = 0;
    for (int L = 0; L < tableLevels; ++L) {
        WordHash& table = _m_axisBins[L];
        if (!table.hasStorage() || table.count() == 0)
            continue;
        table.compact();
        if (_m_planeMinLevel == tableLevels)
            _m_planeMinLevel = L;
        _m_planeMaxLevel = L;
    }
}

void MeshElement::startPlaneQuery(double z)
{
    _m_planeLevel = _m_planeMinLevel;
    _m_planeTri = -1;
    _m_planeNeighbour = 0;
    _m_planeHeight = static_cast<float>(z);
}

void MeshElement::nextAxisBin()
{
    while (_m_planeNeighbour < 3) {
        // Wrapping arithmetic: bins at the ends of the int range stay defined.
        const uint32_t key = static_cast<uint32_t>(_m_planeBin) + static_cast<uint32_t>(_m_planeNeighbour) - 1u;
        ++_m_planeNeighbour;
        int slot = 0;
        if (_m_planeTable->find(key, slot)) {
            _m_planeTri = _m_planeTable->valueAt<BinChain>(slot).first;
            return;
        }
    }
    _m_planeNeighbour = 0;
}

bool MeshElement::nextTriangleOnPlane(int* word, QVector3D corners[3], QVector3D* normal,
                                      QVector<QVector3D>* collect)
{
    const float z = _m_planeHeight;
    for (;;) {
        while (_m_planeTri != -1) {
            const int t = _m_planeTri;
            // Read through const access: a non-const subscript would detach
            // an index array shared with a copy another thread may be taking.
            const uint32_t* w = _m_indexDat.constData() + 3 * t;
            const QVector3D first = vertexOfWord_(w[0]);
            const QVector3D third = vertexOfWord_(w[2]);
            const float a = first[_m_planeAxis], c = third[_m_planeAxis];
            _m_planeTri = _m_axisNext[t];
            if (_m_planeTri == -1)
                nextAxisBin();
            if (std::min(a, c) <= z && z <= std::max(a, c)) {
                if (!collect) {
                    reportTriangle_(t, word, corners, normal);
                    return true;
                }
                collect->append(first);
                collect->append(third);
            }
        }
        if (_m_axisBins.empty()) {
            qCWarning(coreLog) << "Error! Do you forget preProcessSlicer() 0 ?";
            return false;
        }
        bool found = false;
        while (!found && _m_planeLevel <= _m_planeMaxLevel) {
            _m_planeTable = &_m_axisBins[_m_planeLevel];
            if (_m_planeTable->hasStorage() && _m_planeTable->count() > 0) {
                _m_planeBin = GridMath::truncToInt32(z / GridMath::levelSize(_m_planeLevel, _m_axisStep));
                nextAxisBin();
                found = _m_planeTri != -1;
            }
            ++_m_planeLevel;
        }
        if (!found)
            return false;
    }
}

void MeshElement::appendTrianglesOnPlane(float z, std::vector<QVector3D>& out) const
{
    if (indexCount() == 0 || _m_axisBins.empty())
        return;
    for (int level = _m_planeMinLevel; level <= _m_planeMaxLevel; ++level) {
        const WordHash& table = _m_axisBins[size_t(level)];
        if (!table.hasStorage() || table.count() == 0)
            continue;
        const int32_t bin = GridMath::truncToInt32(z / GridMath::levelSize(level, _m_axisStep));
        // The bin and its two neighbours, in the order nextAxisBin() takes them.
        for (uint32_t neighbour = 0; neighbour < 3; ++neighbour) {
            const uint32_t key = static_cast<uint32_t>(bin) + neighbour - 1u;
            int slot = 0;
            if (!table.find(key, slot))
                continue;
            for (int t = table.valueAt<BinChain>(slot).first; t != -1; t = _m_axisNext[t]) {
                const uint32_t* w = _m_indexDat.constData() + 3 * t;
                const QVector3D first = vertexOfWord_(w[0]);
                const QVector3D third = vertexOfWord_(w[2]);
                const float a = first[_m_planeAxis], c = third[_m_planeAxis];
                if (!(std::min(a, c) <= z && z <= std::max(a, c)))
                    continue;
                const float* normal = &_m_axisNormals[3 * size_t(t)];
                out.insert(out.end(), {first, vertexOfWord_(w[1]), third, QVector3D(normal[0], normal[1], normal[2])});
            }
        }
    }
}

void MeshElement::reportTriangle_(int t, int* word, QVector3D corners[3], QVector3D* normal) const
{
    if (word)
        *word = 3 * t;
    triangle(t, corners, normal, nullptr);
}
