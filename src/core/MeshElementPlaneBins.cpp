// Plane bins of a mesh element: every triangle filed into one bin of a
// 32-level binning along one axis, and the cursor of the plane query.
#include "core/CoreLog.h"
#include "core/MeshElementPlaneBins.h"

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
        _m_axisBins.emplace_back(emptyBin, int(sizeof(BinRange)));
    // Sliced again, the mesh keeps its records: fresh memory costs a page
    // fault every 4 KB, more than the binning of those triangles.
    if (_m_axisRecordsSize != T) {
        // Left uninitialized: each part first touches its own share.
        _m_axisRecords.reset(new PlaneRecord[size_t(T)]);
        _m_axisRecordsSize = T;
    }
    _m_planeAxis = axis;

    // Every triangle is binned on its own, so the mesh is split in parts
    // binned side by side. Each triangle's place passes through one array:
    // its bin, then its bin's slot, then its record.
    const int parts = ParallelParts::partsFor(T, kTrianglesPerPart);
    std::vector<LevelCounts> partCounts(static_cast<size_t>(parts));
    std::unique_ptr<int8_t[]> levelOf(new int8_t[size_t(T)]);
    std::unique_ptr<int32_t[]> placeOf(new int32_t[size_t(T)]);
    uint32_t* words = _m_indexDat.data();
    ParallelParts::run(parts, [&](int part) {
        LevelCounts& counts = partCounts[size_t(part)];
        const int end = int(ParallelParts::partBegin(T, parts, part + 1));
        for (int t = int(ParallelParts::partBegin(T, parts, part)); t < end; ++t) {
            uint32_t* w = words + 3 * t;
            const QVector3D A = vertexOfWord_(w[0]), B = vertexOfWord_(w[1]), C = vertexOfWord_(w[2]);
            putMedianSecond(w, A, B, C, axis);
            const float lo = std::min(A[axis], std::min(B[axis], C[axis]));
            const float hi = std::max(A[axis], std::max(B[axis], C[axis]));
            const int L = GridMath::floorLog2(GridMath::truncToInt64Low32((hi - lo) / _m_axisStep));
            const float centre = (hi + lo) * 0.5f;
            const int32_t bin = GridMath::truncToInt32(centre / GridMath::levelSize(L, _m_axisStep));
            placeOf[t] = bin;
            levelOf[t] = static_cast<int8_t>(L);
            counts.add(L, bin);
        }
    });
    // A level holds at most one key per bin between its lowest and highest,
    // however many triangles it has.
    LevelCounts counts;
    for (const LevelCounts& part : partCounts)
        counts.add(part);
    // Room for three slots a key, the load the queries run at: no table
    // fills past a third while its bins are counted, so none grows and every
    // slot found stays until the records are placed.
    for (int L = 0; L < tableLevels; ++L)
        if (counts.triangles[L] > 0) {
            const int64_t bins = int64_t(counts.highestBin[L]) - int64_t(counts.lowestBin[L]) + 1;
            _m_axisBins[L].reserve(int(3 * std::min<int64_t>(counts.triangles[L], bins)));
        }
    countBinsInto_(T, levelOf.get(), placeOf.get());
    placeRecords_(T, levelOf.get(), placeOf.get());

    // Each record is filled from its own triangle: side by side again.
    ParallelParts::run(parts, [&](int part) {
        const int end = int(ParallelParts::partBegin(T, parts, part + 1));
        for (int t = int(ParallelParts::partBegin(T, parts, part)); t < end; ++t) {
            const uint32_t* w = words + 3 * t;
            const QVector3D first = vertexOfWord_(w[0]), third = vertexOfWord_(w[2]);
            // A triangle is cut at every layer it spans: its normal is worked
            // out once, from the corners in the order the cut reads them.
            const QVector3D n = QVector3D::normal(first, vertexOfWord_(w[1]), third);
            PlaneRecord& record = _m_axisRecords[size_t(placeOf[t])];
            record.triangle = t;
            record.low = std::min(first[axis], third[axis]);
            record.high = std::max(first[axis], third[axis]);
            record.normal[0] = n.x();
            record.normal[1] = n.y();
            record.normal[2] = n.z();
        }
    });

    _m_planeMinLevel = tableLevels;
    _m_planeMaxLevel = 0;
    for (int L = 0; L < tableLevels; ++L) {
        WordHash& table = _m_axisBins[L];
        if (!table.hasStorage() || table.count() == 0)
            continue;
        // Reserved by the span of its bins, a level with few of them in use
        // would keep a table many times the size it needs.
        table.compact();
        if (_m_planeMinLevel == tableLevels)
            _m_planeMinLevel = L;
        _m_planeMaxLevel = L;
    }
}

