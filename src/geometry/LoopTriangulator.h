#pragma once

#include <QVector3D>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/Vec2i.h"

class Triangulate;

// Fills planar 3D loops (an outline with holes lying in one plane) with
// triangles whose corners are the loops' own points. The loops are mapped
// onto the integer grid (optionally after turning their plane onto XY),
// triangulated by the even-odd rule, and each grid corner is traced back to
// the loop point it came from.
class LoopTriangulator
{
public:
    using Loop = std::vector<QVector3D>;

    LoopTriangulator();
    ~LoopTriangulator();
    LoopTriangulator(const LoopTriangulator&) = delete;
    LoopTriangulator& operator=(const LoopTriangulator&) = delete;

    void clear();
    // Without rotate the loops are taken as lying in the XY plane.
    void triangulate(const std::vector<Loop>& loops, const QVector3D& normal, bool rotate);
    // Three loop points per triangle whose region flags share a bit with
    // mask (4: inside). Triangles with a corner made by the triangulation
    // itself (a crossing of loop segments) have no loop point and are left
    // out.
    void getTriangles(std::vector<QVector3D>& out, int mask) const;

    std::unique_ptr<Triangulate> triangulator;
    std::vector<Loop> loops;
    std::vector<Loop> ownerLoops;
    // Grid key (x high, y low) -> loop index (high) and point index (low).
    std::unordered_map<uint64_t, uint64_t> pointMap;
    std::unordered_map<uint64_t, uint64_t> secondMap;

private:
    void triangulateIntLoops_(const std::vector<std::vector<Vec2i>>& intLoops);
};
