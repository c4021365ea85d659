#pragma once

#include <QVector2D>

#include <vector>

// Whether two objects' sections of one layer overlap: each side is a set of
// closed outlines, outer ones counter-clockwise and holes clockwise.
class LayerCollision
{
public:
    using PathList = std::vector<std::vector<QVector2D>>;

    // Overlaps smaller than this (mm²) are taken for touching faces.
    static constexpr double minimumOverlap = 0.01;

    static bool overlap(const PathList& a, const PathList& b);
    static double overlapArea(const PathList& a, const PathList& b);
};
