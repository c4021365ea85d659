// XY grid of a mesh element: every triangle filed into one cell of a
// 32-level grid by the centre of its XY box, per-level and per-column boxes
// for early rejection, and the cursor of the column and box queries.
#include "core/CoreLog.h"
#include "core/MeshElement.h"

#include "core/Box2f.h"
#include "core/Box3f.h"
#include "core/GridMath.h"

#include <QVector2D>

namespace {

const uint32_t emptyCell = 0xFFFFFFFFu;

// Cell numbers are clamped to what the 16-bit halves of a cell key hold, so
// far-away cells share the edge cells instead of aliasing cells elsewhere.
// Clamping keeps the order of numbers, and both the build and the query clamp,
// so a query still reaches every cell its range covers. Rows stop one short
// of the top so that no cell key equals the table's empty marker.
const int minCell = -32768;
const int maxColumn = 32767;
const int maxRow = 32766;

// The cast truncates toward zero, so quotients from -0.9 to 0.9 all land in cell 0. Clamping comes
// before the cast because converting a float outside the int range is undefined.
int cellNumber(float quotient, int highest)
{
    // Only a NaN differs from itself; it would pass through to an undefined cast, so it is filed
    // in cell 0.
    if (quotient != quotient)
        return 0;
    const float clamped = std::min(std::max(quotient, float(minCell)), float(highest));
    return static_cast<int>(clamped);
}

// Brings a cell number widened by one neighbour back into 16 bits. It serves columns as well as
// rows, and a row bound may become 32767 here, which no filed triangle has.
int clampCode(int row)
{
    return std::min(std::max(row, minCell), maxColumn);
}

uint32_t columnKey(int column)
{
    return static_cast<uint32_t>(column) << 16;
}

// The row is offset by 0x8000 so that rows of one column give consecutive ascending keys: column
// 2, row -1 is 0x00027FFF and row 0 is 0x00028000. setUpColumnScan_() relies on this.
uint32_t cellKey(int column, int row)
{
    return columnKey(column) | static_cast<uint32_t>(row + 0x8000);
}

} // namespace

// Emptying the cell tables is enough to mark the grid as absent, since nextTriangleInBox() tests
// just these.
void MeshElement::clearXYGrid()
{
    _m_gridCells.clear();
}

