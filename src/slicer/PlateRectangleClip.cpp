#include "slicer/PlateRectangleClip.h"

#include "core/Box2f.h"
#include "core/IntPredicates.h"
#include "geometry/GridCoordinate.h"
#include "geometry/GridVector.h"
#include "geometry/PolygonOffsetter.h"
#include "geometry/SegmentSplitCheck.h"

#include <algorithm>

namespace {

// The rectangle's sides in the order of its path: bottom, right, top, left.
enum Side { bottomSide, rightSide, topSide, leftSide };

bool sharesEnd(const Vec2i& a1, const Vec2i& a2, const Vec2i& b1, const Vec2i& b2)
{
    return a1 == b1 || a1 == b2 || a2 == b1 || a2 == b2;
}

} // namespace

PlateRectangleClip::PlateRectangleClip(double scale) : scale_(scale) {}

bool PlateRectangleClip::intersect(const Path& contour, const Box2f& plate, PolygonOffsetter& offsetter)
{
    if (!toGrid_(contour, plate) || !findSidePoints_() || !findCrossings_() || !contourApart_()
        || !splitAtCrossings_() || !piecesApart_())
        return false;
    collectLivingSegments_();
    constexpr int intersection = 4;
    offsetter.combineNumberedSegments(livingPoints_, livingNumbers_, intersection, false, 0.0);
    return true;
}

// The points as the intake converts them, a point it cannot take dropped,
// and a point that repeats the one before it dropped too: the intake makes
// no edge of zero length, so edge e runs from point e to the next, the
// last closing the path.
bool PlateRectangleClip::toGrid_(const Path& contour, const Box2f& plate)
{
    const QVector2D corners[4] = {{plate.minX, plate.minY}, {plate.maxX, plate.minY}, {plate.maxX, plate.maxY},
                                  {plate.minX, plate.maxY}};
    for (int k = 0; k < 4; ++k)
        if (!GridCoordinate::toGrid(corners[k], scale_, corners_[k]))
            return false;
    const int x0 = corners_[0].x, x1 = corners_[2].x, y0 = corners_[0].y, y1 = corners_[2].y;
    if (!(x0 < x1 && y0 < y1))
        return false;
    std::vector<Vec2i>& grid = contourPaths_[0];
    grid.clear();
    grid.reserve(contour.size());
    for (const QVector2D& p : contour) {
        Vec2i g;
        if (GridCoordinate::toGrid(p, scale_, g) && (grid.empty() || g != grid.back()))
            grid.push_back(g);
    }
    while (grid.size() > 1 && grid.back() == grid.front())
        grid.pop_back();
    segments_.clear();
    contourEdges_ = grid.size();
    return contourEdges_ >= 3;
}

PlateRectangleClip::Segment PlateRectangleClip::contourEdge_(size_t e) const
{
    const size_t next = e + 1 == contourEdges_ ? 0 : e + 1;
    return {contourPaths_[0][e], contourPaths_[0][next], int(e), int(next)};
}

// A point on a side's line lies strictly between the side's corners, and
// neither of its neighbours lies on that line: the side is then split at
// the point and its edges leave the side there, never running along it.
bool PlateRectangleClip::findSidePoints_()
{
    sidePoints_.clear();
    const int x0 = corners_[0].x, x1 = corners_[2].x, y0 = corners_[0].y, y1 = corners_[2].y;
    const auto onLine = [&](const Vec2i& p, int side) {
        return side == bottomSide ? p.y == y0 : side == rightSide ? p.x == x1 : side == topSide ? p.y == y1 : p.x == x0;
    };
    const std::vector<Vec2i>& grid = contourPaths_[0];
    for (size_t e = 0; e < contourEdges_; ++e) {
        const Vec2i& p = grid[e];
        const bool onX = p.x == x0 || p.x == x1, onY = p.y == y0 || p.y == y1;
        if (!onX && !onY)
            continue;
        const bool betweenX = x0 < p.x && p.x < x1, betweenY = y0 < p.y && p.y < y1;
        if (!(onY && betweenX) && !(onX && betweenY))
            return false;
        const int side = onY ? (p.y == y0 ? bottomSide : topSide) : (p.x == x1 ? rightSide : leftSide);
        // Along the side from its first corner, as the intake sorts the
        // points that split it.
        const int along = side == bottomSide ? p.x - x0 : side == rightSide ? p.y - y0 : side == topSide ? x1 - p.x : y1 - p.y;
        const Vec2i& before = grid[e == 0 ? contourEdges_ - 1 : e - 1];
        const Vec2i& after = grid[e + 1 == contourEdges_ ? 0 : e + 1];
        if (onLine(before, side) || onLine(after, side))
            return false;
        sidePoints_.push_back({side, along, int(e)});
    }
    std::sort(sidePoints_.begin(), sidePoints_.end(), [](const SidePoint& a, const SidePoint& b) {
        return a.side != b.side ? a.side < b.side : a.along < b.along;
    });
    return true;
}

