#include "view/ViewFraming.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {
float along(const QVector3D& p, int axis)
{
    return axis == 0 ? p.x() : p.y();
}
} // namespace

ViewFraming::ViewFraming(bool perspective, float tanX, float tanY, float aspect)
    : perspective_(perspective), tanX_(tanX), tanY_(tanY), aspect_(aspect)
{
}

ViewFraming::Fit ViewFraming::fit(const QVector<QVector3D>& points, const Area& area) const
{
    if (points.isEmpty())
        return Fit();
    return perspective_ ? perspectiveFit_(points, area) : orthographicFit_(points, area);
}

// Near points look larger than far ones: centring the points' box in eye
// space leaves the near side of a tall model further out than the far
// side, so each side is fitted against its own edge of the area.
ViewFraming::Fit ViewFraming::perspectiveFit_(const QVector<QVector3D>& points, const Area& area) const
{
    float nearest = -FLT_MAX;
    for (const QVector3D& p : points)
        nearest = std::max(nearest, p.z());
    const float distance = std::max({perspectiveDistance_(points, 0, tanX_ * (area.centreX - area.halfX),
                                                          tanX_ * (area.centreX + area.halfX)),
                                     perspectiveDistance_(points, 1, tanY_ * (area.centreY - area.halfY),
                                                          tanY_ * (area.centreY + area.halfY)),
                                     nearest + nearClearance});
    Fit result;
    result.viewDistance = -distance;
    result.panX = centredPan_(points, 0, distance, tanX_ * area.centreX);
    result.panY = centredPan_(points, 1, distance, tanY_ * area.centreY);
    return result;
}

// Every point needs low <= (p + pan) / (distance - z) <= high; the two
// extreme points on either side fix the distance at which both bounds hold.
float ViewFraming::perspectiveDistance_(const QVector<QVector3D>& points, int axis, float low, float high)
{
    float aboveHigh = -FLT_MAX, belowLow = -FLT_MAX;
    for (const QVector3D& p : points) {
        aboveHigh = std::max(aboveHigh, along(p, axis) + high * p.z());
        belowLow = std::max(belowLow, -along(p, axis) - low * p.z());
    }
    return (aboveHigh + belowLow) / (high - low);
}

// The pan that puts the outermost screen coordinates on either side equally
// far from centre. Each coordinate grows with the pan, so their sum does too.
float ViewFraming::centredPan_(const QVector<QVector3D>& points, int axis, float distance, float centre)
{
    float reach = 1.0f, deepest = 1.0f;
    for (const QVector3D& p : points) {
        reach = std::max(reach, std::fabs(along(p, axis)));
        deepest = std::max(deepest, distance - p.z());
    }
    float low = -(reach + std::fabs(centre) * deepest + 1.0f);
    float high = -low;
    for (int step = 0; step < 60; ++step) {
        const float pan = (low + high) / 2;
        float most = -FLT_MAX, least = FLT_MAX;
        for (const QVector3D& p : points) {
            const float t = (along(p, axis) + pan) / (distance - p.z());
            most = std::max(most, t);
            least = std::min(least, t);
        }
        (most + least > 2 * centre ? high : low) = pan;
    }
    return (low + high) / 2;
}

ViewFraming::Fit ViewFraming::orthographicFit_(const QVector<QVector3D>& points, const Area& area) const
{
    float minX = FLT_MAX, maxX = -FLT_MAX, minY = FLT_MAX, maxY = -FLT_MAX;
    for (const QVector3D& p : points) {
        minX = std::min(minX, p.x());
        maxX = std::max(maxX, p.x());
        minY = std::min(minY, p.y());
        maxY = std::max(maxY, p.y());
    }
    // A single point still gets a view of some size.
    const float halfWidth = std::max({(maxX - minX) / (2 * area.halfX), (maxY - minY) / (2 * area.halfY * aspect_),
                                      1.0f});
    Fit result;
    result.viewDistance = -halfWidth;
    result.panX = halfWidth * area.centreX - (minX + maxX) / 2;
    result.panY = halfWidth * aspect_ * area.centreY - (minY + maxY) / 2;
    return result;
}

bool ViewFraming::shows(const QVector<QVector3D>& points, const Fit& camera, const Area& area) const
{
    const float distance = -camera.viewDistance;
    const float slack = 1e-4f;
    for (const QVector3D& p : points) {
        float x = p.x() + camera.panX, y = p.y() + camera.panY;
        if (perspective_) {
            const float depth = distance - p.z();
            if (depth <= 1.0f)
                return false;
            x /= depth * tanX_;
            y /= depth * tanY_;
        } else {
            x /= distance;
            y /= distance * aspect_;
        }
        if (std::fabs(x - area.centreX) > area.halfX + slack || std::fabs(y - area.centreY) > area.halfY + slack)
            return false;
    }
    return true;
}
