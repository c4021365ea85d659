// Section contours: the points where a layer's plane cuts the triangles,
// linked by the faces they share, walked into closed contours; open
// polylines (meshes with holes or defects) joined; crossing contours
// rebuilt on the integer grid.
#include "slicer/SectionContourTracer.h"

#include "core/PathUtils.h"
#include "core/ReleaseStorage.h"
#include "core/printerHelper.h"
#include "geometry/HighWordSort.h"
#include "geometry/PolygonOffsetter.h"
#include "slicer/SectionGraph.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <iterator>

namespace {

// Which points the walks have visited, and how many: once all have, the
// starts need no scan to tell that none is left.
class VisitMarks
{
public:
    explicit VisitMarks(std::vector<char>& marks) : marks_(marks) {}

    bool operator[](size_t i) const { return marks_[i] != 0; }
    void mark(size_t i)
    {
        count_ += marks_[i] == 0;
        marks_[i] = 1;
    }
    void unmark(size_t i)
    {
        count_ -= marks_[i] != 0;
        marks_[i] = 0;
    }
    bool all() const { return count_ == marks_.size(); }

private:
    std::vector<char>& marks_;
    size_t count_ = 0;
};

// The points in the order walks start from them, by y and equal heights by
// index, skipping those visited: the heights' bits mapped so that unsigned
// order is the floats' order (minus zero taken as zero, as the comparison
// takes it). A section has few loops, so the first starts are found by a
// scan for the lowest point left; past a few, the points are sorted once.
class WalkStarts
{
public:
    // The lists are the caller's, kept from one section to the next for
    // their memory.
    WalkStarts(const std::vector<QVector2D>& points, const VisitMarks& visited, std::vector<uint32_t>& keys,
               std::vector<uint32_t>& order, std::vector<uint64_t>& entries, std::vector<uint64_t>& sorted)
        : visited_(visited), keys_(keys), order_(order), entries_(entries), sorted_(sorted)
    {
        keys_.resize(points.size());
        order_.clear();
        // Nothing is visited yet: the first start is the lowest of all,
        // found as the keys are made.
        for (size_t i = 0; i < points.size(); ++i) {
            const float y = points[i].y() + 0.0f;
            uint32_t bits = 0;
            std::memcpy(&bits, &y, sizeof bits);
            keys_[i] = (bits & 0x80000000u) ? ~bits : (bits | 0x80000000u);
            if (first_ < 0 || keys_[i] < keys_[size_t(first_)])
                first_ = int(i);
        }
    }

    // The next start, or -1 when every point is visited.
    int next()
    {
        if (visited_.all())
            return -1;
        if (scans_ < scansBeforeSort)
            return scans_++ == 0 ? first_ : lowestLeft_();
        if (order_.empty() && !keys_.empty())
            sortAll_();
        while (at_ < order_.size() && visited_[order_[at_]])
            ++at_;
        return at_ < order_.size() ? int(order_[at_]) : -1;
    }

private:
    static constexpr int scansBeforeSort = 4;

    int lowestLeft_() const
    {
        int best = -1;
        for (size_t i = 0; i < keys_.size(); ++i)
            if (!visited_[i] && (best < 0 || keys_[i] < keys_[size_t(best)]))
                best = int(i);
        return best;
    }

    void sortAll_()
    {
        entries_.resize(keys_.size());
        for (size_t i = 0; i < keys_.size(); ++i)
            entries_[i] = (uint64_t(keys_[i]) << 32) | uint32_t(i);
        HighWordSort::sort(entries_, sorted_);
        order_.resize(entries_.size());
        for (size_t i = 0; i < entries_.size(); ++i)
            order_[i] = uint32_t(entries_[i]);
    }

    const VisitMarks& visited_;
    std::vector<uint32_t>& keys_;
    std::vector<uint32_t>& order_;
    std::vector<uint64_t>& entries_;
    std::vector<uint64_t>& sorted_;
    size_t at_ = 0;
    int scans_ = 0;
    int first_ = -1;
};

// One walk over the graph from `start`, choosing at each point the sharpest
// turn to one side (right when forward, left when backward) and keeping the
// side of the face normals fixed by the first edge. The walks of one
// contour also count its steps' sides: a step's side is worked out to
// choose it anyway, and counted there no list of normals is kept for it.
class SectionWalk
{
public:
    SectionWalk(const std::vector<QVector2D>& points, const SectionGraphAdjacency& adjacency, VisitMarks& visited)
        : points_(points), adjacency_(adjacency), visited_(visited)
    {
    }

