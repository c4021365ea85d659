/*
 * Collects distinct grid points, puts a large square around them and inserts them one at a time in
 * index order. Each insertion scans the circle boxes, tests the circles that pass, removes the
 * triangles hit, walks the border of the hole and fans it from the new point. Lists triangles_ and
 * boxes_ run in parallel, slot for slot, so they must grow, shrink and move together. The square's
 * corners are found by counting back from the end of points, so points must not be added between
 * triangulate and a call that relies on them.
 */
#include "geometry/DelaunayTriangulate.h"

#include <algorithm>
#include <limits>

#include "core/printerHelper.h"
#include "geometry/GridCoordinate.h"
#include "geometry/KernelLog.h"

using printerHelper::edgeKey;
using printerHelper::intPointKey;
using printerHelper::unpackIntPair;

DelaunayTriangulate::DelaunayTriangulate(float s) : scale(s) {}

DelaunayTriangulate::~DelaunayTriangulate()
{
    clear();
}

int DelaunayTriangulate::addPnt(const Vec2i& p)
{
    // The index offered is the current size of points, which is where a new point is about to be
    // stored. For a repeated key the table gives back the index stored earlier and points stays
    // unchanged.
    const auto [index, inserted] = pointMap.emplace(intPointKey(p), int(points.size()));
    if (inserted)
        points.push_back(p);
    return *index;
}

void DelaunayTriangulate::addEdgePnts(const Vec2i& p1, const Vec2i& p2, int& index1, int& index2)
{
    index1 = addPnt(p1);
    index2 = addPnt(p2);
}

void DelaunayTriangulate::addPathPnts(const std::vector<Vec2i>& path, std::vector<int>& indices)
{
    indices.clear();
    indices.reserve(path.size());
    for (const Vec2i& p : path)
        indices.push_back(addPnt(p));
}

void DelaunayTriangulate::addPathsPnts(const std::vector<std::vector<Vec2i>>& paths,
                                       std::vector<std::vector<int>>& indices)
{
    indices.resize(paths.size());
    for (size_t i = 0; i < paths.size(); ++i)
        addPathPnts(paths[i], indices[i]);
}

// The visit marks and their stamp are left alone on purpose: the stamp only moves on from its last
// value, so marks from an earlier run cannot match a later one.
void DelaunayTriangulate::clear()
{
    points.clear();
    pointMap.clear();
    triangles_.clear();
    boxes_.clear();
    removed_ = 0;
}

// Entries follow the input order, and a rejected point takes no place in points. Distinct inputs
// can share an index once truncated: at scale 200, 1.001 and 1.004 both become 200.
void DelaunayTriangulate::triangulatePnts(const std::vector<QVector2D>& input, std::vector<int>& indices)
{
    clear();
    indices.clear();
    indices.reserve(input.size());
    for (const QVector2D& p : input) {
        int x = 0;
        int y = 0;
        if (!GridCoordinate::toGridSingle(p.x(), scale, x) || !GridCoordinate::toGridSingle(p.y(), scale, y)) {
            indices.push_back(-1);
            continue;
        }
        indices.push_back(addPnt(Vec2i(x, y)));
    }
    triangulate();
}

void DelaunayTriangulate::triangulate()
{
    // The square has to come first, since a point can only be inserted where an existing
    // triangle's circle holds it.
    addBoundSquare_();
    insertPnts_();
}

void DelaunayTriangulate::getTriangles(std::vector<int>& indices) const
{
    indices.resize(triangles_.size() * 3);
    size_t k = 0;
    for (const DelaunayTriangulateTri& t : triangles_) {
        indices[k++] = t.i0;
        indices[k++] = t.i1;
        indices[k++] = t.i2;
    }
}

