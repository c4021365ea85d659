#include "geometry/DelaunayTriangulate.h"

#include <algorithm>
#include <map>
#include <set>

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

void DelaunayTriangulate::clear()
{
    points.clear();
    pointMap.clear();
    triangles_.clear();
}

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
    triangles_.emplace_back(points, c0, c0 + 3, c0 + 1);
    triangles_.emplace_back(points, c0, c0 + 2, c0 + 3);
}

void DelaunayTriangulate::insertPnts_()
{
    const int count = int(points.size()) - 4;
    for (int g = 0; g < count; ++g) {
        if (!GridCoordinate::isUsableGridPoint(points[size_t(g)]))
            continue;
        // A point that fits no circle is skipped alone; the points after it
        // are still inserted.
        if (!insertPnt_(g))
            KernelLog::errorLine(387, "..\\vexilUtils\\DelaunayTriangulate",
                                 "DelaunayTriangulate::insertPnts_");
    }
}

bool DelaunayTriangulate::insertPnt_(int g)
{
    const double px = points[size_t(g)].x;
    const double py = points[size_t(g)].y;
    std::vector<std::pair<int, int>> border;
    collectHoleBorder_(px, py, border);
    if (border.empty())
        return false;
    fillHole_(g, border);
    return true;
}

// Removes every triangle whose circle holds the point and returns the edges
// that only one of them had: the border of the hole.
void DelaunayTriangulate::collectHoleBorder_(double px, double py,
                                             std::vector<std::pair<int, int>>& border)
{
    std::unordered_map<int64_t, int> edgeCounts;
    bool anyBad = false;
    for (auto it = triangles_.begin(); it != triangles_.end();) {
        if (!it->circleContains(px, py)) {
            ++it;
            continue;
        }
        anyBad = true;
        ++edgeCounts[edgeKey(it->i0, it->i1)];
        ++edgeCounts[edgeKey(it->i1, it->i2)];
        ++edgeCounts[edgeKey(it->i2, it->i0)];
        it = triangles_.erase(it);
    }
    if (!anyBad)
        return;
    for (const auto& entry : edgeCounts) {
        if (entry.second != 1)
            continue;
        int a = 0;
        int b = 0;
        unpackIntPair(entry.first, a, b);
        border.emplace_back(a, b);
    }
}

// Walks the border edges into one loop and fans it from point g.
void DelaunayTriangulate::fillHole_(int g, const std::vector<std::pair<int, int>>& border)
{
    std::map<int, std::set<int>> neighbours;
    for (const auto& edge : border) {
        neighbours[edge.first].insert(edge.second);
        neighbours[edge.second].insert(edge.first);
    }
    const int start = neighbours.begin()->first;
    std::vector<int> loop{start};
    std::set<int> visited{start};
    int previous = -1;
    for (;;) {
        const int last = loop.back();
        int nextPoint = -1;
        bool closed = false;
        for (int nb : neighbours[last]) {
            if (nb == start && loop.size() >= 3) {
                closed = true;
                break;
            }
            if (nb == previous || visited.count(nb))
                continue;
            nextPoint = nb;
            break;
        }
        if (closed) {
            loop.push_back(start);
            break;
        }
        if (nextPoint < 0)
            break;
        loop.push_back(nextPoint);
        visited.insert(nextPoint);
        previous = last;
    }
    if (loop.size() < 2)
        return;
    __int128 twiceArea = 0;
    for (size_t k = 1; k < loop.size(); ++k) {
        const Vec2i& a = points[size_t(loop[k - 1])];
        const Vec2i& b = points[size_t(loop[k])];
        twiceArea += __int128(a.x) * b.y - __int128(a.y) * b.x;
    }
    if (twiceArea < 0)
        std::reverse(loop.begin(), loop.end());
    for (size_t k = 1; k < loop.size(); ++k)
        triangles_.emplace_back(points, g, loop[k - 1], loop[k]);
}