    // Starts the counts of a new contour.
    void startContour()
    {
        sidedSteps_ = 0;
        leftSteps_ = 0;
        firstNormal_ = QVector3D();
    }

    // Appends (forward) or prepends (backward) to seq. A backward walk
    // appends its steps and moves them to the front once at the end:
    // prepending each step would copy the whole list per step.
    void walk(std::vector<int>& seq, bool forward, int current, int previous, QVector2D incoming, int fixedSign)
    {
        const size_t before = seq.size();
        steps_(seq, forward, current, previous, incoming, fixedSign);
        if (!forward)
            moveStepsToFront_(seq, before);
    }

    // The normal of the contour's first forward step.
    const QVector3D& firstNormal() const { return firstNormal_; }

    // Face normals must point to the right of travel, material on the left:
    // true when most steps along a face that is not flat have them on the
    // left, each step taken in the contour's order.
    bool needsReversal() const { return leftSteps_ > sidedSteps_ / 2; }

private:
    // The steps appended after the first `before` entries, last step first,
    // ahead of those entries.
    static void moveStepsToFront_(std::vector<int>& list, size_t before)
    {
        std::reverse(list.begin() + long(before), list.end());
        std::rotate(list.begin(), list.begin() + long(before), list.end());
    }

    // A step's side counted in the contour's order: a backward step is
    // taken the other way round there, which turns its cross product's
    // sign and nothing else.
    void countStep_(const QVector3D& normal, float side, bool forward)
    {
        if (std::fabs(normal.z()) >= SectionContourTracer::horizontalNormalZ)
            return;
        ++sidedSteps_;
        leftSteps_ += forward ? side > 0 : side < 0;
    }

    // The way on from a point with two ways, one of them back where the
    // walk came from: the other, if it keeps the side. Which of the two
    // leads back is a coin toss, so it is picked without a branch.
    // False, with nothing chosen, when neither or both lead back.
    bool onlyWayOn_(const SectionGraphAdjacency::Neighbours& ways, int current, int previous, int sign, int& best,
                    QVector3D& bestNormal, QVector2D& bestStep, float& bestSide) const
    {
        const bool firstBack = ways[0].first == previous;
        if (firstBack == (ways[1].first == previous))
            return false;
        const SectionGraphAdjacency::Edge& way = ways[firstBack ? 1 : 0];
        const QVector2D d = points_[size_t(way.first)] - points_[size_t(current)];
        const float side = SectionGraph::crossZ(d, way.second);
        // The way nearly always keeps the side: taken on a branch, the next
        // step starts before the side is worked out.
        best = way.first;
        if (__builtin_expect(sign != 0 && side != 0 && (side > 0) != (sign > 0), 0))
            best = -1;
        bestNormal = way.second;
        bestStep = d;
        bestSide = side;
        return true;
    }

    void steps_(std::vector<int>& seq, bool forward, int current, int previous, QVector2D incoming, int fixedSign)
    {
        int sign = fixedSign;
        for (;;) {
            visited_.mark(size_t(current));
            int best = -1;
            QVector3D bestNormal;
            QVector2D bestStep;
            float bestSide = 0;
            const SectionGraphAdjacency::Neighbours ways = adjacency_[size_t(current)];
            if (ways.size() != 2
                || !onlyWayOn_(ways, current, previous, sign, best, bestNormal, bestStep, bestSide))
                chooseWay_(ways, forward, current, previous, incoming, sign, best, bestNormal, bestStep, bestSide);
            if (best < 0)
                return;
            if (sign == 0)
                sign = bestSide > 0 ? 1 : -1;
            if (seq.size() == 1 && forward)
                firstNormal_ = bestNormal;
            countStep_(bestNormal, bestSide, forward);
            seq.push_back(best);
            incoming = bestStep;
            previous = current;
            current = best;
            if (visited_[size_t(current)])
                return;
        }
    }