void MeshElement::preProcessSliceXY(double cellSize)
{
    const int T = triangleSlots();
    _m_gridStep = static_cast<float>(cellSize);
    _m_gridCells.clear();
    _m_gridColumns.clear();
    _m_gridCells.reserve(tableLevels);
    _m_gridColumns.reserve(tableLevels);
    for (int L = 0; L < tableLevels; ++L) {
        _m_gridCells.emplace_back(emptyCell, int(sizeof(CellChain)));
        _m_gridColumns.emplace_back(emptyCell, int(sizeof(CellBox)));
    }
    _m_levelBoxes = QVector<CellBox>(tableLevels);
    // Links the triangles of a cell by number, with -1 ending a chain.
    _m_gridNext = QVector<int>(T, -1);
    // Starts as an inverted box, so the first triangle sets both ends of each axis.
    _m_bounds[0] = _m_bounds[1] = _m_bounds[2] = FLT_MAX;
    _m_bounds[3] = _m_bounds[4] = _m_bounds[5] = -FLT_MAX;

    struct Filed
    {
        uint32_t key;
        int level;
        QVector3D lo, hi;
    };
    // Filing takes two passes: the first works out each triangle's key and counts the levels, so
    // that the tables can be sized before the second inserts anything.
    std::vector<Filed> filed(static_cast<size_t>(T));
    int perLevel[tableLevels] = {};
    for (int t = 0; t < T; ++t) {
        QVector3D c[3];
        triangle(t, c, nullptr, nullptr);
        QVector3D lo = c[0], hi = c[0];
        for (int k = 1; k < 3; ++k)
            for (int a = 0; a < 3; ++a) {
                lo[a] = std::min(lo[a], c[k][a]);
                hi[a] = std::max(hi[a], c[k][a]);
            }
        for (int a = 0; a < 3; ++a) {
            _m_bounds[a] = std::min(_m_bounds[a], lo[a]);
            _m_bounds[3 + a] = std::max(_m_bounds[3 + a], hi[a]);
        }
        const int32_t spanX = GridMath::truncToInt32((hi.x() - lo.x()) / _m_gridStep);
        const int32_t spanY = GridMath::truncToInt32((hi.y() - lo.y()) / _m_gridStep);
        // The longer side picks the level: a box 5 steps by 2 is filed by the 5.
        const int L = GridMath::floorLog2(static_cast<uint32_t>(std::max(spanX, spanY)));
        const float size = GridMath::levelSize(L, _m_gridStep);
        const int column = cellNumber(((hi.x() + lo.x()) * 0.5f) / size, maxColumn);
        const int row = cellNumber(((hi.y() + lo.y()) * 0.5f) / size, maxRow);
        filed[t] = Filed{cellKey(column, row), L, lo, hi};
        ++perLevel[L];
        _m_levelBoxes[L].extend(lo, hi);
    }

    for (int L = 0; L < tableLevels; ++L)
        if (perLevel[L] > 0) {
            // A level cannot have more distinct cells or columns than triangles, so twice the
            // triangle count leaves spare slots even if no two share a cell.
            _m_gridCells[L].reserve(2 * perLevel[L]);
            _m_gridColumns[L].reserve(2 * perLevel[L]);
        }

    for (int t = 0; t < T; ++t) {
        const Filed& f = filed[t];
        WordHash& cells = _m_gridCells[f.level];
        int slot = 0;
        if (cells.find(f.key, slot)) {
            CellChain chain = cells.valueAt<CellChain>(slot);
            chain.minZ = std::min(chain.minZ, f.lo.z());
            chain.maxZ = std::max(chain.maxZ, f.hi.z());
            // Appending at the tail keeps mesh order. Triangles 4, 9 and 12 in one cell give first
            // 4, last 12, and links 4 to 9, 9 to 12, 12 to -1.
            _m_gridNext[chain.last] = t;
            chain.last = t;
            cells.setValueAt(slot, chain);
        } else {
            const CellChain chain{t, t, f.lo.z(), f.hi.z()};
            cells.insertGrowing(f.key, &chain);
        }
        WordHash& columns = _m_gridColumns[f.level];
        // Dropping the row half leaves exactly what columnKey() gives, which is how
        // columnOverlapsQuery_() finds the box.
        const uint32_t colKey = f.key & 0xFFFF0000u;
        if (columns.find(colKey, slot)) {
            CellBox box = columns.valueAt<CellBox>(slot);
            box.extend(f.lo, f.hi);
            columns.setValueAt(slot, box);
        } else {
            CellBox box;
            box.extend(f.lo, f.hi);
            columns.insertGrowing(colKey, &box);
        }
    }

    // With no triangles these values stay as they are, and the level loop of a query, running from
    // 32 up to 0, never starts.
    _m_gridMinLevel = tableLevels;
    _m_gridMaxLevel = 0;
    for (int L = 0; L < tableLevels; ++L) {
        if (!_m_gridCells[L].hasStorage() || _m_gridCells[L].count() == 0)
            continue;
        // The tables were sized by triangles, which may far outnumber the cells. Keys may move now
        // because no slot number was kept from the filing.
        _m_gridCells[L].compact();
        _m_gridColumns[L].compact();
        if (_m_gridMinLevel == tableLevels)
            _m_gridMinLevel = L;
        _m_gridMaxLevel = L;
    }
}

// Call it after preProcessSliceXY(), whose lowest level it copies. The element has one box cursor,
// so a new query abandons the one in progress.
void MeshElement::startColumnQuery(const QVector2D& min, const QVector2D& max, float minZ, float maxZ)
{
    _m_queryMin[0] = min.x();
    _m_queryMin[1] = min.y();
    _m_queryMax[0] = max.x();
    _m_queryMax[1] = max.y();
    _m_queryMinZ = minZ;
    _m_queryMaxZ = maxZ;
    // Only this exact pair of limits turns off the Z tests on cells and triangles.
    _m_queryNoZ = minZ == -FLT_MAX && maxZ == FLT_MAX;
    _m_gridLevel = _m_gridMinLevel;
    _m_gridTri = -1;
}

