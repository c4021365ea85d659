#pragma once

#include <QVector2D>

// The eight unit directions around a point in the plate's plane, east first
// and then counter-clockwise: where a tip looks for room to move to.
inline const QVector2D compassDirections[8] = {{1, 0},  {0.7071f, 0.7071f},   {0, 1},  {-0.7071f, 0.7071f},
                                               {-1, 0}, {-0.7071f, -0.7071f}, {0, -1}, {0.7071f, -0.7071f}};
