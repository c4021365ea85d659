#pragma once

#include <QVector2D>
#include <QVector3D>

#include <memory>
#include <vector>

class Triangulate;

// Turns 2D outlines (material counter-clockwise, holes clockwise) into a
// closed slab from z = 0 to z = thickness: bottom cap, top cap, side walls.
class OutlineSlab
{
public:
    OutlineSlab();
    ~OutlineSlab();
    OutlineSlab(const OutlineSlab&) = delete;
    OutlineSlab& operator=(const OutlineSlab&) = delete;

    // Replaces a previous triangulator with a fresh one.
    void create();
    // Replaces out with the slab's triangles, three points each.
    void build(const std::vector<std::vector<QVector2D>>& outlines, float thickness,
               std::vector<QVector3D>& out);

    std::unique_ptr<Triangulate> triangulator;
};