    // The best of the ways on that keep the side: a lone one unscored, as
    // most points have just one.
    void chooseWay_(const SectionGraphAdjacency::Neighbours& ways, bool forward, int current, int previous,
                    const QVector2D& incoming, int sign, int& best, QVector3D& bestNormal, QVector2D& bestStep,
                    float& bestSide) const
    {
        float bestCross = 0, bestDot = 0;
        bool bestScored = false;
        for (const auto& [n, normal] : ways) {
            if (n == previous)
                continue;
            const QVector2D d = points_[size_t(n)] - points_[size_t(current)];
            const float side = SectionGraph::crossZ(d, normal);
            if (sign != 0 && side != 0 && (side > 0) != (sign > 0))
                continue;
            if (best < 0) {
                best = n;
                bestNormal = normal;
                bestStep = d;
                bestSide = side;
                continue;
            }
            if (!bestScored) {
                score_(bestStep, incoming, forward, bestCross, bestDot);
                bestScored = true;
            }
            float cross = 0, dot = 0;
            score_(d, incoming, forward, cross, dot);
            if (better_(cross, dot, bestCross, bestDot)) {
                best = n;
                bestNormal = normal;
                bestStep = d;
                bestSide = side;
                bestCross = cross;
                bestDot = dot;
            }
        }
    }

    // The turn from `incoming` to the step d: its cross product (mirrored
    // when walking backward) and dot product with the step's direction.
    static void score_(const QVector2D& d, const QVector2D& incoming, bool forward, float& cross, float& dot)
    {
        const QVector2D u = d.length() > 0 ? d.normalized() : d;
        cross = incoming.x() * u.y() - incoming.y() * u.x();
        dot = incoming.x() * u.x() + incoming.y() * u.y();
        if (!forward)
            cross = -cross;
    }

    // Turns to the walking side (cross <= 0 after mirroring) beat the others;
    // among them the sharpest wins, among the others the gentlest.
    static bool better_(float cross, float dot, float bestCross, float bestDot)
    {
        const bool turn = cross <= 0, bestTurn = bestCross <= 0;
        if (turn != bestTurn)
            return turn;
        return turn ? dot < bestDot : dot > bestDot;
    }

    const std::vector<QVector2D>& points_;
    const SectionGraphAdjacency& adjacency_;
    VisitMarks& visited_;
    int sidedSteps_ = 0;
    int leftSteps_ = 0;
    QVector3D firstNormal_;
};

SectionContourTracer::Path pathOf(const std::vector<QVector2D>& points, const std::vector<int>& seq, size_t from,
                       size_t to, bool reverse)
{
    // The closing point is appended later: room for it now saves a copy.
    SectionContourTracer::Path out;
    out.reserve(to - from + 2);
    if (reverse)
        for (size_t i = to + 1; i-- > from;)
            out.push_back(points[size_t(seq[i])]);
    else
        for (size_t i = from; i <= to; ++i)
            out.push_back(points[size_t(seq[i])]);
    return out;
}

void appendPath(SectionContourTracer::Path& to, const SectionContourTracer::Path& from)
{
    to.insert(to.end(), from.begin(), from.end());
}

// The point on the integer grid, each coordinate truncated toward zero:
// the conversion does that by itself, as std::trunc would.
Vec2i gridPointOf(const QVector2D& p)
{
    constexpr double scale = SectionContourTracer::intScale;
    return Vec2i(int(double(p.x()) * scale), int(double(p.y()) * scale));
}

float manhattan(const QVector2D& a, const QVector2D& b)
{
    return std::fabs(a.x() - b.x()) + std::fabs(a.y() - b.y());
}

// An open polyline that runs nearly straight from one end to the other is
// the cut of a single sheet (a flap, a loose face), not the outline of a
// solid that lost a face: closing it onto itself only makes up a sliver
// along the closing edge, which prints as a loose flake. Such a piece is
// left out when its ends are at least nearly its whole length apart and
// what it would enclose is, on average across the closing edge, thinner
// than a quarter millimetre (the few pixels a slightly bent sheet spans).
// A lone segment is the limiting case.
bool isCutThroughASheet(const SectionContourTracer::Path& path)
{
    constexpr double straightness = 0.9;
    constexpr double sliverWidth = 0.25;
    if (path.size() < 3)
        return true;
    double length = 0.0;
    for (size_t i = 1; i < path.size(); ++i)
        length += double((path[i] - path[i - 1]).length());
    const double gap = double((path.back() - path.front()).length());
    if (gap < straightness * length)
        return false;
    return std::fabs(printerHelper::polygonArea(path)) < sliverWidth * gap;
}

} // namespace

