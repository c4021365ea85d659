#pragma once

#include <QVector2D>

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "core/Vec2i.h"

// Convex hull of 2D point lists by the Graham scan around the lowest point,
// computed on a 1/1000 grid of the input unit so that every turn test is
// exact. The hull runs counter-clockwise (y up) from the pivot.
class ConvexHull2D
{
public:
    struct WorkEntry
    {
        int32_t x;
        int32_t y;
        int32_t index;
    };

    ConvexHull2D() = default;

    void compute(const std::vector<QVector2D>& path, bool keepOrigin);
    // Points that are not finite or far out of range are left out.
    void computePaths(const std::vector<std::vector<QVector2D>>& paths, bool keepOrigin);
    void computeInt(const std::vector<Vec2i>& path, bool keepOrigin);
    void computeIntPaths(const std::vector<std::vector<Vec2i>>& paths, bool keepOrigin);

    std::vector<int32_t> getHullIndices() const;
    std::vector<Vec2i> getIntHull() const { return hull; }
    std::vector<QVector2D> getHull() const;

    static constexpr double gridScale = 1000.0;

    // Input without duplicates, in order of first appearance.
    std::vector<Vec2i> points;
    std::vector<WorkEntry> workList;
    // Point key -> index in points.
    std::unordered_map<uint64_t, int32_t> pointIndex;
    std::vector<Vec2i> hull;
    // Point key -> (list index << 32) | position of the first occurrence;
    // filled only when asked for.
    std::unordered_map<uint64_t, uint64_t> pointOrigin;

private:
    void clear_();
    void collectPath_(const std::vector<Vec2i>& path, uint32_t listIndex,
                      const std::vector<uint32_t>* positions, bool keepOrigin);
    void buildHull_();
    bool findPivot_(int& pivot) const;
    void sortAroundPivot_();
    int scan_(std::vector<Vec2i>& stack) const;
};
