#pragma once

#include <QVector2D>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/Vec2i.h"
#include "geometry/DelaunayTriangulate.h"
#include "geometry/QuadTreeIntBase.h"
#include "geometry/QuadTreeIntDataBase.h"
#include "geometry/SegmentSplitCheck.h"
#include "geometry/TriangulateItemPool.h"

// Region flags of a triangle; single bits so that callers select by mask.
struct TriangulateTri
{
    enum Flag : uint8_t { Unvisited = 0, Outside = 1, Hole = 2, Solid = 4, Removed = 8 };

    int32_t i0;
    int32_t i1;
    int32_t i2;
    uint8_t flag;
};

// Point and segment items of the path intake's spatial index.
class TriangulatePathPnt : public QuadTreeIntDataBase
{
public:
    explicit TriangulatePathPnt(const Vec2i& p) : point(p) {}
    Vec2i point;
};

class TriangulatePathSeg : public QuadTreeIntDataBase
{
public:
    TriangulatePathSeg(const Vec2i& a, const Vec2i& b) : p1(a), p2(b) {}
    Vec2i p1;
    Vec2i p2;
    bool dead = false;
    // False only where the intake knows the search would find nothing: no
    // path point strictly inside, no segment crossing it.
    bool mayHoldPoint = true;
    bool mayCross = true;
    // An edge of the paths taken in, whose start is one of their points.
    bool pathEdge = false;
    // An edge of the paths taken in: its number among them; -1 for a piece.
    int32_t pathEdgeNumber = -1;
};

class TriangulatePathPntTree : public QuadTreeIntBase
{
public:
    using QuadTreeIntBase::QuadTreeIntBase;
};

class TriangulatePathSegTree : public QuadTreeIntBase
{
public:
    using QuadTreeIntBase::QuadTreeIntBase;
};

// Constrained triangulation of planar regions bounded by closed outlines:
// the outlines are cleaned into segments that meet only at their ends, their
// end points triangulated, every segment forced in as an edge, and each
// triangle flagged outside, solid or hole by the even-odd rule.
class Triangulate
{
public:
    explicit Triangulate(double scale = 200.0, bool raw = false);
    ~Triangulate();

    Triangulate(const Triangulate&) = delete;
    Triangulate& operator=(const Triangulate&) = delete;

    void clear();

    // Path intake: fills segPnts with segments that meet only at end points.
    void preprocessPathSegs(const std::vector<Vec2i>& segPairs, bool computeRange);
    void preprocessIntPaths(const std::vector<std::vector<Vec2i>>& paths, bool computeRange);
    // Points that are not finite or far out of range are left out.
    void preprocessPaths(const std::vector<std::vector<QVector2D>>& paths, bool computeRange);
    void setRange(int xmin, int xmax, int ymin, int ymax);
    void setRecordSplitPnts(bool on) { recordSplit_ = on; }
    // The split check's answer and marks for the paths of the next integer
    // intake, found by the caller: the intake takes them instead of checking
    // again. Dropped by that intake and by clear().
    // sharedStarts tells, per edge, whether another edge starts at its start
    // (at least every such edge); given, the intake numbers the points of
    // segPnts as well.
    void takeSplitCheck(SegmentSplitCheck::Outcome outcome, std::vector<uint8_t>& marks,
                        std::vector<uint8_t>& sharedStarts);
    // Whether the last intake numbered its segments' points: segPntNumbers
    // has one number per entry of segPnts, given in the order a table of
    // distinct points would give them as it met the entries, and
    // numberedPnts the points by their numbers.
    bool numberedSegPnts() const { return numbered_; }
    // Whether the last integer intake found its paths already simple and
    // apart: nothing split, no point shared by two edges' starts. The cleaned
    // segments are then exactly the paths' own edges.
    bool intakeKeptSimpleLoops() const { return simpleLoops_; }

    void run();
    void triangulatePaths(const std::vector<std::vector<QVector2D>>& paths, bool computeRange);
    void triangulatePath(const std::vector<QVector2D>& path, bool computeRange);

    void getTriIndices(int mask, std::vector<int>& out) const;
    void getTriIntPnts(int mask, std::vector<Vec2i>& out) const;
    void getTriPnts(int mask, std::vector<QVector2D>& out) const;

    const std::vector<TriangulateTri>& triangles() const { return triangles_; }
    double scale() const { return scale_; }
    bool isRaw() const { return raw_; }

    // Inserted by callers between intake and run: edges that must appear.
    std::unordered_set<int64_t> constraintEdges;
    std::unique_ptr<DelaunayTriangulate> delaunay;
    // Two points per cleaned segment.
    std::vector<Vec2i> segPnts;
    std::vector<int> segPntNumbers;
    std::vector<Vec2i> numberedPnts;
    // Points at which segments were split, in split order, when recording.
    std::vector<Vec2i> splitPnts;

