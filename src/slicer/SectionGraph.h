#pragma once

#include "geometry/PointKeyTable.h"
#include "slicer/SectionGraphAdjacency.h"

#include <QVector2D>
#include <QVector3D>

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

// Points of one object's section, merged on a 1/300 mm grid, with the face
// normal of every edge. A job keeps one graph for all its layers: clear()
// keeps the memory of the point and edge lists for the next section.
class SectionGraph
{
public:
    using Edge = SectionGraphAdjacency::Edge;

    // z of the cross product of an edge direction and a face normal: which
    // side of the edge the face's outside lies on.
    static float crossZ(const QVector2D& d, const QVector3D& n) { return d.x() * n.y() - d.y() * n.x(); }

    void clear();
    int add(const QVector2D& p);
    void addEdge(int a, int b, const QVector3D& normal);
    // Indices of the triangle's cut points, each index kept at its last occurrence.
    void addTriangle(const QVector2D* cut, int count, const QVector3D& normal);
    // The same for a whole section: the triangles queued are added by
    // addQueuedTriangles() as addTriangle would add them one after another.
    // Into an empty graph the points are merged through a table sized for
    // the section; those of a section too large for it by grouping their
    // keys into buckets.
    // At most `triangles` are queued before the next addQueuedTriangles():
    // when too few to be grouped, each is added as it is queued, in the same
    // order, without the copy.
    void beginQueue(size_t triangles);
    void queueTriangle(const QVector2D* cut, int count, const QVector3D& normal)
    {
        if (addAsQueued_) {
            addTriangle(cut, count, normal);
            return;
        }
        // Set in place: a record built aside and copied in whole would wait
        // on the stores of its parts.
        QueuedTriangle& queued = queued_.emplace_back();
        queued.cut[0] = cut[0];
        queued.cut[1] = cut[1];
        queued.cut[2] = count > 2 ? cut[2] : QVector2D();
        queued.count = count;
        queued.normal = normal;
        queuedPoints_ += size_t(count);
    }
    void addQueuedTriangles();

    std::vector<QVector2D> points;
    // The ways on from every point.
    SectionGraphAdjacency adjacency;

private:
    struct QueuedTriangle
    {
        QVector2D cut[3];
        int count;
        QVector3D normal;
    };

    static int32_t gridOf_(float v);
    static uint64_t keyOf_(const QVector2D& p);
    int addKeyed_(uint64_t key, const QVector2D& p);
    int addPoint_(const QVector2D& p);
    int addRecentFirst_(const QVector2D& p);
    bool mergeQueuedByBuckets_();
    void mergeQueuedOneByOne_();
    void mergeQueuedIntoEmpty_();
    void keyQueuedPoints_();
    void prepareCellSlots_(size_t points);
    void matchRecentCells_();
    void startRecentCells_();
    struct RecentCell;
    RecentCell& recentCellOf_(uint64_t cell);
    void bucketUnmatchedCells_();
    void matchWithinBuckets_();
    static uint64_t mixed_(uint64_t cell);
    size_t bucketOf_(uint64_t cell) const;
    void indexPoints_();
    void linkCutPoints_(const int* raw, int count, const QVector3D& normal);
    void linkPair_(int a, int b, const QVector3D& normal);
    void meetEdge_(int a, int b, Edge& ab, const QVector3D& normal);

    PointKeyTable<int> index_;
    // Points merged in bulk are not in the table until add() needs them.
    bool indexBehind_ = false;
    bool addAsQueued_ = false;
    std::vector<QueuedTriangle> queued_;
    size_t queuedPoints_ = 0;
    // A queued point's grid cell and queue number.
    struct CellPoint
    {
        uint64_t cell;
        uint32_t at;
    };
    // The latest point of each of a few grid cells: its index in the graph
    // or, while a large section is merged, its queue number. Small enough
    // to stay in the nearest cache.
    struct RecentCell
    {
        uint64_t cell;
        uint32_t at;
        // Live when equal to recentStamp_.
        uint32_t stamp;
    };
    static constexpr int recentCellBits = 10;
    std::array<RecentCell, size_t(1) << recentCellBits> recentCells_{};
    uint32_t recentStamp_ = 1;
    // The points the latest cells did not match, in queue order and then
    // by bucket; where each bucket starts, then where it ends.
    std::vector<CellPoint> unmatched_, bucketed_;
    std::vector<uint32_t> bucketStart_;
    int bucketBits_ = 1;
    // Per queued point: the earlier point with its key (itself when first)
    // and its index in the graph.
    std::vector<uint32_t> sameAs_;
    std::vector<int> ids_;
    // The grid cells of a small section merged into an empty graph: each
    // slot holds a point's index, the point's cell is kept by index. A
    // table sized for the section before it starts, four bytes a slot, so
    // that it stays in the near caches, a look-up never waits on growth
    // and rarely probes twice. A small section has fewer points than the
    // index can count.
    struct CellSlot
    {
        uint16_t id;
        // Live when equal to cellStamp_.
        uint16_t stamp;
    };
    std::vector<CellSlot> cellSlots_;
    // The merged points before they are copied into `points`.
    std::vector<QVector2D> mergedPoints_;
    std::vector<uint64_t> slotCells_;
    std::vector<uint64_t> queuedCells_;
    uint16_t cellStamp_ = 1;
    int cellBits_ = 0;
};
