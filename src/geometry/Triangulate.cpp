#include "geometry/Triangulate.h"

#include <algorithm>
#include <deque>
#include <map>
#include <set>

#include "core/IntPredicates.h"
#include "core/printerHelper.h"
#include "geometry/GridVector.h"
#include "geometry/GridCoordinate.h"
#include "geometry/KernelLog.h"

using GridVector::minus;
using printerHelper::cross2Int;
using printerHelper::dot2Int;
using printerHelper::edgeKey;
using printerHelper::intPointKey;
using printerHelper::intersectSegmentsInt;
using printerHelper::pointInSegmentRectInt;
using printerHelper::segmentsIntersectInt;
using printerHelper::unpackIntPair;

namespace {

constexpr qint16 triangulateTreeDepth = 7;

void edgeEnds(int64_t key, int& a, int& b)
{
    unpackIntPair(key, a, b);
}

// Whether no grid point lies strictly between a and b: their steps in x and
// y have no common divisor above one (binary gcd, 64-bit).
bool noGridPointBetween(const Vec2i& a, const Vec2i& b)
{
    uint64_t u = uint64_t(std::llabs(int64_t(b.x) - a.x));
    uint64_t v = uint64_t(std::llabs(int64_t(b.y) - a.y));
    if (u == 0 || v == 0)
        return u + v == 1;
    if (((u | v) & 1u) == 0)
        return false;
    u >>= __builtin_ctzll(u);
    do {
        v >>= __builtin_ctzll(v);
        if (u > v)
            std::swap(u, v);
        v -= u;
    } while (v != 0);
    return u == 1;
}

// Whether q lies strictly inside the segment from p1 to p2, box test first.
bool splitsSegment(const Vec2i& q, const Vec2i& p1, const Vec2i& p2)
{
    return q.x >= std::min(p1.x, p2.x) && q.x <= std::max(p1.x, p2.x) && q.y >= std::min(p1.y, p2.y)
           && q.y <= std::max(p1.y, p2.y) && q != p1 && q != p2 && GridVector::strictlyInsideSegment(q, p1, p2);
}

} // namespace

Triangulate::Triangulate(double scale, bool raw)
    : delaunay(std::make_unique<DelaunayTriangulate>(float(scale))), raw_(raw), scale_(scale)
{
}

Triangulate::~Triangulate()
{
    clear();
}

void Triangulate::clear()
{
    simpleLoops_ = false;
    splitCheckKnown_ = false;
    sharedStarts_.clear();
    numbered_ = false;
    segPntNumbers.clear();
    numberedPnts.clear();
    constraintEdges.clear();
    triangles_.clear();
    delaunay->clear();
    pointKeys_.clear();
    paths_.clear();
    segPnts.clear();
    releaseWorkItems_();
    splitPnts.clear();
    passIndex_ = 0;
}

// ---------------------------------------------------------------------------
// Triangulation

void Triangulate::run()
{
    insertConstrainedEdges_();
    markTriFlags_();
}

void Triangulate::triangulatePaths(const std::vector<std::vector<QVector2D>>& paths, bool computeRange)
{
    clear();
    preprocessPaths(paths, computeRange);
    delaunay->clear();
    for (size_t k = 0; k + 1 < segPnts.size(); k += 2) {
        int i = 0;
        int j = 0;
        delaunay->addEdgePnts(segPnts[k], segPnts[k + 1], i, j);
        if (i != j)
            constraintEdges.insert(edgeKey(i, j));
    }
    delaunay->triangulate();
    run();
}

void Triangulate::triangulatePath(const std::vector<QVector2D>& path, bool computeRange)
{
    triangulatePaths({path}, computeRange);
}

void Triangulate::getTriIndices(int mask, std::vector<int>& out) const
{
    out.clear();
    for (const TriangulateTri& t : triangles_) {
        if (!(t.flag & mask))
            continue;
        out.push_back(t.i0);
        out.push_back(t.i1);
        out.push_back(t.i2);
    }
}

void Triangulate::getTriIntPnts(int mask, std::vector<Vec2i>& out) const
{
    out.clear();
    const std::vector<Vec2i>& pts = delaunay->points;
    for (const TriangulateTri& t : triangles_) {
        if (!(t.flag & mask))
            continue;
        out.push_back(pts[size_t(t.i0)]);
        out.push_back(pts[size_t(t.i1)]);
        out.push_back(pts[size_t(t.i2)]);
    }
}

