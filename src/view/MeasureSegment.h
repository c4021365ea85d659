#pragma once

#include <QVector3D>

// One measured segment of the measuring overlay (world coordinates), shared
// with the measuring pass, which lets an open segment's end follow the
// cursor. Written only under the view's render mutex.
struct MeasureSegment
{
    QVector3D start;
    QVector3D end;
    // -1: no value yet (a new segment) or never (a guide segment).
    float length = -1.0f;
    // Waits for its second click.
    bool open = false;
};
