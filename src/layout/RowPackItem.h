#pragma once

#include <QVector2D>

#include <vector>

#include "layout/RowPackFootprint.h"

// A part taking part in the hull-packing layout.
struct RowPackItem
{
    int part = -1;
    // Stays where it is and is an obstacle.
    bool fixed = false;
    // Fixed items: outline points in the part's own coordinates.
    std::vector<QVector2D> outline;
    // Movable items: one per usable rotation angle.
    std::vector<RowPackFootprint> footprints;
    int bestLandscape = -1;
    int bestPortrait = -1;
    int sizeKey = -1;
    float hullArea = 0.0f;

    // The footprint the placement order compares alike parts by; -1 when
    // the part has none.
    int referenceFootprint() const { return bestLandscape >= 0 ? bestLandscape : bestPortrait; }
};