void Triangulate::getTriPnts(int mask, std::vector<QVector2D>& out) const
{
    std::vector<Vec2i> ints;
    getTriIntPnts(mask, ints);
    out.clear();
    out.reserve(ints.size());
    for (const Vec2i& p : ints)
        out.emplace_back(float(p.x / scale_), float(p.y / scale_));
}

void Triangulate::insertConstrainedEdges_()
{
    triangles_.clear();
    edgeMap_.clear();
    for (const DelaunayTriangulateTri& t : delaunay->triangles())
        addTri_(t.i0, t.i1, t.i2);
    for (int64_t key : constraintEdges)
        insertConstraintEdge_(key);
}

// Removes the triangles that the constraint edge crosses and refills the
// hole on both sides of it, the edge included.
void Triangulate::insertConstraintEdge_(int64_t key)
{
    if (edgeMap_.count(key))
        return;
    int a = 0;
    int b = 0;
    edgeEnds(key, a, b);
    if (a < 0 || b < 0 || size_t(std::max(a, b)) >= delaunay->points.size())
        return;
    std::vector<int64_t> crossing;
    findCrossingEdges_(a, b, crossing);
    if (crossing.empty())
        return;
    std::unordered_map<int64_t, int> edgeCounts;
    removeCrossedTriangles_(crossing, edgeCounts);
    refillHole_(a, b, edgeCounts);
}

void Triangulate::findCrossingEdges_(int a, int b, std::vector<int64_t>& crossing) const
{
    const std::vector<Vec2i>& pts = delaunay->points;
    const Vec2i& A = pts[size_t(a)];
    const Vec2i& B = pts[size_t(b)];
    for (const auto& entry : edgeMap_) {
        int c = 0;
        int d = 0;
        edgeEnds(entry.first, c, d);
        if (c == a || c == b || d == a || d == b)
            continue;
        const Vec2i& C = pts[size_t(c)];
        const Vec2i& D = pts[size_t(d)];
        if (GridVector::segmentBoxesOverlap(A, B, C, D) && segmentsIntersectInt(A, B, C, D, false))
            crossing.push_back(entry.first);
    }
}

void Triangulate::removeCrossedTriangles_(const std::vector<int64_t>& crossing,
                                          std::unordered_map<int64_t, int>& edgeCounts)
{
    std::set<int> removed;
    for (int64_t key : crossing) {
        const auto it = edgeMap_.find(key);
        if (it != edgeMap_.end())
            removed.insert(it->second.begin(), it->second.end());
    }
    for (int t : removed) {
        TriangulateTri& tri = triangles_[size_t(t)];
        const int64_t keys[3] = {edgeKey(tri.i0, tri.i1), edgeKey(tri.i1, tri.i2), edgeKey(tri.i2, tri.i0)};
        for (int64_t k : keys) {
            ++edgeCounts[k];
            removeEdgeTri_(k, t);
        }
        tri.flag = TriangulateTri::Removed;
    }
    for (int64_t key : crossing)
        edgeMap_.erase(key);
}

// The border of the hole splits at a and b into two chains, one on each side
// of the new edge; each is filled on its own.
void Triangulate::refillHole_(int a, int b, const std::unordered_map<int64_t, int>& edgeCounts)
{
    std::map<int, std::set<int>> neighbours;
    for (const auto& entry : edgeCounts) {
        if (entry.second != 1)
            continue;
        int p = 0;
        int q = 0;
        edgeEnds(entry.first, p, q);
        neighbours[p].insert(q);
        neighbours[q].insert(p);
    }
    std::set<int> visited;
    const std::set<int> starts = neighbours[a];
    for (int first : starts) {
        std::vector<int> chain{a, first};
        visited.insert(a);
        visited.insert(first);
        bool complete = first == b;
        while (!complete) {
            const int last = chain.back();
            const int before = chain[chain.size() - 2];
            const std::set<int>& around = neighbours[last];
            if (around.count(b)) {
                chain.push_back(b);
                complete = true;
                break;
            }
            int next = -1;
            for (int nb : around) {
                if (nb == before || visited.count(nb))
                    continue;
                next = nb;
                break;
            }
            if (next < 0)
                break;
            chain.push_back(next);
            visited.insert(next);
        }
        fillChain_(chain);
    }
}