void DelaunayTriangulate::getBoundSquareEdges(std::vector<int64_t>& keys) const
{
    // Corners are stored as (xmin, ymin), (xmin, ymax), (xmax, ymin), (xmax, ymax) from n - 4 on,
    // so the four pairs are the left, bottom, top and right sides. The diagonal between n - 4 and
    // n - 1 is not among them.
    const int n = int(points.size());
    keys.resize(4);
    keys[0] = edgeKey(n - 4, n - 3);
    keys[1] = edgeKey(n - 4, n - 2);
    keys[2] = edgeKey(n - 3, n - 1);
    keys[3] = edgeKey(n - 2, n - 1);
}

int DelaunayTriangulate::pointIndexOf(const Vec2i& p) const
{
    const int* index = pointMap.find(intPointKey(p));
    return index ? *index : -1;
}

// The square is five times the points' extent in every direction, so its
// corners never come near a circumcircle that matters. Points beyond the grid
// limit are left out of it and are not inserted.
void DelaunayTriangulate::addBoundSquare_()
{
    // The limits start crossed over, so the first usable point sets all four. If they are still
    // crossed after the loop there was no usable point, and the square is built around the origin
    // with half side 5.
    int64_t xmin = 1000000000, ymin = 1000000000;
    int64_t xmax = -1000000000, ymax = -1000000000;
    for (const Vec2i& p : points) {
        if (!GridCoordinate::isUsableGridPoint(p))
            continue;
        xmin = std::min<int64_t>(xmin, p.x);
        xmax = std::max<int64_t>(xmax, p.x);
        ymin = std::min<int64_t>(ymin, p.y);
        ymax = std::max<int64_t>(ymax, p.y);
    }
    if (xmin > xmax) {
        xmin = xmax = ymin = ymax = 0;
    }
    // Points over x 0 to 100 and y 0 to 40 give half = 5 * 101 = 505 around (50, 20), so the
    // square spans x -455 to 555 and y -485 to 525. The added 1 keeps the square from shrinking to
    // nothing for a single point, and 64-bit sums keep the steps from overflowing.
    const int64_t half = 5 * (std::max(xmax - xmin, ymax - ymin) + 1);
    const int64_t cx = (xmax + xmin) >> 1;
    const int64_t cy = (ymax + ymin) >> 1;
    squareXmin = int32_t(cx - half);
    squareXmax = int32_t(cx + half);
    squareYmin = int32_t(cy - half);
    squareYmax = int32_t(cy + half);

    const int c0 = int(points.size());
    const Vec2i corners[4] = {Vec2i(squareXmin, squareYmin), Vec2i(squareXmin, squareYmax),
                              Vec2i(squareXmax, squareYmin), Vec2i(squareXmax, squareYmax)};
    for (const Vec2i& corner : corners) {
        pointMap.set(intPointKey(corner), int(points.size()));
        points.push_back(corner);
    }
    // The two halves share the diagonal from c0 to c0 + 3 and both run counter-clockwise, the same
    // winding fillHole_ gives its fans.
    addTriangle_(c0, c0 + 3, c0 + 1);
    addTriangle_(c0, c0 + 2, c0 + 3);
}

void DelaunayTriangulate::addTriangle_(int a, int b, int c)
{
    // The triangle and its box are appended as a pair to keep the slots aligned. A triangle
    // without a circle gets an unbounded box, so the scan passes it on to circleContains, which
    // accepts every point.
    triangles_.emplace_back(points, a, b, c);
    const DelaunayTriangulateTri& t = triangles_.back();
    constexpr double infinity = std::numeric_limits<double>::infinity();
    if (t.hasCircle())
        boxes_.push_back({t.cx - t.r, t.cx + t.r, t.cy - t.r, t.cy + t.r});
    else
        boxes_.push_back({-infinity, infinity, -infinity, infinity});
}

void DelaunayTriangulate::removeTriangle_(size_t slot)
{
    constexpr double infinity = std::numeric_limits<double>::infinity();
    // The box is turned inside out: no point passes the scan's test against it, and xMin > xMax is
    // the mark pack_ looks for. The triangle itself stays in place, so slot numbers gathered in
    // holeSlots_ remain valid while the hole is being opened.
    boxes_[slot] = {infinity, -infinity, infinity, -infinity};
    ++removed_;
}

