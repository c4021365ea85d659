#pragma once

#include <QVector2D>

#include <cstdint>
#include <vector>

#include "layout/ConcaveSide.h"

// One part in a try of the node-packing layout. A node is a root item with
// everything it carries: each carried item sits at offset, turned by angle,
// in the frame of the item that carries it.
struct LayoutItem
{
    static constexpr int rootUnset = 1000000000;
    static constexpr uint8_t noCorner = 255;

    int part = -1;
    QVector2D offset;
    float angle = 0.0f;
    // A strip placement that comes before offset and angle.
    bool hasPreTransform = false;
    QVector2D preOffset;
    float preAngle = 0.0f;
    // The footprint was turned by ownAngle when it was prepared; the turn
    // is the part's own and not handed on to what it carries.
    bool ownRotated = false;
    float ownAngle = 0.0f;
    // Points just outside the silhouette; a node root's grows with every
    // item the node takes on.
    std::vector<QVector2D> outline;
    std::vector<QVector2D> hullPoints;
    // Oriented rectangle: rectOrigin, + rectLong, + rectLong + rectShort,
    // + rectShort, counter-clockwise.
    QVector2D rectOrigin, rectLong, rectShort;
    std::vector<ConcaveSide> concaveSides;
    uint8_t emptyCorner = noCorner;
    QVector2D emptyCornerBack, emptyCornerAhead;
    // The node root that carries it, itself for a root, -1 when the part does
    // not fit the plate.
    int root = rootUnset;
    std::vector<int> children;
    float area = 0.0f;
};