void Triangulate::fillChain_(const std::vector<int>& chainIn)
{
    std::vector<int> chain = chainIn;
    const std::vector<Vec2i>& pts = delaunay->points;
    auto P = [&pts](int i) -> const Vec2i& { return pts[size_t(i)]; };
    size_t m = chain.size();
    if (m < 3)
        return;
    __int128 twiceArea = 0;
    for (size_t k = 0; k < m; ++k) {
        const Vec2i& u = P(chain[(k + m - 1) % m]);
        const Vec2i& v = P(chain[k]);
        twiceArea += __int128(u.x) * v.y - __int128(u.y) * v.x;
    }
    const bool clockwise = twiceArea < 0;
    while (m >= 3) {
        const int s = chain[m - 3];
        const int d = chain[m - 2];
        const int e = chain[m - 1];
        const int64_t rc = cross2Int(minus(P(d), P(e)), minus(P(s), P(d)));
        if (!clockwise) {
            if (rc > 0) {
                addTri_(chain[0], d, e);
                chain.erase(chain.begin() + long(m - 1));
            } else {
                addTri_(s, d, e);
                chain.erase(chain.begin() + long(m - 2));
            }
        } else {
            if (rc < 0) {
                addTri_(e, d, chain[0]);
                chain.erase(chain.begin() + long(m - 1));
            } else {
                addTri_(e, d, s);
                chain.erase(chain.begin() + long(m - 2));
            }
        }
        --m;
    }
}

void Triangulate::addTri_(int a, int b, int c)
{
    if (a == b || b == c || a == c)
        return;
    const int index = int(triangles_.size());
    addEdgeTri_(edgeKey(a, b), index);
    addEdgeTri_(edgeKey(b, c), index);
    addEdgeTri_(edgeKey(c, a), index);
    triangles_.push_back({a, b, c, TriangulateTri::Unvisited});
}

void Triangulate::addEdgeTri_(int64_t key, int tri)
{
    std::vector<int>& tris = edgeMap_[key];
    if (std::find(tris.begin(), tris.end(), tri) == tris.end())
        tris.push_back(tri);
}

// An edge left without triangles is no edge of the triangulation any more.
void Triangulate::removeEdgeTri_(int64_t key, int tri)
{
    const auto it = edgeMap_.find(key);
    if (it == edgeMap_.end())
        return;
    std::vector<int>& tris = it->second;
    tris.erase(std::remove(tris.begin(), tris.end(), tri), tris.end());
    if (tris.empty())
        edgeMap_.erase(it);
}

// Breadth-first flood from the enclosing square: every constraint edge that
// is crossed toggles between solid and hole.
void Triangulate::markTriFlags_()
{
    if (delaunay->points.size() < 4)
        return;
    std::vector<int64_t> seeds;
    delaunay->getBoundSquareEdges(seeds);
    std::unordered_set<int64_t> borders = constraintEdges;
    uint8_t value = TriangulateTri::Outside;
    for (int pass = 1; !seeds.empty(); ++pass) {
        if (pass > 1)
            value = (pass % 2 == 0) ? TriangulateTri::Solid : TriangulateTri::Hole;
        std::deque<int> queue;
        auto take = [&](int64_t key) {
            const auto it = edgeMap_.find(key);
            if (it == edgeMap_.end())
                return;
            for (int t : it->second) {
                if (triangles_[size_t(t)].flag != TriangulateTri::Unvisited)
                    continue;
                triangles_[size_t(t)].flag = value;
                queue.push_back(t);
            }
        };
        for (int64_t key : seeds) {
            take(key);
            borders.erase(key);
        }
        std::vector<int64_t> nextSeeds;
        while (!queue.empty()) {
            const TriangulateTri tri = triangles_[size_t(queue.front())];
            queue.pop_front();
            const int64_t keys[3] = {edgeKey(tri.i0, tri.i1), edgeKey(tri.i1, tri.i2),
                                     edgeKey(tri.i2, tri.i0)};
            for (int64_t key : keys) {
                if (borders.count(key))
                    nextSeeds.push_back(key);
                else
                    take(key);
            }
        }
        seeds.swap(nextSeeds);
    }
}

// ---------------------------------------------------------------------------
// Path intake