// Drops the removed triangles, the others keeping their order.
void DelaunayTriangulate::pack_()
{
    if (removed_ == 0)
        return;
    size_t kept = 0;
    for (size_t i = 0; i < triangles_.size(); ++i) {
        if (boxes_[i].xMin > boxes_[i].xMax)
            continue;
        if (kept != i) {
            triangles_[kept] = triangles_[i];
            boxes_[kept] = boxes_[i];
        }
        ++kept;
    }
    // Uses erase because resize would need a default constructor, which DelaunayTriangulateTri
    // does not have.
    triangles_.erase(triangles_.begin() + std::ptrdiff_t(kept), triangles_.end());
    boxes_.resize(kept);
    removed_ = 0;
}

void DelaunayTriangulate::insertPnts_()
{
    // The last four points are the square's corners, which the first two triangles already use.
    const int count = int(points.size()) - 4;
    for (int g = 0; g < count; ++g) {
        if (!GridCoordinate::isUsableGridPoint(points[size_t(g)]))
            continue;
        // A point that fits no circle is skipped alone; the points after it
        // are still inserted.
        if (!insertPnt_(g))
            KernelLog::errorLine(387, "..\\vexilUtils\\DelaunayTriangulate",
                                 "DelaunayTriangulate::insertPnts_");
        // Gaps are packed once they outnumber the triangles, so that the
        // search reads mostly live ones.
        if (removed_ > 256 && removed_ * 2 > triangles_.size())
            pack_();
    }
    // Needed whatever the threshold above decided: getTriangles and triangles() read the whole
    // list and would hand out removed triangles left in the gaps.
    pack_();
}

bool DelaunayTriangulate::insertPnt_(int g)
{
    const double px = points[size_t(g)].x;
    const double py = points[size_t(g)].y;
    // An empty border means the point is left out and no triangle is added for it.
    holeBorder_.clear();
    collectHoleBorder_(px, py, holeBorder_);
    if (holeBorder_.empty())
        return false;
    fillHole_(g, holeBorder_);
    return true;
}

// Removes every triangle whose circle holds the point and returns the edges
// that only one of them had: the border of the hole.
void DelaunayTriangulate::collectHoleBorder_(double px, double py,
                                             std::vector<std::pair<int, int>>& border)
{
    holeSlots_.clear();
    const size_t count = boxes_.size();
    for (size_t i = 0; i < count; ++i) {
        const CircleBox& b = boxes_[i];
        if (b.xMin > px || px > b.xMax || b.yMin > py || py > b.yMax)
            continue;
        if (triangles_[i].circleContains(px, py))
            holeSlots_.push_back(i);
    }
    if (holeSlots_.empty())
        return;
    // Each removed triangle contributes its three edges, so an edge between two of them is listed
    // twice and an edge on the rim once. If the first point removes both halves of the square, six
    // keys are listed, the diagonal twice, and the four sides remain as the border.
    holeEdges_.clear();
    for (const size_t slot : holeSlots_) {
        const DelaunayTriangulateTri& t = triangles_[slot];
        holeEdges_.push_back(edgeKey(t.i0, t.i1));
        holeEdges_.push_back(edgeKey(t.i1, t.i2));
        holeEdges_.push_back(edgeKey(t.i2, t.i0));
        removeTriangle_(slot);
    }
    // Sorting brings equal keys together so that runs can be counted without a map; it also makes
    // the order of the border independent of the order of the triangles.
    std::sort(holeEdges_.begin(), holeEdges_.end());
    for (size_t i = 0; i < holeEdges_.size();) {
        size_t j = i + 1;
        while (j < holeEdges_.size() && holeEdges_[j] == holeEdges_[i])
            ++j;
        if (j - i == 1) {
            int a = 0;
            int b = 0;
            unpackIntPair(holeEdges_[i], a, b);
            border.emplace_back(a, b);
        }
        i = j;
    }
}

