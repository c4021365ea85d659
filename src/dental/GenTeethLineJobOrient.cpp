#include <QtMath>

#include <cfloat>

#include "core/Model.h"
#include "core/printerHelper.h"
#include "dental/GenTeethLineJob.h"
#include "geometry/ConvexHull2D.h"
#include "support/ModelFootprint.h"

using printerHelper::cross2f;
using printerHelper::squaredDistance2f;

int GenTeethLineJob::findTopCrossing_(const std::vector<QVector2D>& points)
{
    if (points.empty())
        return -1;
    float lo = FLT_MAX, hi = -FLT_MAX;
    for (const QVector2D& p : points) {
        lo = std::min(lo, p.x());
        hi = std::max(hi, p.x());
    }
    const float c = (lo + hi) * 0.5f;
    int result = -1;
    float best = -FLT_MAX;
    const size_t n = points.size();
    for (size_t i = 0; i < n; ++i) {
        const QVector2D& a = points[i];
        const QVector2D& b = points[(i + 1) % n];
        if (std::min(a.x(), b.x()) <= c && std::max(a.x(), b.x()) >= c) {
            const float g = std::max(a.y(), b.y());
            if (g > best) {
                best = g;
                result = int(i);
            }
        }
    }
    return result;
}

bool GenTeethLineJob::orientArch_()
{
    ModelFootprint footprint;
    footprint.compute(work.get(), 10000);
    std::vector<std::vector<QVector2D>> outlines;
    footprint.outlines(outlines);
    if (outlines.empty())
        return false;
    size_t chosen = 0;
    float chosenSize = -FLT_MAX;
    for (size_t i = 0; i < outlines.size(); ++i) {
        const float size = outlineSize_(outlines[i]);
        if (size > chosenSize) {
            chosenSize = size;
            chosen = i;
        }
    }
    std::vector<QVector2D> outline = outlines[chosen];
    // The traced outline repeats its first point at the end.
    if (outline.size() > 1 && outline.front() == outline.back())
        outline.pop_back();
    hull->compute(outline, true);
    const std::vector<QVector2D> hullPnts = hull->getHull();
    const std::vector<Vec2i> hullInt = hull->getIntHull();
    const size_t h = hullPnts.size();
    if (h < 2)
        return false;

    // The five longest hull edges.
    float slotValue[5];
    int slotIdx[5];
    for (int s = 0; s < 5; ++s) {
        slotValue[s] = -FLT_MAX;
        slotIdx[s] = -1;
    }
    for (size_t j = 0; j < h; ++j) {
        const float value = float(squaredDistance2f(hullPnts[j], hullPnts[(j + 1) % h]));
        int smallest = 0;
        for (int s = 1; s < 5; ++s)
            if (slotValue[s] < slotValue[smallest])
                smallest = s;
        if (value > slotValue[smallest]) {
            slotValue[smallest] = value;
            slotIdx[smallest] = int(j);
        }
    }
    // The mouth: the edge with the deepest outline behind it.
    const int n = int(outline.size());
    int mouth = -1;
    float mouthDepth = -FLT_MAX;
    for (int s = 0; s < 5; ++s) {
        if (slotIdx[s] < 0)
            continue;
        const size_t j = size_t(slotIdx[s]);
        const int a = hullSource_(hullInt[j]);
        const int b = hullSource_(hullInt[(j + 1) % h]);
        double depth = 0;
        if (a >= 0 && b >= 0 && a != b) {
            const QVector2D v = outline[size_t(b)] - outline[size_t(a)];
            for (int k = (a + 1) % n; k != b; k = (k + 1) % n)
                depth = std::max(depth, cross2f(v, outline[size_t(k)] - outline[size_t(a)]));
        }
        if (mouth < 0 || float(depth) > mouthDepth) {
            mouthDepth = float(depth);
            mouth = slotIdx[s];
        }
    }
    if (mouth < 0)
        return false;

    // Turn about the vertical so that the mouth edge runs along +X.
    const QVector2D d = hullPnts[size_t(mouth)] - hullPnts[(size_t(mouth) + 1) % h];
    orientRot = QQuaternion::fromAxisAndAngle(0, 0, 1, float(-qRadiansToDegrees(std::atan2(double(d.y()), double(d.x())))));
    orientRotInv = orientRot.inverted();
    rotateWork_(orientRot);
    frameState = 0;

    std::vector<QVector2D> rotated;
    rotated.reserve(outline.size());
    for (const QVector2D& p : outline)
        rotated.push_back(orientRot.rotatedVector(QVector3D(p, 0)).toVector2D());
    const Box2f bounds = Box2f::fromPoints(rotated);
    midX = (bounds.minX + bounds.maxX) * 0.5f;
    footMinX = bounds.minX;
    footMaxX = bounds.maxX;
    footMinY = bounds.minY;
    footMaxY = bounds.maxY;
    frontY = rotated[size_t(findTopCrossing_(rotated))].y();
    armPoints_(rotated);
    return true;
}

void GenTeethLineJob::armPoints_(const std::vector<QVector2D>& outline)
{
    const float band = float(double(footMaxY - footMinY) * 0.3);
    const float upperY = footMaxY - band;
    const float lowerY = footMinY + band;
    leftLineUpper = armPoint_(outline, true, upperY, true);
    leftLineLower = armPoint_(outline, true, lowerY, false);
    rightLineUpper = armPoint_(outline, false, upperY, true);
    rightLineLower = armPoint_(outline, false, lowerY, false);
}

// The middle of the nearest and the farthest crossing of the level on one
// side, from the level's point on x = midX.
QVector2D GenTeethLineJob::armPoint_(const std::vector<QVector2D>& outline, bool left, float level, bool upper) const
{
    const QVector2D reference(midX, level);
    std::vector<QVector2D> listed;
    const size_t n = outline.size();
    for (size_t k = 0; k < n; ++k) {
        const QVector2D& a = outline[k];
        const QVector2D& b = outline[(k + 1) % n];
        if (left ? a.x() > midX : a.x() < midX)
            continue;
        if (std::min(a.y(), b.y()) <= level && std::max(a.y(), b.y()) >= level) {
            if (upper)
                listed.push_back(a.y() > b.y() ? a : b);
            else
                listed.push_back(b.y() < a.y() ? b : a);
        }
    }
    if (listed.empty())
        return reference;
    size_t nearest = 0, farthest = 0;
    double nearD = squaredDistance2f(listed[0], reference), farD = nearD;
    for (size_t i = 1; i < listed.size(); ++i) {
        const double d = squaredDistance2f(listed[i], reference);
        if (d < nearD) {
            nearD = d;
            nearest = i;
        }
        if (d > farD) {
            farD = d;
            farthest = i;
        }
    }
    return (listed[nearest] + listed[farthest]) * 0.5f;
}