void Triangulate::preprocessPathSegs(const std::vector<Vec2i>& segPairs, bool computeRange)
{
    paths_.push_back(segPairs);
    if (raw_) {
        KernelLog::errorLine(332, "..\\vexilUtils\\Triangulate", "Triangulate::preprocessPathSegs");
        return;
    }
    if (computeRange || !rangeSet_)
        computeRange_(true, nullptr);
    pointKeys_.reserve(segPairs.size() / 2 + 50);
    for (const std::vector<Vec2i>& path : paths_) {
        for (size_t k = 0; k + 1 < path.size(); k += 2) {
            if (path[k] == path[k + 1])
                continue;
            addPathPnt_(path[k]);
            addPathPnt_(path[k + 1]);
            addSeg_(passIndex_, path[k], path[k + 1]);
        }
    }
    splitSegs_();
}

void Triangulate::preprocessIntPaths(const std::vector<std::vector<Vec2i>>& paths, bool computeRange)
{
    simpleLoops_ = false;
    paths_ = paths;
    if (raw_) {
        splitCheckKnown_ = false;
        sharedStarts_.clear();
        return;
    }
    if (computeRange || !rangeSet_)
        computeRange_(true, nullptr);
    // Freshly traced outlines rarely touch or cross: when nothing would be
    // split, the segments stand as they are and the trees are not needed.
    const bool fresh = segs_.empty() && pntItems_.empty();
    if (fresh)
        treesBehind_ = true;
    pathEdgeBegin_.clear();
    for (const std::vector<Vec2i>& path : paths_) {
        pathEdgeBegin_.push_back(segs_.size());
        makePathSegs_(path, fresh);
    }
    pathEdgeBegin_.push_back(segs_.size());
    // The starts of the first segments, made by the paths alone.
    if (fresh)
        owedPathPnts_ = segs_.size();
    // Numbering needs the path edges to be the first segments and, where a
    // split follows, every one of them in the segment tree with its number.
    if (!fresh || recordSplit_ || !splitCheckKnown_ || sharedStarts_.size() != segs_.size()
        || splitMarks_.size() != segs_.size())
        sharedStarts_.clear();
    bool distinct = false;
    if (fresh && !recordSplit_ && !intakeNeedsSplit_(distinct)) {
        simpleLoops_ = distinct;
        splitCheckKnown_ = false;
        // What the splitter's one pass over whole segments leaves behind.
        if (!passLists_[passIndex_].empty())
            passIndex_ = nextList_();
        passLists_[0].clear();
        passLists_[1].clear();
        emitSegPnts_();
        return;
    }
    if (fresh && !recordSplit_)
        markSegsToSearch_();
    splitCheckKnown_ = false;
    splitSegs_();
    markingCandidates_ = false;
}

void Triangulate::takeSplitCheck(SegmentSplitCheck::Outcome outcome, std::vector<uint8_t>& marks,
                                 std::vector<uint8_t>& sharedStarts)
{
    splitMarks_.swap(marks);
    sharedStarts_.swap(sharedStarts);
    knownOutcome_ = outcome;
    splitCheckKnown_ = true;
}

void Triangulate::preprocessPaths(const std::vector<std::vector<QVector2D>>& paths, bool computeRange)
{
    std::vector<Vec2i> converted;
    const size_t firstNew = paths_.size();
    for (const std::vector<QVector2D>& path : paths) {
        std::vector<Vec2i> gridPath;
        gridPath.reserve(path.size());
        for (const QVector2D& p : path) {
            Vec2i g;
            if (GridCoordinate::toGrid(p, scale_, g))
                gridPath.push_back(g);
        }
        converted.insert(converted.end(), gridPath.begin(), gridPath.end());
        paths_.push_back(std::move(gridPath));
    }
    if (raw_)
        return;
    if (computeRange || !rangeSet_)
        computeRange_(false, &converted);
    for (size_t i = firstNew; i < paths_.size(); ++i)
        makePathSegs_(paths_[i], false);
    splitSegs_();
}

void Triangulate::setRange(int xmin, int xmax, int ymin, int ymax)
{
    releaseWorkItems_();
    rangeXmin_ = xmin;
    rangeXmax_ = xmax;
    rangeYmin_ = ymin;
    rangeYmax_ = ymax;
    if (raw_)
        return;
    rangeSet_ = true;
    treesAtRange_ = false;
}

