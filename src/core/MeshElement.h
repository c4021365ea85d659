#pragma once

#include "core/CellBox.h"
#include "core/Hash.h"
#include "core/VertexIndexTable.h"
#include "core/VertexKey.h"

#include <QHash>
#include <QVector>
#include <QVector3D>
#include <cstdint>
#include <memory>
#include <vector>

class ElementMesh;
class QOpenGLBuffer;
struct Box2f;
struct Box3f;

// One block of an ElementMesh: an indexed triangle list of bounded size, its
// vertex merge tables, removal bookkeeping, the optional initial numbering of
// its triangles, GPU buffer handles, and the plane-bin and XY-grid tables with
// their query cursors.
//
// Index words: bits 0-27 the vertex number, bits 28-31 a flag (1 = corner of a
// removed triangle, 3 = vertex of another element until finalized). Readers
// always mask with vertexMask.
class MeshElement
{
public:
    static constexpr uint32_t vertexMask = 0x0FFFFFFFu;
    static constexpr uint32_t removedFlag = 0x10000000u;
    static constexpr uint32_t crossFlag = 0x30000000u;
    static constexpr int tableLevels = 32;

    // Value of a plane-bin slot: where the bin's triangles lie in the plane
    // records, [begin, end).
    struct BinRange
    {
        int32_t begin;
        int32_t end;
    };
    // What a plane query reads of a triangle. A bin's records lie side by
    // side in mesh order: a query reads them in one sweep and skips the
    // triangles the plane misses without fetching their corners.
    struct PlaneRecord
    {
        int32_t triangle;
        // The span along the axis, from the first and third corners.
        float low;
        float high;
        // The normal (x, y, z), as triangle() gives it once the bins are made.
        float normal[3];
    };
    // Value of a grid cell slot.
    struct CellChain
    {
        int32_t first;
        int32_t last;
        float minZ;
        float maxZ;
    };
    using WordHash = Hash<HashKeyKinds::Word>;

    explicit MeshElement(ElementMesh* owner);
    ~MeshElement();
    MeshElement(const MeshElement&) = delete;
    MeshElement& operator=(const MeshElement&) = delete;

    int vertexCount() const { return _m_vertexDat.size(); }
    int indexCount() const { return _m_indexDat.size(); }
    int triangleSlots() const { return _m_indexDat.size() / 3; }

    // --- vertex store -------------------------------------------------------
    void addVertex(const QVector3D& p);
    // addVertex for each of n positions in turn.
    void addVertices(const QVector3D* p, int n);
    void addVertexWelded(const QVector3D& p, float tolerance);
    void finalizeVertices();
    void releaseVertexHash();
    void triangle(int t, QVector3D corners[3], QVector3D* normal, int* flag) const;
    void removeTriangle(int t);
    void startNumbering();
    void stopNumbering();
    // Sets 1 for every vertex some index word names, 0 for the others.
    void markUsedVertices(QVector<char>* mask) const;

    // --- plane bins ---------------------------------------------------------
    void preProcessSlicer(int axis, double step);
    void clearAxisTables();
    void startPlaneQuery(double z);
    bool nextTriangleOnPlane(int* word, QVector3D corners[3], QVector3D* normal,
                             QVector<QVector3D>* collect);
    // Appends the three corners and the normal of every triangle the plane
    // query would give for z, in its order. Keeps no cursor, so several
    // threads may read one element's bins at once while nothing rebins it.
    void appendTrianglesOnPlane(float z, std::vector<QVector3D>& out) const;
    // The same triangles in the same order handed one by one to
    // visit(a, b, c, normal), those that wanted(normal) turns down without
    // their corners being read: a caller cuts each while its corners are
    // still in cache instead of copying them all out first. Defined in
    // MeshElementPlaneBins.h.
    template <typename Wanted, typename Visit>
    void visitTrianglesOnPlane(float z, Wanted wanted, Visit visit) const;

    // --- XY grid ------------------------------------------------------------
    void preProcessSliceXY(double cellSize);
    void clearXYGrid();
    void startColumnQuery(const QVector2D& min, const QVector2D& max, float minZ, float maxZ);
    void startBoxQuery(const QVector3D& min, const QVector3D& max);
    bool nextTriangleInBox(int* word, QVector3D corners[3], QVector3D* normal,
                           QVector<QVector3D>* collect);
    bool overlapsRect(const Box2f& rect) const;
    bool overlapsBox(const Box3f& box) const;

