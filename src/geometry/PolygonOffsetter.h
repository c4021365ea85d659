#pragma once

#include <QVector2D>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/Vec2i.h"
#include "geometry/PolygonEdgeNodePool.h"
#include "geometry/SegmentSplitCheck.h"

class DelaunayTriangulate;
class LoopNestingEngine;
class MonotoneChainApartCheck;
class Triangulate;

// The kernel's own tool for closed outlines on the integer grid: booleans by
// operation code, offsets with rounded corners and cleaning of
// self-intersecting input. Segments are split where they cross, counted into
// a directed edge table, traced into simple loops (always turning farthest
// left) and the loops selected by nesting.
class PolygonOffsetter
{
public:
    using Path = std::vector<QVector2D>;
    using IntPath = std::vector<Vec2i>;

    explicit PolygonOffsetter(double scale = 200.0, bool flag = false);
    ~PolygonOffsetter();

    PolygonOffsetter(const PolygonOffsetter&) = delete;
    PolygonOffsetter& operator=(const PolygonOffsetter&) = delete;

    // The input's arrangement as simple loops, orientation kept.
    void setPaths(const std::vector<Path>& paths);
    void setIntPaths(const std::vector<IntPath>& paths);

    // op 3: union, 4: intersection, 0: drop nested loops running like their
    // container; the full table is that of ContourNesting.
    void combinePaths(const std::vector<Path>& paths, int op, bool clean, double tol);
    void combineIntPaths(const std::vector<IntPath>& paths, int op, bool clean, double tol);
    void combineIntPathsDropOrphanHoles(const std::vector<IntPath>& paths, int op, bool clean, double tol);
    // Segments that already meet only at their ends, traced and their loops
    // selected by op as combineIntPaths selects them: for callers that split
    // their few crossings themselves. The caller numbers the points as the
    // point table would (each distinct point by first appearance); numbers
    // come in pairs, one pair per segment running from its first point to
    // its second, into points.
    // No segment may be given twice, and no point may have more than two
    // ways out nor two running the same way: the trace then does not
    // depend on the order of a point's ways out, which are laid out as
    // given, without the edge table (left empty).
    void combineNumberedSegments(const std::vector<Vec2i>& points, const std::vector<int>& numbers, int op,
                                 bool clean, double tol);
    // Cleans the nesting of freshly traced section contours. Every mode drops
    // a clockwise contour in no other one; mode 0 drops a contour running
    // like its container, mode 2 counts windings down the nesting (+1
    // counter-clockwise, -1 clockwise) and drops a contour that reaches 2,
    // while one that reaches -1 drops its container instead. The kept
    // contours are numbered in nesting order (resultNumbers). Paths that are
    // already simple and apart skip the split and the trace, which would give
    // them back unchanged; the edge table is then left empty.
    void regularizeIntPaths(const std::vector<IntPath>& paths, int mode, bool clean, double tol);
    // The loop a path kept as it was becomes: the start of every edge of
    // non-zero length, the first of them moved to the end. take(k) is called
    // for each in that order; callers that map the loop's points back to
    // their own walk this to stay in step with the results.
    template <class Take>
    static void forEachKeptLoopPoint(const IntPath& path, Take take)
    {
        const size_t n = path.size();
        size_t first = n;
        for (size_t k = 0; k < n; ++k) {
            if (path[k + 1 == n ? 0 : k + 1] == path[k])
                continue;
            if (first == n)
                first = k;
            else
                take(k);
        }
        if (first < n)
            take(first);
    }
    // Off: every regularisation takes the split and the trace (to compare).
    void setSimpleLoopShortcut(bool on) { shortcutAllowed_ = on; }
    // Whether the last regularisation found its paths simple and apart.
    bool tookSimpleLoopShortcut() const { return shortcutTaken_; }

    // Grows (d > 0) or shrinks one outline; a clockwise path is a hole and is
    // offset on its own terms.
    void offsetPath(const Path& path, double d, double smoothness, double tol);
    // Offsets material outlines and their holes consistently by d.
    void offsetBothSides(const std::vector<Path>& paths, double d, double smoothness, double tol);

    void getResult(std::vector<Path>& out) const;
    // The summed area of the paths getResult gives, each turned round
    // first where `reversed` and closed, in the order of their points: the
    // sum polygonArea takes of each, without making them.
    double resultArea(bool reversed) const;
    void getIntResult(std::vector<IntPath>& out) const;
    void setRange(int xmin, int xmax, int ymin, int ymax);

    // Traces the edge table into closed loops appended to the results.
    void traceLoops();

