#pragma once

#include <functional>
#include <vector>

#include "layout/LayoutPart.h"
#include "layout/LayoutPlacement.h"

// The room a layout left on the plate, for the parts it parked beside it:
// the hull packer packs them around the placed parts, which stand as fixed
// obstacles, and a part takes the place found only when the exact measure
// finds it on the plate and the spacing clear of every placed part. The
// grids of the packers see shapes only to a cell, so what one of them gave
// up on may still fit in what the other finds.
class LayoutFreeSpace
{
public:
    struct Settings
    {
        // The usable plate.
        float plateMinX = 0, plateMinY = 0, plateMaxX = 0, plateMaxY = 0;
        // The printer's plate, for the hull packer's parking (never used:
        // what it parks stays where the caller parked it).
        float machineWidth = 0, machineDepth = 0;
        float spacing = 0;
        // Footprints are bounding rectangles turned by quarter turns.
        bool boxMode = false;
        // Turns by multiples of fixedAngleStep (degrees) only.
        bool fixedAngle = false;
        float fixedAngleStep = 0;
    };

    struct Box
    {
        float x0, y0, x1, y1;
    };

    // Parts parked (DidNotFit) for which mayFit is true are placed where
    // room is found; returns how many were.
    static int fill(const std::vector<LayoutPart>& parts, std::vector<LayoutPlacement>& placements,
                    const Settings& settings, const std::function<bool(int part)>& mayFit);
    // What the grids cannot see at their cell: parts still parked go where
    // their box, turned by quarter turns where the turns allow it, stays on
    // the plate and the spacing clear of the box of every placed or fixed
    // part, in rows from the plate's back edge forwards, each from its left.
    static int fillByBoxes(const std::vector<LayoutPart>& parts, std::vector<LayoutPlacement>& placements,
                           const Settings& settings, const std::function<bool(int part)>& mayFit);

    // Whether the part's own box fits width by depth, as it stands or, when
    // it may turn, a quarter turned.
    static bool boxFits(const LayoutPart& part, float width, float depth, bool mayTurn);

private:
    static int packAroundPlaced_(const std::vector<LayoutPart>& parts, std::vector<LayoutPlacement>& placements,
                                 const Settings& settings, const std::function<bool(int part)>& mayFit);
    static bool takePlace_(const std::vector<LayoutPart>& parts, std::vector<LayoutPlacement>& placements,
                           const Settings& settings, int part, const LayoutPlacement& place);
};