// Each edge meets at most one side, and crosses it strictly between its
// corners; an edge that meets none keeps clear of the rectangle's outline.
bool PlateRectangleClip::findCrossings_()
{
    crossings_.clear();
    const int x0 = corners_[0].x, x1 = corners_[2].x, y0 = corners_[0].y, y1 = corners_[2].y;
    const std::vector<Vec2i>& grid = contourPaths_[0];
    // Which sides' open half-planes a point lies in, and whether it lies
    // strictly inside the rectangle: an edge whose ends share a half-plane,
    // or lie strictly inside both, meets no side.
    const auto outcode = [&](const Vec2i& p) {
        return (p.x < x0 ? 1 : 0) | (p.x > x1 ? 2 : 0) | (p.y < y0 ? 4 : 0) | (p.y > y1 ? 8 : 0)
               | (x0 < p.x && p.x < x1 && y0 < p.y && p.y < y1 ? 16 : 0);
    };
    int codeA = contourEdges_ > 0 ? outcode(grid[0]) : 0;
    for (size_t e = 0; e < contourEdges_; ++e) {
        const Vec2i& a = grid[e];
        const Vec2i& b = grid[e + 1 == contourEdges_ ? 0 : e + 1];
        const int codeB = outcode(b);
        const bool apart = (codeA & codeB) != 0;
        codeA = codeB;
        if (apart)
            continue;
        const int xa = std::min(a.x, b.x), xb = std::max(a.x, b.x), ya = std::min(a.y, b.y), yb = std::max(a.y, b.y);
        const bool withinX = !(xb < x0 || xa > x1), withinY = !(yb < y0 || ya > y1);
        const bool meets[4] = {ya < y0 && y0 < yb && withinX, xa < x1 && x1 < xb && withinY,
                               ya < y1 && y1 < yb && withinX, xa < x0 && x0 < xb && withinY};
        const int count = int(std::count(meets, meets + 4, true));
        if (count == 0)
            continue;
        if (count > 1)
            return false;
        const int side = int(std::find(meets, meets + 4, true) - meets);
        const bool awayFromCorners =
            side == bottomSide || side == topSide ? x0 < xa && xb < x1 : y0 < ya && yb < y1;
        if (!awayFromCorners)
            return false;
        crossings_.push_back({e, side});
    }
    // A contour off the plate that meets no side, not even at a point of
    // its own, encloses it or keeps clear of it: rare, and left to the
    // offsetter.
    return !crossings_.empty() || !sidePoints_.empty();
}

// The contour alone would not be split, and gives no point twice. Where
// the quick check cannot tell, the offsetter's intake will.
bool PlateRectangleClip::contourApart_()
{
    return chainCheck_.run(contourPaths_) == MonotoneChainApartCheck::Verdict::apartDistinct;
}

// The intake's crossing pass over the contour's edges, in their order: each
// crossing edge and the living piece of its side are cut at the point
// where they meet, the edge's pieces first, as the intake adds them.
bool PlateRectangleClip::splitAtCrossings_()
{
    // Points are numbered by id: the contour's points first (its edges'
    // starts), then the corners, then the crossings. No contour point is a
    // corner or lies on a crossing edge, and no two crossings share a
    // point, so ids and points match one to one.
    const int cornerIds = int(contourEdges_);
    for (int side = 0; side < 4; ++side) {
        sidePieces_[side].assign(1, segments_.size());
        segments_.push_back({corners_[side], corners_[(side + 1) % 4], cornerIds + side, cornerIds + (side + 1) % 4});
    }
    splitSidesAtPoints_();
    int crossingId = cornerIds + 4;
    for (Crossing& crossing : crossings_) {
        const Segment edge = contourEdge_(crossing.edge);
        const Vec2i p1 = edge.p1, p2 = edge.p2;
        const int p1Id = edge.from, p2Id = edge.to;
        std::vector<size_t>& pieces = sidePieces_[crossing.side];
        size_t met = pieces.size();
        Vec2i x;
        for (size_t k = 0; k < pieces.size(); ++k) {
            const Segment& t = segments_[pieces[k]];
            Vec2i at;
            if (!GridVector::segmentBoxesOverlap(p1, p2, t.p1, t.p2) || sharesEnd(p1, p2, t.p1, t.p2)
                || !printerHelper::intersectSegmentsInt(p1, p2, t.p1, t.p2, at, false))
                continue;
            // Two pieces met means the edge runs through a crossing made
            // before: the intake's search order would decide.
            if (met != pieces.size())
                return false;
            met = k;
            x = at;
        }
        if (met == pieces.size())
            return false;
        const size_t sideSegment = pieces[met];
        const Vec2i q1 = segments_[sideSegment].p1, q2 = segments_[sideSegment].p2;
        const int q1Id = segments_[sideSegment].from, q2Id = segments_[sideSegment].to;
        if (x == p1 || x == p2 || x == q1 || x == q2)
            return false;
        const int xId = crossingId++;
        segments_[sideSegment].dead = true;
        crossing.firstPiece = segments_.size();
        segments_.push_back({p1, x, p1Id, xId});
        segments_.push_back({x, p2, xId, p2Id});
        pieces[met] = segments_.size();
        segments_.push_back({q1, x, q1Id, xId});
        pieces.push_back(segments_.size());
        segments_.push_back({x, q2, xId, q2Id});
    }
    return true;
}