    // Bound on the crossing passes of one intake beyond the segment count;
    // rounding of crossing points to the grid could otherwise go on forever.
    static constexpr int extraSplitPasses = 10000;

private:
    // Constrained edges and region marking.
    void insertConstrainedEdges_();
    void insertConstraintEdge_(int64_t key);
    void findCrossingEdges_(int a, int b, std::vector<int64_t>& crossing) const;
    void removeCrossedTriangles_(const std::vector<int64_t>& crossing,
                                 std::unordered_map<int64_t, int>& edgeCounts);
    void refillHole_(int a, int b, const std::unordered_map<int64_t, int>& edgeCounts);
    void fillChain_(const std::vector<int>& chain);
    void addTri_(int a, int b, int c);
    void addEdgeTri_(int64_t key, int tri);
    void removeEdgeTri_(int64_t key, int tri);
    void markTriFlags_();

    // Path intake.
    void computeRange_(bool fromOrigin, const std::vector<Vec2i>* converted);
    // owePoints: the path's point items are owed (see owedPathPnts_).
    void makePathSegs_(const std::vector<Vec2i>& path, bool owePoints);
    void makeOwedPathPnts_();
    void indexPointItems_();
    bool intakeNeedsSplit_(bool& pointsDistinct);
    void markSegsToSearch_();
    void markCrossCandidates_(const Vec2i& a, const Vec2i& b);
    void appendPathPointsInside_(const Vec2i& p1, const Vec2i& p2, std::vector<Vec2i>& out);
    void indexAllPoints_();
    void indexWorkItems_();
    void emitSegPnts_();
    void emitNumberedSegPnts_();
    int numberOfPieceEnd_(const Vec2i& p);
    int newNumber_(const Vec2i& p);
    void addPathPnt_(const Vec2i& p);
    void addPntItem_(const Vec2i& p);
    int addSeg_(int list, const Vec2i& a, const Vec2i& b);
    void releaseWorkItems_();
    void readyTrees_();
    void splitSegs_();
    bool splitSegAtPnts_(int seg);
    bool splitSegsAtPnt_(const Vec2i& x);
    bool splitCrossingSeg_(int seg);
    int nextList_() const { return 1 - passIndex_; }

    bool raw_;
    std::vector<TriangulateTri> triangles_;
    std::unordered_map<int64_t, std::vector<int>> edgeMap_;
    std::unordered_set<uint64_t> pointKeys_;
    // The trees outlive one intake, so their memory serves the next one.
    std::unique_ptr<TriangulatePathSegTree> segTree_;
    std::unique_ptr<TriangulatePathPntTree> pntTree_;
    bool rangeSet_ = false;
    // Whether the trees have the current range, and whether anything went
    // into them or was searched since they were last cleared.
    bool treesAtRange_ = false;
    bool treesTouched_ = false;
    int rangeXmin_ = 0;
    int rangeXmax_ = 0;
    int rangeYmin_ = 0;
    int rangeYmax_ = 0;
    double scale_;
    std::vector<std::vector<Vec2i>> paths_;
    int passIndex_ = 0;
    // Pools: the trees hold the items' addresses while more are added.
    TriangulateItemPool<TriangulatePathSeg> segs_;
    std::vector<int> passLists_[2];
    TriangulateItemPool<TriangulatePathPnt> pntItems_;
    // A fresh integer intake owes the items of its paths' points, the
    // starts of its first owedPathPnts_ segments: they come before every
    // item of pntItems_, and are made into pathPntItems_ when first needed.
    size_t owedPathPnts_ = 0;
    TriangulateItemPool<TriangulatePathPnt> pathPntItems_;
    // Items made but not yet put into the trees: an intake that needs no
    // split never searches them, so they go in only when a later step does.
    bool treesBehind_ = false;
    bool recordSplit_ = false;
    bool simpleLoops_ = false;
    // Scratch of intakeNeedsSplit_, kept for the next intake.
    SegmentSplitCheck splitCheck_;
    std::vector<uint8_t> splitMarks_;
    // Whether splitMarks_ and knownOutcome_ are the caller's answer for the
    // paths of the next intake.
    bool splitCheckKnown_ = false;
    SegmentSplitCheck::Outcome knownOutcome_ = SegmentSplitCheck::Outcome::needsSplit;
    // Per path edge, whether another edge starts where it does; empty when
    // the caller did not tell. The edges of path k are those numbered from
    // pathEdgeBegin_[k] up to pathEdgeBegin_[k + 1].
    std::vector<uint8_t> sharedStarts_;
    std::vector<size_t> pathEdgeBegin_;
    bool numbered_ = false;
    // While numbering: the number of every path edge's start once given,
    // and the numbers of the points that may be met again by coordinates.
    std::vector<int> startNumbers_;
    PointKeyTable<int> numberByPoint_;
    // While a marked intake splits: every piece made may cross segments
    // that crossed nothing before, so their searches are due again.
    bool markingCandidates_ = false;
    std::vector<const QuadTreeIntBase::Bucket*> candidateBuckets_;
    std::vector<const QuadTreeIntBase::Bucket*> pathPointBuckets_;
    // The points one segment is split at, kept for the next segment.
    std::vector<Vec2i> splitPoints_;
    // The point tree lacks the paths' points of a marked intake; any other
    // search of it puts every point back first.
    bool pathPointsUnindexed_ = false;
};
