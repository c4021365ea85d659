#pragma once

#include <functional>
#include <vector>

#include "layout/LayoutPart.h"
#include "layout/LayoutPlacement.h"

// Parts as a layout would leave them: the box of each part's triangles where
// its placement puts it, and whether two placed parts come closer than a gap,
// measured triangle to triangle (overlap counts as distance 0). The grids of
// the packers are coarse; this is the exact test of what they produced.
class LayoutClearance
{
public:
    struct Box
    {
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    };

    LayoutClearance(const std::vector<LayoutPart>& parts, const std::vector<LayoutPlacement>& placements);

    // The placed box of a part; false when the part has no triangles.
    bool placedBox(int part, Box& box) const;
    // True when the two parts, as placed, are less than gap apart.
    bool closerThan(int a, int b, double gap) const;

private:
    struct Triangle
    {
        double x[3], y[3];
        Box box;
    };

    struct Measure
    {
        bool known = false;
        bool hasTriangles = false;
        Box box;
    };

    void walkPlaced_(int part, const std::function<void(const Triangle&)>& visit) const;
    // The part's placed triangles whose boxes reach into the given box.
    std::vector<Triangle> trianglesWithin_(int part, const Box& within) const;

    const std::vector<LayoutPart>& parts_;
    const std::vector<LayoutPlacement>& placements_;
    // Boxes are measured once: placements do not move while this lives.
    mutable std::vector<Measure> measures_;
};