// Counts the triangles of every bin into its slot's range end; each
// triangle's bin is replaced by its slot.
void MeshElement::countBinsInto_(int triangles, const int8_t* levelOf, int32_t* placeOf)
{
    for (int t = 0; t < triangles; ++t) {
        WordHash& table = _m_axisBins[size_t(levelOf[t])];
        const uint32_t key = static_cast<uint32_t>(placeOf[t]);
        int slot = 0;
        if (table.find(key, slot)) {
            BinRange range = table.valueAt<BinRange>(slot);
            ++range.end;
            table.setValueAt(slot, range);
        } else {
            const BinRange range{0, 1};
            slot = table.insert(key, &range);
        }
        placeOf[t] = slot;
    }
}

// Gives every bin its stretch of the records and every triangle its record
// there, in mesh order within the bin.
void MeshElement::placeRecords_(int triangles, const int8_t* levelOf, int32_t* placeOf)
{
    int32_t next = 0;
    for (WordHash& table : _m_axisBins) {
        if (!table.hasStorage())
            continue;
        for (int s = 0; s < table.capacity(); ++s) {
            if (table.isFree(s))
                continue;
            const int32_t count = table.valueAt<BinRange>(s).end;
            table.setValueAt(s, BinRange{next, next});
            next += count;
        }
    }
    for (int t = 0; t < triangles; ++t) {
        WordHash& table = _m_axisBins[size_t(levelOf[t])];
        const int slot = placeOf[t];
        BinRange range = table.valueAt<BinRange>(slot);
        placeOf[t] = range.end++;
        table.setValueAt(slot, range);
    }
}

void MeshElement::startPlaneQuery(double z)
{
    _m_planeLevel = _m_planeMinLevel;
    _m_planeRecord = _m_planeEnd = 0;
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
            const BinRange range = _m_planeTable->valueAt<BinRange>(slot);
            _m_planeRecord = range.begin;
            _m_planeEnd = range.end;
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
        while (_m_planeRecord < _m_planeEnd) {
            const PlaneRecord& record = _m_axisRecords[size_t(_m_planeRecord)];
            if (++_m_planeRecord == _m_planeEnd)
                nextAxisBin();
            if (record.low <= z && z <= record.high) {
                const int t = record.triangle;
                if (!collect) {
                    reportTriangle_(t, word, corners, normal);
                    return true;
                }
                // Read through const access: a non-const subscript would detach
                // an index array shared with a copy another thread may be taking.
                const uint32_t* w = _m_indexDat.constData() + 3 * t;
                collect->append(vertexOfWord_(w[0]));
                collect->append(vertexOfWord_(w[2]));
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
                found = _m_planeRecord < _m_planeEnd;
            }
            ++_m_planeLevel;
        }
        if (!found)
            return false;
    }
}

void MeshElement::appendTrianglesOnPlane(float z, std::vector<QVector3D>& out) const
{
    visitTrianglesOnPlane(
        z, [](const QVector3D&) { return true; },
        [&out](const QVector3D& a, const QVector3D& b, const QVector3D& c, const QVector3D& normal) {
            out.insert(out.end(), {a, b, c, normal});
        });
}

void MeshElement::reportTriangle_(int t, int* word, QVector3D corners[3], QVector3D* normal) const
{
    if (word)
        *word = 3 * t;
    triangle(t, corners, normal, nullptr);
}