// The intake's first pass splits every segment at the points strictly
// inside it: of these only the sides hold any, the contour's points on
// them. Each such side gives way to its pieces, in order along it.
void PlateRectangleClip::splitSidesAtPoints_()
{
    const int cornerIds = int(contourEdges_);
    for (size_t k = 0; k < sidePoints_.size();) {
        const int side = sidePoints_[k].side;
        const size_t whole = sidePieces_[side][0];
        segments_[whole].dead = true;
        sidePieces_[side].clear();
        Vec2i from = corners_[side];
        int fromId = cornerIds + side;
        for (; k < sidePoints_.size() && sidePoints_[k].side == side; ++k) {
            const int id = sidePoints_[k].id;
            const Vec2i to = contourPaths_[0][size_t(id)];
            sidePieces_[side].push_back(segments_.size());
            segments_.push_back({from, to, fromId, id});
            from = to;
            fromId = id;
        }
        sidePieces_[side].push_back(segments_.size());
        segments_.push_back({from, corners_[(side + 1) % 4], fromId, cornerIds + (side + 1) % 4});
    }
}

// The pieces of the crossing edges neither meet nor split any other edge
// or piece, nor does any point lie inside them: the intake's later passes
// would then leave every segment as it stands. The sides' pieces need no
// look: only the crossing edges cross a side, and the contour's points on
// one end the pieces they lie on.
bool PlateRectangleClip::piecesApart_() const
{
    const std::vector<Vec2i>& grid = contourPaths_[0];
    const auto spoils = [this](size_t piece, const Vec2i& t1, const Vec2i& t2) {
        const Segment& s = segments_[piece];
        return SegmentSplitCheck::pairSpoilsApartDistinct(s.p1, s.p2, t1, t2);
    };
    const auto spoilsPiece = [&](size_t piece, size_t other) {
        return spoils(piece, segments_[other].p1, segments_[other].p2);
    };
    for (size_t c = 0; c < crossings_.size(); ++c) {
        const size_t a = crossings_[c].firstPiece, b = a + 1;
        // Both pieces lie in the box of the edge they were cut from: an
        // edge whose box misses it meets neither.
        const Segment whole = contourEdge_(crossings_[c].edge);
        const int xa = std::min(whole.p1.x, whole.p2.x), xb = std::max(whole.p1.x, whole.p2.x);
        const int ya = std::min(whole.p1.y, whole.p2.y), yb = std::max(whole.p1.y, whole.p2.y);
        for (size_t e = 0; e < contourEdges_; ++e) {
            const Vec2i& t1 = grid[e];
            const Vec2i& t2 = grid[e + 1 == contourEdges_ ? 0 : e + 1];
            if (std::max(t1.x, t2.x) < xa || std::min(t1.x, t2.x) > xb || std::max(t1.y, t2.y) < ya
                || std::min(t1.y, t2.y) > yb)
                continue;
            if (e != crossings_[c].edge && (spoils(a, t1, t2) || spoils(b, t1, t2)))
                return false;
        }
        for (size_t d = c + 1; d < crossings_.size(); ++d) {
            const size_t p = crossings_[d].firstPiece, q = p + 1;
            if (spoilsPiece(a, p) || spoilsPiece(a, q) || spoilsPiece(b, p) || spoilsPiece(b, q))
                return false;
        }
    }
    return true;
}

// The living segments in the order they were made, as the offsetter's
// own intake would hand them on, their points numbered as its table would.
void PlateRectangleClip::collectLivingSegments_()
{
    livingPoints_.clear();
    livingNumbers_.clear();
    numberOfId_.assign(contourEdges_ + 4 + crossings_.size(), -1);
    // The contour's edges come first, those cut at a crossing left out.
    size_t crossing = 0;
    for (size_t e = 0; e < contourEdges_; ++e) {
        if (crossing < crossings_.size() && crossings_[crossing].edge == e) {
            ++crossing;
            continue;
        }
        const Segment s = contourEdge_(e);
        livingNumbers_.push_back(pointNumberOf_(s.from, s.p1));
        livingNumbers_.push_back(pointNumberOf_(s.to, s.p2));
    }
    for (const Segment& s : segments_)
        if (!s.dead) {
            livingNumbers_.push_back(pointNumberOf_(s.from, s.p1));
            livingNumbers_.push_back(pointNumberOf_(s.to, s.p2));
        }
}

int PlateRectangleClip::pointNumberOf_(int id, const Vec2i& p)
{
    int& number = numberOfId_[size_t(id)];
    if (number < 0) {
        number = int(livingPoints_.size());
        livingPoints_.push_back(p);
    }
    return number;
}