SectionContourTracer::SectionContourTracer() : offsetter_(std::make_unique<PolygonOffsetter>(double(intScale))) {}

SectionContourTracer::~SectionContourTracer() = default;

void SectionContourTracer::releaseScratch()
{
    offsetter_ = std::make_unique<PolygonOffsetter>(double(intScale));
    tracedPoints_.release();
    releaseStorage(walkVisited_);
    releaseStorage(walkSeq_);
    releaseStorage(startKeys_);
    releaseStorage(startOrder_);
    releaseStorage(startEntries_);
    releaseStorage(startSorted_);
    releaseStorage(gridPaths_);
}

void SectionContourTracer::traceSectionContours(const std::vector<QVector2D>& points,
                                                const SectionGraphAdjacency& adjacency, PathList& outContours)
{
    // Walks start from the lowest point not yet visited, the first of equal
    // ones by index.
    walkVisited_.assign(points.size(), 0);
    VisitMarks visited(walkVisited_);
    WalkStarts starts(points, visited, startKeys_, startOrder_, startEntries_, startSorted_);
    SectionWalk walker(points, adjacency, visited);
    PathList open;
    // One walk's lists, kept for the next walk.
    std::vector<int>& seq = walkSeq_;
    for (int s = starts.next(); s >= 0; s = starts.next()) {
        seq.assign(1, s);
        walker.startContour();
        walker.walk(seq, true, s, -1, QVector2D(-1, 0), 0);
        if (seq.size() == 1)
            continue;
        if (seq.back() != s) {
            visited.unmark(size_t(s));
            const QVector2D back = points[size_t(s)] - points[size_t(seq[1])];
            const int sign = SectionGraph::crossZ(back, walker.firstNormal()) > 0 ? 1 : -1;
            walker.walk(seq, false, s, seq[1], back, sign);
            visited.mark(size_t(s));
        }
        if (seq.size() <= 2)
            continue;
        const bool reverse = walker.needsReversal();
        const size_t last = seq.size() - 1;
        long n = -1;
        for (size_t i = 1; i <= last; ++i)
            if (seq[i] == seq[0]) {
                n = long(i);
                break;
            }
        long m = -1;
        for (long i = long(last) - 1; i > n && i >= 0; --i)
            if (seq[size_t(i)] == seq[last]) {
                m = i;
                break;
            }
        if (n >= 1)
            outContours.push_back(pathOf(points, seq, 0, size_t(n), reverse));
        if (m > n && m >= 0)
            outContours.push_back(pathOf(points, seq, size_t(m), last, reverse));
        const size_t start = size_t(std::max(n, 0L));
        const size_t end = m > n && m >= 0 ? size_t(m) : last;
        if (start + 1 < end)
            open.push_back(pathOf(points, seq, start, end, reverse));
    }
    if (!open.empty())
        closeOpenContours(open, outContours);
}