void MeshElement::startBoxQuery(const QVector3D& min, const QVector3D& max)
{
    startColumnQuery(min.toVector2D(), max.toVector2D(), min.z(), max.z());
}

bool MeshElement::queryOverlaps_(const CellBox& box) const
{
    return box.overlaps(_m_queryMin[0], _m_queryMax[0], _m_queryMin[1], _m_queryMax[1], _m_queryMinZ,
                        _m_queryMaxZ);
}

// Boxes that merely touch count as overlapping.
bool MeshElement::overlapsRect(const Box2f& rect) const
{
    return !(_m_bounds[0] > rect.maxX || rect.minX > _m_bounds[3] || _m_bounds[1] > rect.maxY
             || rect.minY > _m_bounds[4]);
}

bool MeshElement::overlapsBox(const Box3f& box) const
{
    return !(_m_bounds[0] > box.maxX || box.minX > _m_bounds[3] || _m_bounds[1] > box.maxY
             || box.minY > _m_bounds[4] || _m_bounds[2] > box.maxZ || box.minZ > _m_bounds[5]);
}

// A triangle misses only if all its corners lie strictly beyond the same side, so some that do not
// touch the box are still reported. Against the square 0 to 1, the triangle (0,3), (3,0), (3,3)
// passes although it stays clear of it.
bool MeshElement::triangleMissesQuery_(int t) const
{
    QVector3D p[3];
    triangle(t, p, nullptr, nullptr);
    auto allAbove = [&p](int axis, float limit) {
        return p[0][axis] > limit && p[1][axis] > limit && p[2][axis] > limit;
    };
    auto allBelow = [&p](int axis, float limit) {
        return p[0][axis] < limit && p[1][axis] < limit && p[2][axis] < limit;
    };
    if (!_m_queryNoZ && (allAbove(2, _m_queryMaxZ) || allBelow(2, _m_queryMinZ)))
        return true;
    return allAbove(0, _m_queryMax[0]) || allBelow(0, _m_queryMin[0]) || allAbove(1, _m_queryMax[1])
        || allBelow(1, _m_queryMin[1]);
}

// The stored box spans the triangles themselves, which may reach past the column's own strip. A
// column without triangles has no entry.
bool MeshElement::columnOverlapsQuery_(int column) const
{
    int slot = 0;
    if (!_m_gridColumnTable->find(columnKey(column), slot))
        return false;
    return queryOverlaps_(_m_gridColumnTable->valueAt<CellBox>(slot));
}

// Needs a cell table with storage, as the capacity is a divisor.
void MeshElement::setUpColumnScan_(int column)
{
    const float w = _m_gridCellSize;
    _m_colCur = column;
    // Triangles are filed by centre, so one in a neighbouring row can reach into the query. With
    // cells of 10 and Y from 25 to 47, rows 2 to 4 widen to 1 to 5.
    _m_rowLow = clampCode(cellNumber(_m_queryMin[1] / w, maxRow) - 1) + 0x8000;
    _m_rowHigh = clampCode(cellNumber(_m_queryMax[1] / w, maxRow) + 1) + 0x8000;
    _m_keyLow = static_cast<int32_t>(columnKey(column) | static_cast<uint32_t>(_m_rowLow));
    _m_keyHigh = static_cast<int32_t>(columnKey(column) | static_cast<uint32_t>(_m_rowHigh));
    const int capacity = _m_gridCellTable->capacity();
    _m_scanHome = static_cast<int32_t>(static_cast<uint32_t>(_m_keyLow) % static_cast<uint32_t>(capacity));
    // Consecutive keys have consecutive homes, so this is the distance from the first home to the
    // last: 4 for rows 1 to 5.
    _m_scanLeft = _m_keyHigh - _m_keyLow;
    // Every wanted key sits in the run of occupied slots that starts at its
    // home, so the scan reaches up to the first free slot past the last home.
    while (_m_scanLeft < capacity && !_m_gridCellTable->isFree((_m_scanHome + _m_scanLeft) % capacity))
        ++_m_scanLeft;
    // When the range is wider than the table, one full pass suffices; more would visit a cell
    // twice and report its triangles again.
    _m_scanLeft = std::min(_m_scanLeft, capacity);
}