// The trees take the range when first used: an intake that needs no split
// never fills or searches them, so it need not clear and rebuild them.
void Triangulate::readyTrees_()
{
    treesTouched_ = true;
    if (treesAtRange_)
        return;
    treesAtRange_ = true;
    if (segTree_) {
        segTree_->reset(rangeXmin_, rangeXmax_, rangeYmin_, rangeYmax_);
        pntTree_->reset(rangeXmin_, rangeXmax_, rangeYmin_, rangeYmax_);
        return;
    }
    segTree_ = std::make_unique<TriangulatePathSegTree>(rangeXmin_, rangeXmax_, rangeYmin_, rangeYmax_, triangulateTreeDepth);
    pntTree_ = std::make_unique<TriangulatePathPntTree>(rangeXmin_, rangeXmax_, rangeYmin_, rangeYmax_, triangulateTreeDepth);
}

// The integer intakes keep the origin inside the range; the float intake
// spans only the points it converted.
void Triangulate::computeRange_(bool fromOrigin, const std::vector<Vec2i>* converted)
{
    int xmin = fromOrigin ? 0 : 1000000000;
    int ymin = xmin;
    int xmax = fromOrigin ? 0 : -1000000000;
    int ymax = xmax;
    auto extend = [&](const Vec2i& p) {
        xmin = std::min(xmin, p.x);
        xmax = std::max(xmax, p.x);
        ymin = std::min(ymin, p.y);
        ymax = std::max(ymax, p.y);
    };
    if (converted) {
        for (const Vec2i& p : *converted)
            extend(p);
    } else {
        for (const std::vector<Vec2i>& path : paths_)
            for (const Vec2i& p : path)
                extend(p);
    }
    setRange(xmin - 10, xmax + 10, ymin - 10, ymax + 10);
}

void Triangulate::makePathSegs_(const std::vector<Vec2i>& path, bool owePoints)
{
    const size_t n = path.size();
    for (size_t k = 0; k < n; ++k) {
        const Vec2i& next = path[k + 1 == n ? 0 : k + 1];
        if (next == path[k])
            continue;
        if (!owePoints)
            addPntItem_(path[k]);
        addSeg_(passIndex_, path[k], next);
    }
}

// The point items a fresh integer intake owes, made only for a search of
// the point tree that would meet them: most intakes need no split, and a
// marked one finds the paths' points through the segment tree.
void Triangulate::makeOwedPathPnts_()
{
    for (size_t i = pathPntItems_.size(); i < owedPathPnts_; ++i)
        pathPntItems_.emplace_back(segs_[i].p1);
}

// Every point item in the order made: the owed points of the paths came
// before any other.
void Triangulate::indexPointItems_()
{
    makeOwedPathPnts_();
    for (TriangulatePathPnt& item : pathPntItems_)
        pntTree_->insert(&item, item.point.x, item.point.x, item.point.y, item.point.y);
    for (TriangulatePathPnt& item : pntItems_)
        pntTree_->insert(&item, item.point.x, item.point.x, item.point.y, item.point.y);
}

void Triangulate::addPathPnt_(const Vec2i& p)
{
    if (pointKeys_.insert(intPointKey(p)).second)
        addPntItem_(p);
}

void Triangulate::addPntItem_(const Vec2i& p)
{
    pntItems_.emplace_back(p);
    if (!treesBehind_) {
        readyTrees_();
        pntTree_->insert(&pntItems_.back(), p.x, p.x, p.y, p.y);
    }
}

int Triangulate::addSeg_(int list, const Vec2i& a, const Vec2i& b)
{
    const int index = int(segs_.size());
    passLists_[list].push_back(index);
    segs_.emplace_back(a, b);
    if (!treesBehind_) {
        readyTrees_();
        if (markingCandidates_)
            markCrossCandidates_(a, b);
        segTree_->insert(&segs_.back(), std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y),
                         std::max(a.y, b.y));
    }
    return index;
}

// Puts the items made while the trees were behind into them, each tree in
// the order the items were made, as if they had gone in at once.
void Triangulate::indexWorkItems_()
{
    if (!treesBehind_)
        return;
    treesBehind_ = false;
    readyTrees_();
    // A marked intake finds the paths' points through the edges they start,
    // which the segment tree holds anyway: its point tree gets only the
    // crossing points made while splitting.
    if (markingCandidates_)
        pathPointsUnindexed_ = true;
    else
        indexPointItems_();
    for (TriangulatePathSeg& s : segs_)
        segTree_->insert(&s, std::min(s.p1.x, s.p2.x), std::max(s.p1.x, s.p2.x), std::min(s.p1.y, s.p2.y),
                         std::max(s.p1.y, s.p2.y));
}