// Traced contours may cross, overlap (two shells of one mesh meeting) or
// lie inside out; on the integer grid their arrangement is rebuilt and only
// the contours that bound material by their nesting stay. Points that were
// traced keep their exact float value: of the traced points on one grid
// point, the last one in contour order.
void SectionContourTracer::regularizeContours(PathList& contours, float cutHeight, std::vector<int32_t>& numbers)
{
    numbers.clear();
    if (contours.empty())
        return;
    PathList traced;
    traced.swap(contours);
    // The grid paths keep their memory from one section to the next.
    std::vector<PolygonOffsetter::IntPath>& grid = gridPaths_;
    grid.resize(traced.size());
    std::vector<char> closed;
    closed.reserve(traced.size());
    bool anyClockwise = false, anyOnOnePoint = false;
    const bool lowLayer = cutHeight < 2.0f;
    for (size_t c = 0; c < traced.size(); ++c) {
        const Path& contour = traced[c];
        PolygonOffsetter::IntPath& loop = grid[c];
        loop.resize(contour.size());
        for (size_t k = 0; k < contour.size(); ++k)
            loop[k] = gridPointOf(contour[k]);
        const bool closes = loop.size() > 1 && loop.back() == loop.front();
        if (closes)
            loop.pop_back();
        anyOnOnePoint = anyOnOnePoint
                        || (!loop.empty() && std::all_of(loop.begin(), loop.end(),
                                                         [&](const Vec2i& q) { return q == loop.front(); }));
        // Only low layers ask whether any contour is a hole.
        anyClockwise = anyClockwise || (lowLayer && printerHelper::polygonArea2Int(loop) < 0);
        closed.push_back(closes ? 1 : 0);
    }
    // Low layers without holes count windings down the nesting; the rest
    // compare each contour with its container.
    const int mode = lowLayer && !anyClockwise ? 2 : 0;
    offsetter_->regularizeIntPaths(grid, mode, false, 0.05);
    // Paths kept as they were have points on distinct grid points, so each
    // result point's traced point lies in its own path: found there without
    // the table. A path on one grid point is dropped and its points would
    // not be, so it takes the table too.
    const std::vector<int>& sources = offsetter_->resultSources;
    const bool fromSources = sources.size() == offsetter_->results.size() && !anyOnOnePoint;
    if (!fromSources)
        fillTracedPoints_(traced, closed);
    for (size_t i = 0; i < offsetter_->results.size(); ++i) {
        const PolygonOffsetter::IntPath& loop = offsetter_->results[i];
        if (loop.size() < 3)
            continue;
        Path path;
        path.reserve(loop.size() + 1);
        if (fromSources) {
            const size_t k = size_t(sources[i]);
            appendKeptTracedPoints_(grid[k], traced[k], closed[k] != 0, path);
        } else {
            appendLookedUpPoints_(loop, path);
        }
        path.push_back(path.front());
        contours.push_back(std::move(path));
        numbers.push_back(offsetter_->resultNumbers[i]);
    }
}

namespace {

// Each slot is asked for this many points ahead of its use: a look-up in a
// large section misses the near caches nearly every time.
constexpr size_t tracedPrefetchAhead = 8;

} // namespace

void SectionContourTracer::fillTracedPoints_(const PathList& traced, const std::vector<char>& closed)
{
    size_t points = 0;
    for (const Path& contour : traced)
        points += contour.size();
    tracedPoints_.startFill(points);
    for (size_t c = 0; c < traced.size(); ++c) {
        // The grid path is the contour's points on the grid, but for the
        // closing point of a contour that closes onto its first grid point.
        const std::vector<Vec2i>& loop = gridPaths_[c];
        const Path& contour = traced[c];
        const size_t n = loop.size();
        for (size_t k = 0; k < n; ++k) {
            if (k + tracedPrefetchAhead < n)
                tracedPoints_.prefetch(loop[k + tracedPrefetchAhead]);
            tracedPoints_.set(loop[k], contour[k]);
        }
        if (closed[c])
            tracedPoints_.set(loop[0], contour[n]);
    }
}

void SectionContourTracer::appendLookedUpPoints_(const std::vector<Vec2i>& loop, Path& out) const
{
    const size_t n = loop.size();
    for (size_t k = 0; k < n; ++k) {
        if (k + tracedPrefetchAhead < n)
            tracedPoints_.prefetch(loop[k + tracedPrefetchAhead]);
        const Vec2i& q = loop[k];
        const QVector2D* point = tracedPoints_.find(q);
        out.push_back(point ? *point : QVector2D(float(double(q.x) / intScale), float(double(q.y) / intScale)));
    }
}

