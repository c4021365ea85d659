#pragma once

#include <QVector3D>

#include <array>
#include <cstdint>
#include <vector>

// Cuts a triangle soup by equally spaced parallel planes perpendicular to an
// axis (0 = z, 1 = x, 2 = y) and sorts the pieces into the slabs between
// them. Triangles are flat lists, three corners each.
class ParalCutTris
{
public:
    using Tri = std::array<QVector3D, 3>;

    void cut(const std::vector<QVector3D>& triangles, int axis, float a, float b, int planes);
    // One flat triangle list per slab, lowest first, in input coordinates.
    void getResult(std::vector<std::vector<QVector3D>>& out) const;

    float lo = 0.0f;
    float hi = 0.0f;
    uint8_t axis = 0;
    std::vector<Tri> tris;
    int planeCount = 0;
    std::vector<float> heights;
    std::vector<std::vector<int>> buckets;
    std::vector<uint8_t> triFlags; // 0 input, 1 piece or moved copy, 2 replaced

private:
    void genLayerHeights_();
    void genLayerTris_(const std::vector<QVector3D>& triangles);
    void cut_();
    void cutBucketAtPlane_(int plane);
    void addTri_(const Tri& t, int bucket);
};