// Whether the splitter would change anything; pointsDistinct tells, when
// nothing needs a split, whether no point starts two segments. The check
// meets every pair and marks what each segment takes part in: the splitter
// then searches only for the marked ones, as the others' searches would
// find nothing.
bool Triangulate::intakeNeedsSplit_(bool& pointsDistinct)
{
    if (splitCheckKnown_) {
        splitCheckKnown_ = false;
        pointsDistinct = knownOutcome_ == SegmentSplitCheck::Outcome::apartDistinct;
        return knownOutcome_ == SegmentSplitCheck::Outcome::needsSplit;
    }
    // A fresh intake's segments and points are those the paths make, in
    // the same order.
    splitCheck_.clear();
    splitCheck_.addClosedPaths(paths_);
    const SegmentSplitCheck::Outcome outcome = splitCheck_.runMarking(splitMarks_);
    pointsDistinct = outcome == SegmentSplitCheck::Outcome::apartDistinct;
    return outcome == SegmentSplitCheck::Outcome::needsSplit;
}

void Triangulate::markSegsToSearch_()
{
    if (splitMarks_.size() != segs_.size())
        return;
    for (size_t i = 0; i < segs_.size(); ++i) {
        segs_[i].mayHoldPoint = (splitMarks_[i] & SegmentSplitCheck::holdsPoint) != 0;
        segs_[i].mayCross = (splitMarks_[i] & SegmentSplitCheck::meetsSegment) != 0;
        segs_[i].pathEdge = true;
        segs_[i].pathEdgeNumber = int32_t(i);
    }
    markingCandidates_ = true;
}

// A crossing needs meeting boxes; all in the piece's leaves is enough.
void Triangulate::markCrossCandidates_(const Vec2i& a, const Vec2i& b)
{
    segTree_->leavesMeeting(std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y), std::max(a.y, b.y),
                            candidateBuckets_);
    for (const QuadTreeIntBase::Bucket* bucket : candidateBuckets_)
        for (QuadTreeIntDataBase* item : *bucket)
            static_cast<TriangulatePathSeg*>(item)->mayCross = true;
}

// The trees would delete what they hold; the items belong to the pools.
void Triangulate::releaseWorkItems_()
{
    if (treesTouched_) {
        segTree_->clear();
        pntTree_->clear();
        treesTouched_ = false;
    }
    rangeSet_ = false;
    treesBehind_ = false;
    pathPointsUnindexed_ = false;
    segs_.clear();
    pntItems_.clear();
    pathPntItems_.clear();
    owedPathPnts_ = 0;
    passLists_[0].clear();
    passLists_[1].clear();
}

void Triangulate::splitSegs_()
{
    if (raw_)
        return;
    indexWorkItems_();
    // Pieces go to the other list, so the current one stays as it is while
    // it is walked.
    for (int seg : passLists_[passIndex_])
        if (segs_[size_t(seg)].mayHoldPoint)
            splitSegAtPnts_(seg);
    const long passLimit = long(segs_.size()) + extraSplitPasses;
    long passes = 0;
    while (!passLists_[passIndex_].empty()) {
        if (++passes > passLimit) {
            // Crossing points keep producing crossings: keep what is split.
            KernelLog::errorLine(__LINE__, "..\\vexilUtils\\Triangulate", "Triangulate::splitSegs_");
            break;
        }
        for (int seg : passLists_[passIndex_])
            if (!segs_[size_t(seg)].dead && segs_[size_t(seg)].mayCross)
                splitCrossingSeg_(seg);
        passLists_[passIndex_].clear();
        passIndex_ = nextList_();
    }
    passLists_[0].clear();
    passLists_[1].clear();
    emitSegPnts_();
}

void Triangulate::emitSegPnts_()
{
    numbered_ = false;
    segPntNumbers.clear();
    numberedPnts.clear();
    if (!sharedStarts_.empty()) {
        emitNumberedSegPnts_();
        return;
    }
    for (const TriangulatePathSeg& s : segs_) {
        if (s.dead || s.p1 == s.p2)
            continue;
        segPnts.push_back(s.p1);
        segPnts.push_back(s.p2);
    }
}

