#pragma once

// Which support parts the scene passes draw and pick in support mode. The
// bottom-view distance d is how far (in whole degrees) the camera's tilt is
// from looking straight up from below: 0 from below, 180 from above.
struct SupportFilters
{
    // Only tips survive (the view looks from below within the hidden angle,
    // or the user hides mid and bottom parts).
    bool hideLowerParts = false;
    // The model UI shows only the tips unless full supports are asked for.
    bool tipsOnly = false;
    // The camera is below the platform: bases and rafts go see-through (or
    // are not picked).
    bool cameraBelow = false;

    // The part types that stay when only tips are shown: top tip, top
    // contact ball and small pillar.
    static bool isTipType(int type) { return type == 1 || type == 7 || type == 12; }
    // Bases and raft pieces.
    static bool isGroundType(int type) { return type == 5 || type == 6; }

    // |trunc(xRot) mod 360| - 180, as a whole number of degrees.
    static int bottomViewDistance(float xRot);

    // As the model pass draws: the user's hide switch counts.
    static SupportFilters forDrawing();
    // As the hover pick and the area selection test: it does not.
    static SupportFilters forPicking();

    // The part is drawn (hiding filters) by type.
    bool passesHiding(int type) const { return !(hideLowerParts || tipsOnly) || isTipType(type); }
};
