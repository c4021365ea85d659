/*
 * Finds the convex hull of one or more point lists in whole grid units. Each entry point clears
 * the last result, gathers the distinct points of all lists and then builds one hull round them
 * together. For that the lowest point is put first, the others are sorted by angle round it, and a
 * scan with a stack drops those that would dent the outline. The lookups by point key stay filled
 * afterwards, so hull points can be traced back to the gathered points and, if asked for, to the
 * input.
 */
#include "geometry/ConvexHull2D.h"

#include <algorithm>

#include "core/printerHelper.h"
#include "geometry/GridVector.h"
#include "geometry/GridCoordinate.h"

using GridVector::minus;
using printerHelper::cross2Int;
using printerHelper::dot2Int;
using printerHelper::intPointKey;

void ConvexHull2D::compute(const std::vector<QVector2D>& path, bool keepOrigin)
{
    computePaths({path}, keepOrigin);
}

void ConvexHull2D::computePaths(const std::vector<std::vector<QVector2D>>& paths, bool keepOrigin)
{
    clear_();
    std::vector<Vec2i> gridPath;
    std::vector<uint32_t> positions;
    for (size_t i = 0; i < paths.size(); ++i) {
        gridPath.clear();
        positions.clear();
        for (size_t j = 0; j < paths[i].size(); ++j) {
            Vec2i p;
            if (!GridCoordinate::toGrid(paths[i][j], gridScale, p))
                continue;
            // Both lists grow together, so a skipped point does not shift the reported positions:
            // if path[1] is left out, positions holds 0, 2 and gridPath[1] still traces back to
            // path[2].
            gridPath.push_back(p);
            positions.push_back(uint32_t(j));
        }
        collectPath_(gridPath, uint32_t(i), &positions, keepOrigin);
    }
    buildHull_();
}

void ConvexHull2D::computeInt(const std::vector<Vec2i>& path, bool keepOrigin)
{
    computeIntPaths({path}, keepOrigin);
}

void ConvexHull2D::computeIntPaths(const std::vector<std::vector<Vec2i>>& paths, bool keepOrigin)
{
    clear_();
    for (size_t i = 0; i < paths.size(); ++i)
        collectPath_(paths[i], uint32_t(i), nullptr, keepOrigin);
    buildHull_();
}

// The results index the points member, from which duplicates are gone, not the caller's lists.
// Those are reached through pointOrigin, by point key, if keepOrigin was set.
std::vector<int32_t> ConvexHull2D::getHullIndices() const
{
    std::vector<int32_t> indices;
    indices.reserve(hull.size());
    for (const Vec2i& p : hull) {
        const auto it = pointIndex.find(intPointKey(p));
        indices.push_back(it == pointIndex.end() ? -1 : it->second);
    }
    return indices;
}

// Coordinates come back from the grid, not from the input: a grid value of 1234 gives 1.234.
std::vector<QVector2D> ConvexHull2D::getHull() const
{
    std::vector<QVector2D> out;
    out.reserve(hull.size());
    for (const Vec2i& p : hull)
        out.emplace_back(float(p.x / gridScale), float(p.y / gridScale));
    return out;
}

void ConvexHull2D::clear_()
{
    points.clear();
    workList.clear();
    pointIndex.clear();
    hull.clear();
    pointOrigin.clear();
}

// positions maps a point of path to its position in the caller's list when
// some input points were left out.
void ConvexHull2D::collectPath_(const std::vector<Vec2i>& path, uint32_t listIndex,
                                const std::vector<uint32_t>* positions, bool keepOrigin)
{
    for (size_t j = 0; j < path.size(); ++j) {
        const uint64_t key = intPointKey(path[j]);
        // The map refuses a key it already has, so the first occurrence wins, across all lists.
        // The index stored is the place the point takes in the push_back below.
        if (!pointIndex.emplace(key, int32_t(points.size())).second)
            continue;
        points.push_back(path[j]);
        if (keepOrigin) {
            const uint64_t position = positions ? (*positions)[j] : uint64_t(j);
            // List 2, position 5 is stored as (2 << 32) | 5 = 8589934597; the upper half gives the
            // list, the lower half the position.
            pointOrigin[key] = (uint64_t(listIndex) << 32) | position;
        }
    }
}