    QVector<QVector3D> _m_vertexDat;
    QVector<uint32_t> _m_indexDat;
    QVector3D _m_highlightColor;
    bool _m_needUpload = false;
    QOpenGLBuffer* _m_vertexBuffer = nullptr;
    QOpenGLBuffer* _m_indexBuffer = nullptr;
    VertexIndexTable _m_vertexHash;
    QHash<VertexKey, int> _m_weldHash;
    QVector<int> _m_weldCount;
    QVector<float> _m_renderDat;
    QVector<int> _m_removedTris;
    bool _m_triIdOn = false;
    int _m_triIdCount = 0;
    QVector<int> _m_triIds;
    QVector<int> _m_removedTriIds;
    std::vector<WordHash> _m_axisBins;
    // Every triangle's record, bin after bin.
    std::unique_ptr<PlaneRecord[]> _m_axisRecords;
    int _m_axisRecordsSize = 0;
    std::vector<WordHash> _m_gridCells;
    QVector<CellBox> _m_levelBoxes;
    std::vector<WordHash> _m_gridColumns;
    QVector<int> _m_gridNext;
    QVector<QVector3D> _m_origVertexDat;
    QVector<int16_t> _m_crossElement;
    float _m_axisStep = 0.0f;
    float _m_gridStep = 0.0f;
    ElementMesh* _m_owner;
    uint32_t _m_pendingIndex[3] = {0, 0, 0};
    QVector3D _m_pendingCorner[3];
    int _m_pendingElement[3] = {-1, -1, -1};
    int _m_pendingCount = 0;
    // The merge table was skipped by a bulk merge: it is built again from the
    // vertices before the next single corner is merged.
    bool _m_vertexHashPending = false;

    // Plane cursor.
    int32_t _m_planeAxis = 2;
    int32_t _m_planeLevel = 0;
    int32_t _m_planeMinLevel = tableLevels;
    int32_t _m_planeMaxLevel = 0;
    WordHash* _m_planeTable = nullptr;
    // The records of the current bin left to read: [_m_planeRecord, _m_planeEnd).
    int32_t _m_planeRecord = 0;
    int32_t _m_planeEnd = 0;
    int32_t _m_planeNeighbour = 0;
    float _m_planeHeight = 0.0f;
    int32_t _m_planeBin = 0;

    float _m_bounds[6] = {0, 0, 0, 0, 0, 0}; // min x, y, z, max x, y, z

    // Box cursor.
    int32_t _m_gridLevel = 0;
    int32_t _m_gridMinLevel = tableLevels;
    int32_t _m_gridMaxLevel = 0;
    WordHash* _m_gridCellTable = nullptr;
    WordHash* _m_gridColumnTable = nullptr;
    int32_t _m_gridTri = -1;
    float _m_queryMin[2] = {0, 0};
    float _m_queryMax[2] = {0, 0};
    float _m_queryMinZ = 0.0f;
    float _m_queryMaxZ = 0.0f;
    bool _m_queryNoZ = false;
    float _m_gridCellSize = 0.0f;
    int32_t _m_colFirst = 0;
    int32_t _m_colLast = 0;
    int32_t _m_colCur = 0;
    int32_t _m_rowLow = 0;
    int32_t _m_rowHigh = 0;
    int32_t _m_keyLow = 0;
    int32_t _m_keyHigh = 0;
    int32_t _m_scanHome = 0;
    int32_t _m_scanLeft = 0;
    int32_t _m_scanSlot = 0;

private:
    bool mergesInBulk_(int n) const;
    void rebuildVertexHash_();
    void appendCornerWords_();
    void ensureWeldCounts_();
    void accumulateWelded_(int vertex, const QVector3D& p);
    int crossEntryOfWord_(int word) const;
    void averageWeldedVertices_();
    void resolveCrossReferences_();
    void restoreWeldedOrientation_();
    void dropRemovedTriangles_();
    static bool isRemovedWord_(uint32_t word) { return (word >> 28) == 1u; }
    // A word not resolved yet (or of a removed cross-element corner) may name
    // no vertex of this element; it reads as the origin instead of past the end.
    QVector3D vertexOfWord_(uint32_t word) const
    {
        const uint32_t v = word & vertexMask;
        return v < uint32_t(_m_vertexDat.size()) ? _m_vertexDat[int(v)] : QVector3D();
    }
    void reportTriangle_(int t, int* word, QVector3D corners[3], QVector3D* normal) const;

    void nextAxisBin();
    void countBinsInto_(int triangles, const int8_t* levelOf, int32_t* placeOf);
    void placeRecords_(int triangles, const int8_t* levelOf, int32_t* placeOf);
    void nextGridCell();
    bool columnOverlapsQuery_(int column) const;
    void setUpColumnScan_(int column);
    bool triangleMissesQuery_(int t) const;
    bool queryOverlaps_(const CellBox& box) const;
};