// The same segments, their points numbered without a table for most of
// them. A path edge's start that starts no other edge is met among the path
// edges only as the start of its own edge and the end of the one before it,
// which comes just before it; its number is then known or new. Shared
// starts, and the ends of the pieces that come after the path edges, are
// looked up: a piece's end that is a path edge's start is found by that
// edge in the segment tree.
void Triangulate::emitNumberedSegPnts_()
{
    numbered_ = true;
    numberByPoint_.clear();
    const size_t pathEdges = pathEdgeBegin_.back();
    startNumbers_.assign(pathEdges, -1);
    const auto startNumber = [this](size_t edge, const Vec2i& p) {
        int& number = startNumbers_[edge];
        if (number < 0)
            number = sharedStarts_[edge] ? *numberByPoint_.emplace(intPointKey(p), int(numberedPnts.size())).first
                                         : int(numberedPnts.size());
        if (size_t(number) == numberedPnts.size())
            numberedPnts.push_back(p);
        return number;
    };
    for (size_t path = 0; path + 1 < pathEdgeBegin_.size(); ++path) {
        const size_t begin = pathEdgeBegin_[path], end = pathEdgeBegin_[path + 1];
        for (size_t edge = begin; edge < end; ++edge) {
            const TriangulatePathSeg& s = segs_[edge];
            if (s.dead)
                continue;
            segPnts.push_back(s.p1);
            segPnts.push_back(s.p2);
            segPntNumbers.push_back(startNumber(edge, s.p1));
            segPntNumbers.push_back(startNumber(edge + 1 < end ? edge + 1 : begin, s.p2));
        }
    }
    for (size_t i = pathEdges; i < segs_.size(); ++i) {
        const TriangulatePathSeg& s = segs_[i];
        if (s.dead || s.p1 == s.p2)
            continue;
        segPnts.push_back(s.p1);
        segPnts.push_back(s.p2);
        segPntNumbers.push_back(numberOfPieceEnd_(s.p1));
        segPntNumbers.push_back(numberOfPieceEnd_(s.p2));
    }
    sharedStarts_.clear();
}

int Triangulate::numberOfPieceEnd_(const Vec2i& p)
{
    if (const int* known = numberByPoint_.find(intPointKey(p)))
        return *known;
    int number = -1;
    if (treesAtRange_) {
        const auto startsHere = [&](QuadTreeIntDataBase* item) {
            const TriangulatePathSeg* s = static_cast<const TriangulatePathSeg*>(item);
            return s->pathEdgeNumber >= 0 && s->p1 == p && startNumbers_[size_t(s->pathEdgeNumber)] >= 0;
        };
        if (const auto* edge = static_cast<const TriangulatePathSeg*>(segTree_->findFirst(p.x, p.x, p.y, p.y, startsHere)))
            number = startNumbers_[size_t(edge->pathEdgeNumber)];
    }
    if (number < 0)
        number = newNumber_(p);
    numberByPoint_.emplace(intPointKey(p), number);
    return number;
}

int Triangulate::newNumber_(const Vec2i& p)
{
    numberedPnts.push_back(p);
    return int(numberedPnts.size()) - 1;
}

bool Triangulate::splitSegAtPnts_(int seg)
{
    readyTrees_();
    const Vec2i p1 = segs_[size_t(seg)].p1;
    const Vec2i p2 = segs_[size_t(seg)].p2;
    // Only a grid point strictly between the ends could split the segment;
    // most traced edges have none, and their search would find nothing.
    if (noGridPointBetween(p1, p2))
        return false;
    const int xmin = std::min(p1.x, p2.x), xmax = std::max(p1.x, p2.x);
    const int ymin = std::min(p1.y, p2.y), ymax = std::max(p1.y, p2.y);
    if (pathPointsUnindexed_ && !markingCandidates_)
        indexAllPoints_();
    pntTree_->search(xmin, xmax, ymin, ymax);
    std::vector<Vec2i>& kept = splitPoints_;
    kept.clear();
    for (QuadTreeIntDataBase* item : pntTree_->searchResult()) {
        const Vec2i q = static_cast<TriangulatePathPnt*>(item)->point;
        if (splitsSegment(q, p1, p2))
            kept.push_back(q);
    }
    if (markingCandidates_)
        appendPathPointsInside_(p1, p2, kept);
    if (recordSplit_)
        splitPnts.insert(splitPnts.end(), kept.begin(), kept.end());
    if (kept.empty())
        return false;
    GridVector::sortByManhattanDistance(kept, p1, [](const Vec2i& q) { return q; });
    segs_[size_t(seg)].dead = true;
    const int list = nextList_();
    addSeg_(list, p1, kept[0]);
    for (size_t j = 1; j < kept.size(); ++j)
        if (kept[j] != kept[j - 1])
            addSeg_(list, kept[j - 1], kept[j]);
    addSeg_(list, kept.back(), p2);
    return true;
}