// The smallest neighbour of last along the border that closes the loop or
// is new to it; -1 when there is none.
int DelaunayTriangulate::nextOnBorder_(int last, int start, int previous, size_t loopSize, bool& closed) const
{
    closed = false;
    // Pairing last with the smallest int finds the first link that starts at last, and the loop
    // then reads its neighbours in rising order.
    auto it = std::lower_bound(borderLinks_.begin(), borderLinks_.end(), std::make_pair(last, std::numeric_limits<int>::min()));
    for (; it != borderLinks_.end() && it->first == last; ++it) {
        const int nb = it->second;
        // Three points are needed before closing. With only start and one neighbour in the loop,
        // going back to start would retrace the same edge. The -1 returned here is told from a
        // dead end by closed.
        if (nb == start && loopSize >= 3) {
            closed = true;
            return -1;
        }
        if (nb == previous || visitedMark_[size_t(nb)] == visitStamp_)
            continue;
        return nb;
    }
    return -1;
}

// Walks the border edges into one loop and fans it from point g.
void DelaunayTriangulate::fillHole_(int g, const std::vector<std::pair<int, int>>& border)
{
    // Both directions of every border edge, sorted: a point's neighbours
    // lie side by side, smallest first.
    borderLinks_.clear();
    for (const auto& edge : border) {
        borderLinks_.emplace_back(edge.first, edge.second);
        borderLinks_.emplace_back(edge.second, edge.first);
    }
    std::sort(borderLinks_.begin(), borderLinks_.end());
    borderLinks_.erase(std::unique(borderLinks_.begin(), borderLinks_.end()), borderLinks_.end());
    if (visitedMark_.size() < points.size())
        visitedMark_.resize(points.size(), 0);
    // A new stamp makes all earlier marks stale at once, without clearing the array for each
    // insertion. Fresh entries are 0 and the stamp is at least 1, so they read as not visited.
    // When the stamp reaches the largest int the marks are wiped and it starts again at 1.
    if (++visitStamp_ == std::numeric_limits<int>::max()) {
        std::fill(visitedMark_.begin(), visitedMark_.end(), 0);
        visitStamp_ = 1;
    }
    // The links are sorted and hold both directions, so this is the smallest point index on the
    // border. It is therefore the first neighbour read wherever it is one, and the walk closes as
    // soon as it can.
    const int start = borderLinks_.front().first;
    std::vector<int>& loop = borderLoop_;
    loop.assign(1, start);
    visitedMark_[size_t(start)] = visitStamp_;
    int previous = -1;
    for (;;) {
        const int last = loop.back();
        bool closed = false;
        const int nextPoint = nextOnBorder_(last, start, previous, loop.size(), closed);
        if (closed) {
            // Repeating start at the end lets the pairwise loops below cover the closing edge as
            // well. The loop 2, 5, 7, 2 gives the triangles (g, 2, 5), (g, 5, 7) and (g, 7, 2).
            loop.push_back(start);
            break;
        }
        if (nextPoint < 0)
            break;
        loop.push_back(nextPoint);
        visitedMark_[size_t(nextPoint)] = visitStamp_;
        previous = last;
    }
    if (loop.size() < 2)
        return;
    // Shoelace sum over the loop, in 128 bits because a sum of 64-bit products may not fit in 64.
    // Corners (0, 0), (4, 0), (0, 4) give +16, counter-clockwise; a negative sum means the walk
    // went the other way round and the loop is turned before the fan is made.
    __int128 twiceArea = 0;
    for (size_t k = 1; k < loop.size(); ++k) {
        const Vec2i& a = points[size_t(loop[k - 1])];
        const Vec2i& b = points[size_t(loop[k])];
        twiceArea += __int128(a.x) * b.y - __int128(a.y) * b.x;
    }
    if (twiceArea < 0)
        std::reverse(loop.begin(), loop.end());
    for (size_t k = 1; k < loop.size(); ++k)
        addTriangle_(g, loop[k - 1], loop[k]);
}