void ConvexHull2D::buildHull_()
{
    int pivot = -1;
    // Without any point there is no pivot, and the hull stays empty as clear_ left it. A single
    // distinct point gives a hull of one.
    if (!findPivot_(pivot))
        return;
    workList.clear();
    workList.reserve(points.size());
    for (size_t i = 0; i < points.size(); ++i)
        workList.push_back({points[i].x, points[i].y, int32_t(i)});
    // The sort skips entry 0, so the pivot has to be there before it runs.
    std::swap(workList[0], workList[size_t(pivot)]);
    sortAroundPivot_();

    std::vector<Vec2i> stack;
    const int count = scan_(stack);
    // Skips the sentinel in stack[0], which is no input point.
    hull.assign(stack.begin() + 1, stack.begin() + 1 + count);
}

// Lowest y, then lowest x; the search starts from 1e9 as in the grid tools.
bool ConvexHull2D::findPivot_(int& pivot) const
{
    // A point with y above this start value is never picked; if all lie there, no pivot is found.
    int bestX = 1000000000;
    int bestY = 1000000000;
    pivot = -1;
    for (size_t i = 0; i < points.size(); ++i) {
        const Vec2i& p = points[i];
        if (p.y < bestY || (p.y == bestY && p.x < bestX)) {
            bestX = p.x;
            bestY = p.y;
            pivot = int(i);
        }
    }
    return pivot >= 0;
}

// The other points lie above the pivot, or level with it to the right, so their angles stay below
// a half turn and the sign of the cross product orders them consistently. Points on one ray
// compare equal and come in any order, which the scan has to cope with.
void ConvexHull2D::sortAroundPivot_()
{
    const Vec2i pivot(workList[0].x, workList[0].y);
    std::sort(workList.begin() + 1, workList.end(), [&pivot](const WorkEntry& a, const WorkEntry& b) {
        const Vec2i u(a.x - pivot.x, a.y - pivot.y);
        const Vec2i v(b.x - pivot.x, b.y - pivot.y);
        return cross2Int(u, v) > 0;
    });
}

// Graham scan over the sorted work list. stack[0] is a sentinel one unit left
// of the pivot; returns the number of hull points in stack[1 ..].
int ConvexHull2D::scan_(std::vector<Vec2i>& stack) const
{
    const Vec2i pivot(workList[0].x, workList[0].y);
    stack.assign(workList.size() + 2, Vec2i());
    // The sentinel gives the first turn test a direction, pointing right. A point level with the
    // pivot then reads as straight ahead and a higher one as a left turn, so the pivot is never
    // popped.
    stack[0] = Vec2i(pivot.x - 1, pivot.y);
    stack[1] = pivot;
    int top = 1;
    for (size_t i = 1; i < workList.size(); ++i) {
        const Vec2i q(workList[i].x, workList[i].y);
        const Vec2i u = minus(stack[top], stack[top - 1]);
        const Vec2i w = minus(q, stack[top]);
        const int64_t rc = cross2Int(u, w);
        if (rc > 0) {
            stack[++top] = q;
        } else if (rc < 0) {
            // A right turn makes the top a dent. With (0,0), (4,0), (2,1) stacked and q = (4,4),
            // the cross product is -8, so (2,1) goes; from (4,0) it is 16, so q is pushed there.
            // Popping on zero as well leaves no corner on a straight edge.
            --top;
            while (top > 1
                   && cross2Int(minus(stack[top], stack[top - 1]), minus(q, stack[top])) <= 0)
                --top;
            stack[++top] = q;
        } else if (dot2Int(u, w) >= 0) {
            // Collinear and ahead: extend the edge, keeping only its far end.
            if (top <= 1)
                ++top;
            stack[top] = q;
        }
    }
    int count = top;
    // Points on the last ray can arrive far end first, leaving a nearer one on the closing edge
    // back to the pivot. No later point comes to pop it, so it is dropped here.
    if (count > 3) {
        const Vec2i& last = stack[count];
        if (cross2Int(minus(last, stack[count - 1]), minus(stack[1], last)) == 0)
            --count;
    }
    return count;
}
