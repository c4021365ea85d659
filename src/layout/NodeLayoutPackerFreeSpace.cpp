// The room the node left on the plate, for the parts that did not join it.
#include "layout/NodeLayoutPacker.h"

#include <QtMath>

#include <algorithm>

#include "layout/LayoutFreeSpace.h"

void NodeLayoutPacker::placeInFreeSpace_()
{
    const Settings& s = settings_;
    LayoutFreeSpace::Settings room;
    room.boxMode = s.packRectangles;
    room.plateMinX = s.plateMinX, room.plateMinY = s.plateMinY;
    room.plateMaxX = s.plateMaxX, room.plateMaxY = s.plateMaxY;
    room.machineWidth = plateWidth_;
    room.machineDepth = s.machineDepth;
    room.spacing = s.spacing;
    room.fixedAngle = s.fixedRotation;
    room.fixedAngleStep = float(qRadiansToDegrees(double(s.rotationStep)));
    const auto mayFit = [this](int part) { return mayFitThePlate_(part); };
    didNotFit_ -= LayoutFreeSpace::fill(*parts_, *out_, room, mayFit);
    // Rows of boxes in place of a cluster that left parts out.
    didNotFit_ -= LayoutFreeSpace::shelveAll(*parts_, *out_, room, mayFit, [](int) { return true; });
}

bool NodeLayoutPacker::mayFitThePlate_(int part) const
{
    const LayoutPart& p = (*parts_)[size_t(part)];
    const float width = p.boxMax.x() - p.boxMin.x(), depth = p.boxMax.y() - p.boxMin.y();
    // Turned any way, a part needs at least its smaller side on both axes.
    const float smaller = std::min(width, depth);
    return smaller <= plateWidth_ && smaller <= plateDepth_;
}
