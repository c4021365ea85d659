// The room the node left on the plate, for the parts that did not join it.
#include "layout/NodeLayoutPacker.h"

#include <QtMath>

#include <cmath>

#include "core/printerHelper.h"
#include "layout/HullLayoutPacker.h"
#include "layout/LayoutClearance.h"
#include "layout/LayoutRandom.h"

using printerHelper::rotate2f;

namespace {

// Float positions and the double measure may differ by this much.
constexpr double freeSpaceTolerance = 1e-4;

// A placed part as the hull packer's fixed obstacle: its outline turned as
// placed, standing where it was placed.
LayoutPart asObstacle(const LayoutPart& part, const LayoutPlacement& placement)
{
    LayoutPart obstacle;
    obstacle.fixed = true;
    obstacle.position = placement.position;
    const float angle = placement.angle;
    const LayoutTriangleWalker walk = part.triangles;
    obstacle.triangles = [walk, angle](const LayoutTriangleVisitor& visit) {
        return walk([&](const QVector2D& a, const QVector2D& b, const QVector2D& c) {
            visit(rotate2f(a, angle), rotate2f(b, angle), rotate2f(c, angle));
        });
    };
    QVector2D lo(INFINITY, INFINITY), hi(-INFINITY, -INFINITY);
    for (const QVector2D& corner : {part.boxMin, QVector2D(part.boxMax.x(), part.boxMin.y()), part.boxMax,
                                    QVector2D(part.boxMin.x(), part.boxMax.y())}) {
        const QVector2D q = rotate2f(corner, angle);
        lo = QVector2D(std::min(lo.x(), q.x()), std::min(lo.y(), q.y()));
        hi = QVector2D(std::max(hi.x(), q.x()), std::max(hi.y(), q.y()));
    }
    obstacle.boxMin = lo;
    obstacle.boxMax = hi;
    return obstacle;
}

} // namespace

void NodeLayoutPacker::placeInFreeSpace_()
{
    std::vector<LayoutPlacement>& out = *out_;
    std::vector<int> placed, waiting;
    for (int i = 0; i < int(out.size()); ++i) {
        if (out[size_t(i)].status == LayoutPlacement::Placed)
            placed.push_back(i);
        else if (out[size_t(i)].status == LayoutPlacement::DidNotFit && mayFitThePlate_(i))
            waiting.push_back(i);
    }
    if (waiting.empty())
        return;
    // The hull packer sees the placed parts as obstacles and the waiting
    // ones as the parts to pack around them.
    std::vector<LayoutPart> scene;
    for (int part : placed)
        scene.push_back(asObstacle((*parts_)[size_t(part)], out[size_t(part)]));
    for (int part : waiting)
        scene.push_back((*parts_)[size_t(part)]);
    const Settings& s = settings_;
    HullLayoutPacker::Settings hull;
    hull.boxMode = s.packRectangles;
    hull.plateMinX = s.plateMinX, hull.plateMinY = s.plateMinY;
    hull.plateMaxX = s.plateMaxX, hull.plateMaxY = s.plateMaxY;
    hull.machineWidth = plateWidth_;
    hull.machineDepth = s.machineDepth;
    hull.spacing = s.spacing;
    hull.fixedAngle = s.fixedRotation;
    hull.fixedAngleStep = float(qRadiansToDegrees(double(s.rotationStep)));
    // Parking is this packer's, so the hull packer's random choice of a
    // parking place never decides anything: a seed of its own.
    LayoutRandom random;
    HullLayoutPacker packer(hull, random);
    std::vector<LayoutPlacement> found;
    if (!packer.run(scene, found))
        return;
    for (size_t k = 0; k < waiting.size(); ++k) {
        const LayoutPlacement& place = found[placed.size() + k];
        if (place.status == LayoutPlacement::Placed)
            takeFreePlace_(waiting[k], place);
    }
}

bool NodeLayoutPacker::mayFitThePlate_(int part) const
{
    const LayoutPart& p = (*parts_)[size_t(part)];
    const float width = p.boxMax.x() - p.boxMin.x(), depth = p.boxMax.y() - p.boxMin.y();
    // Turned any way, a part needs at least its smaller side on both axes.
    const float smaller = std::min(width, depth);
    return smaller <= plateWidth_ && smaller <= plateDepth_;
}

void NodeLayoutPacker::takeFreePlace_(int part, const LayoutPlacement& place)
{
    std::vector<LayoutPlacement>& out = *out_;
    const LayoutPlacement parked = out[size_t(part)];
    out[size_t(part)] = place;
    // The hull packer's grid is as coarse as the node's: the place is
    // kept only when the exact measure agrees.
    const LayoutClearance clearance(*parts_, out);
    const Settings& s = settings_;
    LayoutClearance::Box b;
    bool fits = !clearance.placedBox(part, b)
                || (b.x0 >= s.plateMinX - freeSpaceTolerance && b.x1 <= s.plateMaxX + freeSpaceTolerance
                    && b.y0 >= s.plateMinY - freeSpaceTolerance && b.y1 <= s.plateMaxY + freeSpaceTolerance);
    const double gap = double(s.spacing) - freeSpaceTolerance;
    for (int other = 0; fits && other < int(out.size()); ++other)
        if (other != part && out[size_t(other)].status == LayoutPlacement::Placed)
            fits = !clearance.closerThan(part, other, gap);
    if (!fits) {
        out[size_t(part)] = parked;
        return;
    }
    --didNotFit_;
}