// Moves on to the next cell with a chain to read, going through the current column's slots from
// the back and then through later columns. Leaves -1 in _m_gridTri once the level is exhausted.
void MeshElement::nextGridCell()
{
    const int capacity = _m_gridCellTable->capacity();
    for (;;) {
        while (_m_scanLeft > 0) {
            --_m_scanLeft;
            const int s = (_m_scanHome + _m_scanLeft) % capacity;
            if (_m_gridCellTable->isFree(s))
                continue;
            const int32_t key = static_cast<int32_t>(_m_gridCellTable->keyAt(s));
            // The scanned run can also hold keys of other columns that share these slots.
            if (key < _m_keyLow || key > _m_keyHigh)
                continue;
            _m_scanSlot = s;
            const CellChain cell = _m_gridCellTable->valueAt<CellChain>(s);
            if (!_m_queryNoZ && (_m_queryMinZ > cell.maxZ || cell.minZ > _m_queryMaxZ))
                continue;
            _m_gridTri = cell.first;
            return;
        }
        ++_m_colCur;
        while (_m_colCur <= _m_colLast && !columnOverlapsQuery_(_m_colCur))
            ++_m_colCur;
        if (_m_colCur > _m_colLast)
            break;
        setUpColumnScan_(_m_colCur);
    }
    _m_gridTri = -1;
}

// Without collect, each call gives one triangle and returns true until none is left. With collect,
// a single call appends the corners of all remaining triangles and returns false, leaving the
// other outputs untouched.
bool MeshElement::nextTriangleInBox(int* word, QVector3D corners[3], QVector3D* normal,
                                    QVector<QVector3D>* collect)
{
    for (;;) {
        while (_m_gridTri != -1) {
            const int t = _m_gridTri;
            // The cursor moves on before the triangle is tested, so the next call resumes
            // correctly after an early return.
            _m_gridTri = _m_gridNext[t];
            if (_m_gridTri == -1)
                nextGridCell();
            if (triangleMissesQuery_(t))
                continue;
            if (!collect) {
                reportTriangle_(t, word, corners, normal);
                return true;
            }
            QVector3D p[3];
            triangle(t, p, nullptr, nullptr);
            collect->append(p[0]);
            collect->append(p[1]);
            collect->append(p[2]);
        }
        if (_m_gridCells.empty()) {
            qCWarning(coreLog) << "Error! Do you forget preProcessSliceXY() 1 ?";
            return false;
        }
        bool found = false;
        while (!found && _m_gridLevel <= _m_gridMaxLevel) {
            _m_gridCellTable = &_m_gridCells[_m_gridLevel];
            _m_gridColumnTable = &_m_gridColumns[_m_gridLevel];
            if (_m_gridCellTable->hasStorage() && _m_gridCellTable->count() > 0
                && queryOverlaps_(_m_levelBoxes[_m_gridLevel])) {
                _m_gridCellSize = GridMath::levelSize(_m_gridLevel, _m_gridStep);
                // Clamped again after widening: column -32769 would otherwise wrap to the key of
                // column 32767.
                _m_colFirst = clampCode(cellNumber(_m_queryMin[0] / _m_gridCellSize, maxColumn) - 1);
                _m_colLast = clampCode(cellNumber(_m_queryMax[0] / _m_gridCellSize, maxColumn) + 1);
                for (int c = _m_colFirst; c <= _m_colLast && !found; ++c) {
                    if (!columnOverlapsQuery_(c))
                        continue;
                    setUpColumnScan_(c);
                    nextGridCell();
                    found = _m_gridTri != -1;
                    // One starting column is enough, because nextGridCell() itself continues up to
                    // _m_colLast.
                    break;
                }
            }
            // Stepped even when a cell was found, so the search resumes at the following level
            // once this one is used up.
            ++_m_gridLevel;
        }
        if (!found)
            return false;
    }
}
