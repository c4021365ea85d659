#pragma once

#include <QPoint>

#include <vector>

// One rotated footprint of a part of the hull-packing layout: the part's
// halo ring turned by angle and grown by one cell, in grid cells of the part
// standing at the grid's centre, with its four silhouette profiles.
struct RowPackFootprint
{
    std::vector<QPoint> cells;
    // For every row that holds cells, in increasing y: its lowest x.
    std::vector<QPoint> leftProfile;
    // For every such row: its highest x.
    std::vector<QPoint> rightProfile;
    // For every column that holds cells, in increasing x: its lowest y.
    std::vector<QPoint> bottomProfile;
    // For every such column: its highest y.
    std::vector<QPoint> topProfile;
    int xMin = 0;
    int xMax = 0;
    int yMin = 0;
    int yMax = 0;
    float angle = 0.0f;
    int marginX = 0;
    int marginY = 0;

    // The cells a contact score sums over, for a row running towards high x
    // (index 1) and towards low x (index 0): the top profile and the side
    // facing the row, each cell once, with whether it also lies on the
    // trailing side or the bottom profile.
    struct ScoreCell
    {
        QPoint cell;
        bool alsoTrailing;
    };
    std::vector<ScoreCell> scoreCells[2];

    int width() const { return xMax - xMin; }
    int depth() const { return yMax - yMin; }
};
