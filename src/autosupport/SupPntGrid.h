#pragma once

#include <QVector2D>
#include <QVector3D>

#include <cstdint>
#include <vector>

// What lies between two consecutive surface crossings of a column.
enum CrossingKind : uint8_t {
    // Empty space whose upper end faces down (an underside, or the ceiling).
    Underside = 1,
    // Material whose upper end faces up.
    Topside = 2,
    // The surfaces at the two ends do not pair up.
    Mixed = 3,
};

namespace CrossingFlag {
enum : uint32_t {
    CeilingGap = 0x1,
    Overhang = 0x2,
    NoOverhang = 0x8,
    Unmatched = 0x10,
    Edge = 0x20,
    Sandwiched = 0x40,
    LowPoint = 0x100,
    Covered = 0x200,
    LineMinimum = 0x800,
    CoveredByMinimum = 0x1000,
    EdgePatch = 0x2000,
    EdgePatchCentre = 0x4000,
    Chosen = 0x8000,
    ExistingSupport = 0x10000,
    NearExistingSupport = 0x20000,
    Marked = 0x40000,
    InArea = 0x80000,
    // What survives into a determination that reuses the previous one.
    KeptOnReuse = CeilingGap | Unmatched | Edge | LowPoint,
};
}

// One interval of a column's centre line, with the crossing at its top.
struct SupPntCrossing
{
    float zLow = 0.0f;
    float zHigh = 0.0f;
    QVector3D point;
    QVector3D normal;
    // Per neighbour direction the matching crossing of that column, -1 none.
    int links[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    // Per direction the neighbour's solid intervals overlapping this one
    // (topside crossings only), ascending.
    std::vector<int> solidLinks[8];
    uint8_t kind = Mixed;
    uint32_t flags = 0;
    // Scratch of the floods and chain walks.
    uint8_t mark = 0;
    uint8_t linkCount = 0;
};

// One sample column. The scratch fields are back at their defaults whenever
// no region fill or query is running.
struct SupPntCell
{
    std::vector<SupPntCrossing> crossings; // lowest interval first
    bool inWindow = false;
    bool inRegion = false;
    int regionCrossing = -1;
    int blockedCount = 0;
};

// The square cells over a model's footprint, stored x-major: column ix,
// row iy is cell ix * countY + iy.
struct SupPntGrid
{
    double cellSizeX = 0.0;
    double cellSizeY = 0.0;
    int countX = 0;
    int countY = 0;
    float originX = 0.0f;
    float originY = 0.0f;
    std::vector<SupPntCell> cells;

    int cellCount() const { return countX * countY; }
    // Quotients in double, truncated toward zero; not bounds checked.
    int cellIndexOf(float x, float y) const;
    // Whether the point's column and row both lie inside the grid.
    bool containsPoint(float x, float y) const;
    // Whether a cell index computed from offsets lies inside the grid.
    bool containsCell(int cell) const;
    QVector2D cellCentre(int cell) const;
};

// The crossing whose interval overlaps [from, to]; -1 when none does.
int findCrossingIndex(const SupPntCell& cell, float from, float to);

// One determined support point.
struct SupPntRecord
{
    QVector3D point;
    QVector3D normal;
    // Half the material above the point: 0 under another underside, 1e9 with
    // nothing above or for a low point.
    float halfThickness = 0.0f;
    int flags = 0;
};

struct LineMinimumEntry
{
    int cell = -1;
    int crossing = -1;
    float height = 0.0f;
};
