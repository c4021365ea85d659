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

    // When parts that may fit are still parked: each of them and every
    // placed part that mayMove allows to move is set again by its box, deepest
    // first, in rows from the plate's back edge into the room the others
    // leave, all as they stand or, where the turns allow it, all a quarter
    // turned. Taken only when it puts every one of them on the plate; returns
    // how many parked parts that placed.
    static int shelveAll(const std::vector<LayoutPart>& parts, std::vector<LayoutPlacement>& placements,
                         const Settings& settings, const std::function<bool(int part)>& mayFit,
                         const std::function<bool(int part)>& mayMove);

    // Whether the part's own box fits width by depth, as it stands or, when
    // it may turn, a quarter turned.
    static bool boxFits(const LayoutPart& part, float width, float depth, bool mayTurn);

private:
    // The boxes of the placed parts and of the fixed ones left standing.
    static std::vector<Box> takenBoxes_(const std::vector<LayoutPart>& parts,
                                        const std::vector<LayoutPlacement>& placements);
    // Whether the moving parts' boxes, with the spacing, are not larger
    // together than the room the others leave: else no shelves hold them.
    static bool mayHoldAll_(const std::vector<LayoutPart>& parts, const std::vector<LayoutPlacement>& placements,
                            const Settings& settings, const std::vector<int>& moving);
    // Places the part's box, turned by the first of turns that finds room,
    // where it keeps the spacing from every taken box, and takes that room.
    static bool placeBox_(const LayoutPart& part, LayoutPlacement& placement, const Settings& settings,
                          const std::vector<float>& turns, std::vector<Box>& taken);
    static int packAroundPlaced_(const std::vector<LayoutPart>& parts, std::vector<LayoutPlacement>& placements,
                                 const Settings& settings, const std::function<bool(int part)>& mayFit);
    static bool takePlace_(const std::vector<LayoutPart>& parts, std::vector<LayoutPlacement>& placements,
                           const Settings& settings, int part, const LayoutPlacement& place);
};