    double scale() const { return scale_; }
    // The point table gives every distinct integer point an index.
    DelaunayTriangulate& pointTable() { return *pointTable_; }
private:
    // Declared ahead of the table, whose nodes it holds.
    PolygonEdgeNodePool edgeNodes_;

public:
    using EdgeTable = std::unordered_map<uint64_t, int, std::hash<uint64_t>, std::equal_to<uint64_t>,
                                         PolygonEdgeTableAllocator<std::pair<const uint64_t, int>>>;
    // Directed edge key (from << 32 | to) -> number of occurrences.
    EdgeTable edgeTable{EdgeTable::allocator_type(&edgeNodes_)};
    std::vector<IntPath> results;
    // After regularizeIntPaths: the nesting-order number of every result,
    // in result order; empty after any other operation.
    std::vector<int32_t> resultNumbers;
    // After a regularisation that found its paths simple and apart: the
    // input path each result is (with its repeated points dropped and turned
    // to start at its second point), in result order; empty otherwise.
    std::vector<int> resultSources;

private:
    struct AdjacentEdge
    {
        int to;
        int count;
    };
    // The edges out of one point, in the edge table's order.
    struct EdgeRun
    {
        AdjacentEdge* first;
        size_t length;
        size_t size() const { return length; }
        AdjacentEdge& operator[](size_t i) const { return first[i]; }
    };
    EdgeRun edgesFrom_(int point) const
    {
        const uint32_t begin = adjacencyStart_[size_t(point)];
        return {const_cast<AdjacentEdge*>(adjacentEdges_.data()) + begin, adjacencyStart_[size_t(point) + 1] - begin};
    }

    void clearResults_();
    void traceSegments_(const std::vector<Vec2i>& segmentPoints);
    void countSegments_(const std::vector<Vec2i>& segmentPoints);
    void countNumberedSegments_(const std::vector<int>& numbers);
    bool pathsSimpleAndApart_(const std::vector<IntPath>& paths);
    void takeSimpleLoops_(const std::vector<IntPath>& paths);
    void applyOperation_(int op, bool clean, double tol, bool dropOrphanHoles);
    void numberKeptLoops_();
    void cleanResults_(double tol);
    void offsetLoops_(const std::vector<Path>& paths, double d, double smoothness, std::vector<IntPath>& out);
    IntPath rawOutline_(const IntPath& loop, double r, bool inward, float arcStep) const;
    QVector2D toFloat_(const Vec2i& p) const;

    // Loop tracing.
    void traceLoops_(const std::vector<Vec2i>& points);
    void buildAdjacency_();
    template <class ForEachEdge>
    void layOutAdjacency_(ForEachEdge forEachEdge);
    void layOutNumberedSegments_(const std::vector<int>& numbers);
    void resetWalks_();
    void walkAll_();
    bool walkFrom_(int start, std::vector<int>& next);
    int chooseEdge_(int q, int before, const Vec2i& incoming) const;
    void extractLoop_(int closing);
    void dropPath_();

    double scale_;
    bool flag_;
    std::unique_ptr<Triangulate> triangulator_;
    std::unique_ptr<DelaunayTriangulate> pointTable_;
    std::unique_ptr<LoopNestingEngine> engine_;
    std::unique_ptr<MonotoneChainApartCheck> chainCheck_;
    std::unique_ptr<SegmentSplitCheck> splitCheck_;

    // Every point's edges in one list, point p's from adjacencyStart_[p]
    // up to adjacencyStart_[p + 1]: no list of its own per point.
    std::vector<AdjacentEdge> adjacentEdges_;
    std::vector<uint32_t> adjacencyStart_;
    // Where each point's next edge goes while the list is laid out.
    std::vector<uint32_t> adjacencyFill_;
    // The counts of every edge in the table, as the adjacency was laid out.
    long edgeCountTotal_ = 0;
    // The points the trace walks from in this pass and in the next.
    std::vector<int> walkStarts_;
    std::vector<int> nextWalkStarts_;
    std::vector<int> path_;
    // The way out each point of the path left by, as an index into its
    // edges.
    std::vector<int> entries_;
    // Bytes, not bits: set and cleared at every step of every walk.
    std::vector<uint8_t> onPath_;
    // The points of the running trace, by number.
    const std::vector<Vec2i>* tracePoints_ = nullptr;
    // The chains' marks of the last paths checked, when they decided.
    std::vector<uint8_t> chainMarks_;
    std::vector<uint8_t> chainSharedStarts_;
    bool chainMarksKnown_ = false;
    SegmentSplitCheck::Outcome chainOutcome_{};
    bool shortcutAllowed_ = true;
    bool shortcutTaken_ = false;
};