// The traced points of a path kept as it was, in the order its loop takes
// them: the last point of each run of equal grid points, from the second
// run on. The last point of a run is the last of the contour on its grid
// point, but for the run of the first grid point when the contour closed
// onto it: its closing point (left out of the grid path) comes later.
void SectionContourTracer::appendKeptTracedPoints_(const std::vector<Vec2i>& gridPath, const Path& contour,
                                                   bool closes, Path& out)
{
    const size_t n = gridPath.size();
    PolygonOffsetter::forEachKeptLoopPoint(gridPath, [&](size_t k) {
        out.push_back(closes && gridPath[k] == gridPath[0] ? contour[n] : contour[k]);
    });
}

void SectionContourTracer::closeOpenContours(PathList& open, PathList& outContours)
{
    for (float tolerance : {0.2f, 1.0f, 3.0f, 8.0f, 20.0f}) {
        if (open.size() <= 100)
            break;
        joinOpenEnds(open, tolerance, outContours);
    }
    while (!open.empty()) {
        float best = FLT_MAX;
        size_t s = 0, t = 0;
        bool selfClose = true, tThenS = false;
        for (size_t i = 0; i < open.size(); ++i) {
            const Path& a = open[i];
            const float self = manhattan(a.front(), a.back());
            if (self < best) {
                best = self;
                s = i;
                selfClose = true;
            }
            for (size_t j = i + 1; j < open.size(); ++j) {
                const float before = manhattan(a.front(), open[j].back());
                if (before < best) {
                    best = before;
                    s = i, t = j, selfClose = false, tThenS = true;
                }
                const float after = manhattan(a.back(), open[j].front());
                if (after < best) {
                    best = after;
                    s = i, t = j, selfClose = false, tThenS = false;
                }
            }
        }
        if (selfClose) {
            Path closed = std::move(open[s]);
            open.erase(open.begin() + long(s));
            if (!isCutThroughASheet(closed)) {
                closed.push_back(closed.front());
                outContours.push_back(std::move(closed));
            }
            continue;
        }
        Path joined = tThenS ? open[t] : open[s];
        appendPath(joined, tThenS ? open[s] : open[t]);
        open.erase(open.begin() + long(t));
        open.erase(open.begin() + long(s));
        open.push_back(std::move(joined));
    }
}

void SectionContourTracer::joinOpenEnds(PathList& open, float tolerance, PathList& outContours)
{
    // End point 2i is the start of polyline i, 2i + 1 its end.
    const size_t count = open.size() * 2;
    auto at = [&](size_t e) { return e % 2 == 0 ? open[e / 2].front() : open[e / 2].back(); };
    std::vector<size_t> link(count);
    for (size_t q = 0; q < count; ++q) {
        link[q] = q;
        float best = tolerance * tolerance;
        for (size_t o = (q + 1) % 2; o < count; o += 2) {
            const QVector2D d = at(o) - at(q);
            if (std::fabs(d.x()) > tolerance || std::fabs(d.y()) > tolerance)
                continue;
            const float dist = d.lengthSquared();
            if (dist < best) {
                best = dist;
                link[q] = o;
            }
        }
    }
    auto mutual = [&](size_t e) { return link[e] != e && link[link[e]] == e; };
    std::vector<char> visited(count, 0);
    PathList merged;
    for (size_t m = 0; m < count; m += 2) {
        if (visited[m])
            continue;
        visited[m] = visited[m + 1] = 1;
        std::vector<size_t> chain{m / 2};
        bool loop = false;
        size_t start = m;
        while (mutual(start)) {
            const size_t e = link[start];
            if (e == chain.back() * 2 + 1) {
                loop = true;
                break;
            }
            if (visited[e])
                break;
            chain.insert(chain.begin(), e / 2);
            visited[e] = visited[e - 1] = 1;
            start = e - 1;
        }
        if (!loop) {
            size_t end = chain.back() * 2 + 1;
            while (mutual(end) && !visited[link[end]]) {
                const size_t next = link[end];
                chain.push_back(next / 2);
                visited[next] = visited[next + 1] = 1;
                end = next + 1;
            }
        }
        Path joined;
        for (size_t i : chain)
            appendPath(joined, open[i]);
        if (loop) {
            if (joined.back() != joined.front())
                joined.push_back(joined.front());
            outContours.push_back(std::move(joined));
        } else
            merged.push_back(std::move(joined));
    }
    open.swap(merged);
}