// In the order the points were made, as if each had gone in when made.
void Triangulate::indexAllPoints_()
{
    pathPointsUnindexed_ = false;
    pntTree_->clear();
    indexPointItems_();
}

// The paths' points strictly inside the segment, each the start of an edge
// that reaches the leaf it lies in. A point met twice splits once: the
// pieces run between distinct points.
void Triangulate::appendPathPointsInside_(const Vec2i& p1, const Vec2i& p2, std::vector<Vec2i>& out)
{
    segTree_->leavesMeeting(std::min(p1.x, p2.x), std::max(p1.x, p2.x), std::min(p1.y, p2.y), std::max(p1.y, p2.y),
                            pathPointBuckets_);
    for (const QuadTreeIntBase::Bucket* bucket : pathPointBuckets_)
        for (QuadTreeIntDataBase* item : *bucket) {
            const TriangulatePathSeg* s = static_cast<const TriangulatePathSeg*>(item);
            if (s->pathEdge && splitsSegment(s->p1, p1, p2))
                out.push_back(s->p1);
        }
}

bool Triangulate::splitSegsAtPnt_(const Vec2i& x)
{
    readyTrees_();
    segTree_->search(x.x, x.x, x.y, x.y);
    // Making pieces inserts into the tree but leaves its result alone.
    bool any = false;
    for (QuadTreeIntDataBase* item : segTree_->searchResult()) {
        TriangulatePathSeg* s = static_cast<TriangulatePathSeg*>(item);
        if (s->dead || s->p1 == x || s->p2 == x || !pointInSegmentRectInt(x, s->p1, s->p2, false)
            || !GridVector::strictlyInsideSegment(x, s->p1, s->p2))
            continue;
        if (recordSplit_)
            splitPnts.push_back(x);
        s->dead = true;
        const Vec2i p1 = s->p1;
        const Vec2i p2 = s->p2;
        addSeg_(nextList_(), p1, x);
        addSeg_(nextList_(), x, p2);
        any = true;
    }
    return any;
}

// Splits the segment and the first segment found crossing it at their
// meeting point; further crossings are left to the next pass.
bool Triangulate::splitCrossingSeg_(int seg)
{
    readyTrees_();
    const Vec2i p1 = segs_[size_t(seg)].p1;
    const Vec2i p2 = segs_[size_t(seg)].p2;
    Vec2i x;
    // The tests have no side effects, and the box test turns most away: the
    // first segment met that passes them is the one a full search would
    // list first, so the walk stops there and collects nothing.
    const auto crosses = [&](QuadTreeIntDataBase* item) {
        const TriangulatePathSeg* t = static_cast<TriangulatePathSeg*>(item);
        if (t->dead || !GridVector::segmentBoxesOverlap(p1, p2, t->p1, t->p2))
            return false;
        return !(t->p1 == p1 || t->p1 == p2 || t->p2 == p1 || t->p2 == p2)
               && intersectSegmentsInt(p1, p2, t->p1, t->p2, x, false);
    };
    auto* other = static_cast<TriangulatePathSeg*>(segTree_->findFirst(
        std::min(p1.x, p2.x), std::max(p1.x, p2.x), std::min(p1.y, p2.y), std::max(p1.y, p2.y), crosses));
    if (!other)
        return false;
    const Vec2i q1 = other->p1;
    const Vec2i q2 = other->p2;
    segs_[size_t(seg)].dead = true;
    other->dead = true;
    const int list = nextList_();
    const Vec2i pieces[4][2] = {{p1, x}, {x, p2}, {q1, x}, {x, q2}};
    const Vec2i ends[4] = {p1, p2, q1, q2};
    for (int k = 0; k < 4; ++k) {
        if (x == ends[k])
            continue;
        splitSegAtPnts_(addSeg_(list, pieces[k][0], pieces[k][1]));
    }
    if (x != p1 && x != p2 && x != q1 && x != q2) {
        splitSegsAtPnt_(x);
        if (recordSplit_)
            splitPnts.push_back(x);
        addPntItem_(x);
    }
    return true;
}
