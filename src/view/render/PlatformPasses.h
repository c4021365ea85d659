#pragma once

// The build platform and the guides around the scene (render thread, render
// mutex held, the view's context current).

// The plate with its front marker, and the machine outline while shown.
void paintPlatform();
// Every visible model flattened onto the plate.
void paintShadows();
// Three arrows in the corner: red +X, green +Y, blue +Z.
void paintAxisIndicator();
// The cut plane while the cut dialog is open, green and translucent.
void paintCutPlane();
// The height bands of multi-profile slicing by height.
void paintProfilePlanes();

namespace platformPasses {

// The plate's extents as the pass writes them into PlatformExtents.
struct Plate
{
    float width = 0, depth = 0, height = 0;
    float left = 0, right = 0, top = 0, bottom = 0;
    bool operator==(const Plate& other) const;
};
Plate currentPlate();

} // namespace platformPasses
