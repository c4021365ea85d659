// Clipping of contour segments to one pixel cell, for the boundary cells
// of the rasteriser, and of contours to the drawable part of the plate.
#include "slicer/LayerSectionCutter.h"

#include "core/Box2f.h"
#include "geometry/PolygonOffsetter.h"
#include "slicer/PlateRectangleClip.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

struct Crossing
{
    double x, y;
};

double manhattan(const Crossing& c, const QVector2D& p)
{
    return std::fabs(c.x - double(p.x())) + std::fabs(c.y - double(p.y()));
}

// The crossing farthest from p; ties keep the earlier one.
const Crossing& farthestFrom(const std::vector<Crossing>& crossings, const QVector2D& p)
{
    size_t best = 0;
    for (size_t i = 1; i < crossings.size(); ++i)
        if (manhattan(crossings[i], p) > manhattan(crossings[best], p))
            best = i;
    return crossings[best];
}

// Whether every point lies beyond one and the same side of the plate, by
// more than the boolean's grid can blur: the contour then shares nothing
// with the plate, and the boolean would split and trace every edge of both
// only to give no piece.
bool clearOfPlate(const Box2f& plate, const std::vector<QVector2D>& path, double gap)
{
    const double x0 = double(plate.minX) - gap, x1 = double(plate.maxX) + gap;
    const double y0 = double(plate.minY) - gap, y1 = double(plate.maxY) + gap;
    bool left = true, right = true, below = true, above = true;
    for (const QVector2D& p : path) {
        // A coordinate that is not a number fails every test, which leaves
        // the contour to the boolean.
        const double x = double(p.x()), y = double(p.y());
        left = left && x < x0;
        right = right && x > x1;
        below = below && y < y0;
        above = above && y > y1;
        if (!(left || right || below || above))
            return false;
    }
    return !path.empty();
}

} // namespace

bool LayerSectionCutter::clipSegmentToRect(double xmin, double xmax, double ymin, double ymax, const QVector2D& p,
                                  const QVector2D& q, QVector2D* outA, QVector2D* outB)
{
    const auto inside = [&](const QVector2D& v) {
        return xmin <= v.x() && v.x() <= xmax && ymin <= v.y() && v.y() <= ymax;
    };
    const bool pIn = inside(p), qIn = inside(q);
    if (pIn && qIn) {
        *outA = p;
        *outB = q;
        return true;
    }
    const double px = p.x(), py = p.y(), qx = q.x(), qy = q.y();
    const double loX = std::min(px, qx), hiX = std::max(px, qx), loY = std::min(py, qy), hiY = std::max(py, qy);
    std::vector<Crossing> crossings;
    const auto add = [&](double x, double y) {
        if (x < xmin || x > xmax || y < ymin || y > ymax)
            return;
        // A corner is met by two sides at one point: one crossing.
        for (const Crossing& c : crossings)
            if (c.x == x && c.y == y)
                return;
        crossings.push_back({x, y});
    };
    const auto atX = [&](double x) { add(x, py + (qy - py) * (x - px) / (qx - px)); };
    const auto atY = [&](double y) { add(px + (qx - px) * (y - py) / (qy - py), y); };
    if (loX < xmin && xmin <= hiX)
        atX(xmin);
    if (loX <= xmax && xmax < hiX)
        atX(xmax);
    if (loY < ymin && ymin <= hiY)
        atY(ymin);
    if (loY <= ymax && ymax < hiY)
        atY(ymax);
    if (crossings.empty())
        return false;
    if (pIn) {
        const Crossing& c = farthestFrom(crossings, p);
        *outA = p;
        *outB = QVector2D(float(c.x), float(c.y));
        return true;
    }
    if (qIn) {
        const Crossing& c = farthestFrom(crossings, q);
        *outA = QVector2D(float(c.x), float(c.y));
        *outB = q;
        return true;
    }
    if (crossings.size() < 2)
        return false;
    const Crossing& a = farthestFrom(crossings, q);
    const Crossing& b = farthestFrom(crossings, p);
    *outA = QVector2D(float(a.x), float(a.y));
    *outB = QVector2D(float(b.x), float(b.y));
    return true;
}

// Every point within the plate's bounds, as the path's box within the plate
// would tell, without growing the box point by point.
bool LayerSectionCutter::liesOnPlatform_(const Plate& plate, const Path& path)
{
    if (!plate)
        return true;
    const float x0 = plate->minX, x1 = plate->maxX, y0 = plate->minY, y1 = plate->maxY;
    return std::all_of(path.begin(), path.end(), [=](const QVector2D& p) {
        // Written as negations so that a coordinate that is not a number is
        // passed over, as the box passes over it.
        return !(p.x() < x0) && !(p.x() > x1) && !(p.y() < y0) && !(p.y() > y1);
    });
}

bool LayerSectionCutter::clipContourToPlatform(const Plate& plate, bool outer, const Path& path, PathList& out)
{
    out.clear();
    if (liesOnPlatform_(plate, path)) {
        out.push_back(path);
        return false;
    }
    if (!intersectWithPlatform_(*plate, outer, path))
        return true;
    offsetter_->getResult(out);
    for (Path& piece : out) {
        if (!outer)
            std::reverse(piece.begin(), piece.end());
        if (!piece.empty() && piece.back() != piece.front())
            piece.push_back(piece.front());
    }
    return true;
}

double LayerSectionCutter::areaOnPlate_(const Plate& plate, bool outer, const Path& contour, double wholeArea)
{
    if (liesOnPlatform_(plate, contour))
        return wholeArea;
    // The pieces' areas as clipContourToPlatform's closed pieces would
    // give them, without making the pieces.
    if (!intersectWithPlatform_(*plate, outer, contour))
        return 0.0;
    return offsetter_->resultArea(!outer);
}

bool LayerSectionCutter::intersectWithPlatform_(const Box2f& plate, bool outer, const Path& path)
{
    // Four grid steps: the boolean truncates each coordinate to its grid.
    if (clearOfPlate(plate, path, 4.0 / intScale))
        return false;
    const float x0 = plate.minX, x1 = plate.maxX, y0 = plate.minY, y1 = plate.maxY;
    Path contour = path;
    if (!outer)
        std::reverse(contour.begin(), contour.end());
    // The common case without the boolean's search trees; the same loops.
    if (!plateClip_->intersect(contour, plate, *offsetter_)) {
        const Path rectangle{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
        offsetter_->combinePaths({contour, rectangle}, 4, false, 0.05);
    }
    return true;
}
