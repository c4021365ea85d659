#pragma once

#include <QVector2D>

// Where a plate layout puts one part: the part is turned by angle about its
// own origin (counter-clockwise, radians) and its origin moved to position,
// so that a point q of the part ends at rotate(q, angle) + position.
struct LayoutPlacement
{
    enum Status {
        // Not moved: fixed, gone, or not taking part.
        Untouched,
        // On the plate.
        Placed,
        // Found no room on the plate: parked beside it, not turned.
        DidNotFit,
    };

    Status status = Untouched;
    float angle = 0.0f;
    QVector2D position;
};
