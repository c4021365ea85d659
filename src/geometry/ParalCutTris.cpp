/*
 * Sorts triangles into slabs by their lowest corner, then sweeps the planes upwards, splitting
 * what crosses each one and handing the upper parts to the next slab. The work is done in turned
 * coordinates in which the cutting axis is always z, and getResult() turns the points back.
 * Triangles are held once in a growing list, and the buckets hold indices into it. A replaced
 * triangle keeps its place and is only flagged, so indices stay valid.
 */
#include "geometry/ParalCutTris.h"

#include <QDebug>

#include <algorithm>

#include "geometry/KernelLog.h"
#include "geometry/TriangleCutClassifier.h"

namespace {

const char* const paralCutLogFile = "..\\vexilUtils\\ParalCutTris";

float lowest(const ParalCutTris::Tri& t)
{
    return std::min({t[0].z(), t[1].z(), t[2].z()});
}

// Halfway between the lowest and highest corner, not the centroid: heights 0, 0 and 3 give 1.5.
float midHeight(const ParalCutTris::Tri& t)
{
    return (lowest(t) + std::max({t[0].z(), t[1].z(), t[2].z()})) / 2;
}

} // namespace

void ParalCutTris::cut(const std::vector<QVector3D>& triangles, int ax, float a, float b,
                       int planes)
{
    tris.clear();
    heights.clear();
    buckets.clear();
    triFlags.clear();
    lo = std::min(a, b);
    hi = std::max(a, b);
    planeCount = planes > 1 ? planes : 1;
    axis = uint8_t(ax);
    genLayerHeights_();
    genLayerTris_(triangles);
    // A triangle goes below the first plane strictly above its lowest corner. With planes at 2, 4,
    // 6 and 8, a lowest corner at 1 gives bucket 0 and one at exactly 2 gives bucket 1. Triangles
    // outside lo to hi are kept, in the first or last bucket.
    for (size_t i = 0; i < tris.size(); ++i) {
        const auto first = std::upper_bound(heights.begin(), heights.end(), lowest(tris[i]));
        buckets[size_t(first - heights.begin())].push_back(int(i));
    }
    cut_();
}

void ParalCutTris::genLayerHeights_()
{
    // The ends of the range get no plane: 0 to 10 with four planes gives 2, 4, 6 and 8, hence one
    // bucket more than planes.
    for (int i = 1; i <= planeCount; ++i)
        heights.push_back(float(i) / float(planeCount + 1) * (hi - lo) + lo);
    buckets.assign(size_t(planeCount) + 1, {});
}

void ParalCutTris::genLayerTris_(const std::vector<QVector3D>& triangles)
{
    const size_t count = triangles.size() / 3;
    tris.resize(count);
    for (size_t i = 0; i < count; ++i) {
        for (size_t k = 0; k < 3; ++k) {
            const QVector3D& v = triangles[3 * i + k];
            if (axis == 0)
                tris[i][k] = v;
            else if (axis == 1)
                tris[i][k] = QVector3D(v.y(), v.z(), v.x());
            else if (axis == 2)
                tris[i][k] = QVector3D(v.z(), v.x(), v.y());
            else
                tris[i][k] = QVector3D();
        }
    }
    if (axis > 2)
        KernelLog::errorLine(217, paralCutLogFile, "ParalCutTris::genLayerTris_");
}

void ParalCutTris::cut_()
{
    triFlags.assign(tris.size(), 0);
    // The planes must go in ascending order, since what plane j pushes into bucket j + 1 has still
    // to meet plane j + 1.
    for (int j = 0; j < planeCount; ++j)
        cutBucketAtPlane_(j);
}

void ParalCutTris::cutBucketAtPlane_(int j)
{
    const float m = heights[size_t(j)];
    // Fixed before the loop, because lower pieces are appended to this same bucket and must not be
    // cut again.
    const size_t count = buckets[size_t(j)].size();
    TriangleCutClassifier cls;
    std::vector<Tri> pieces;
    for (size_t n = 0; n < count; ++n) {
        const int index = buckets[size_t(j)][n];
        // A copy, since addTri_() grows tris and may move its storage.
        const Tri t = tris[size_t(index)];
        cls.classify(t.data(), m);
        const int k = cls.onPlaneCount;
        const int e = cls.newPointCount;
        bool splitIt = false;
        if (k == 0) {
            if (e == 2)
                splitIt = true;
            else if (e != 0)
                KernelLog::errorLine(361, paralCutLogFile, "ParalCutTris::cut_");
        } else if (k == 1 || k == 2) {
            // Touching the plane with a corner or an edge, the triangle
            // belongs to the side its middle is on: corners on the plane
            // may stand a rounding below it.
            if (e == 0) {
                if (midHeight(t) > m) {
                    triFlags[size_t(index)] = 2;
                    addTri_(t, j + 1);
                }
            } else if (e == 1 && k == 1) {
                splitIt = true;
            } else {
                KernelLog::errorLine(389, paralCutLogFile, "ParalCutTris::cut_");
            }
        }
        if (!splitIt)
            continue;
        triFlags[size_t(index)] = 2;
        pieces.clear();
        cls.split(pieces);
        // A piece whose middle is exactly at the plane goes up.
        for (const Tri& p : pieces)
            addTri_(p, m > midHeight(p) ? j : j + 1);
    }
}

// Appends to tris and triFlags together, as both are read with the same index.
void ParalCutTris::addTri_(const Tri& t, int bucket)
{
    buckets[size_t(bucket)].push_back(int(tris.size()));
    tris.push_back(t);
    triFlags.push_back(1);
}

void ParalCutTris::getResult(std::vector<std::vector<QVector3D>>& out) const
{
    // Empty slabs keep an empty list, so the position in out is the slab number.
    out.assign(buckets.size(), {});
    for (size_t b = 0; b < buckets.size(); ++b) {
        for (int index : buckets[b]) {
            if (triFlags[size_t(index)] == 2)
                continue;
            for (const QVector3D& v : tris[size_t(index)]) {
                if (axis == 1)
                    out[b].push_back(QVector3D(v.z(), v.x(), v.y()));
                else if (axis == 2)
                    out[b].push_back(QVector3D(v.y(), v.z(), v.x()));
                else
                    out[b].push_back(v);
            }
        }
    }
    if (axis > 2)
        KernelLog::errorLine(132, paralCutLogFile, "ParalCutTris::getResult");
}
