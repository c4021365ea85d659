#pragma once

#include <QPoint>

#include <memory>
#include <vector>

// The unit the side and centre layout packs: one or more parts whose places
// relative to each other are fixed. A ring cell c of member k sits at
// c + offsets[k] in the group's own cell frame, whose box runs from (0, 0)
// to (maxX, maxY).
struct PackGroup
{
    // Shape classes of a footprint.
    enum Shape { plain = 0, opensUp = 1, opensDown = 2, opensUpTurned = 3, opensDownTurned = 4 };

    // Indices of the parts, in the order they joined.
    std::vector<int> parts;
    std::vector<QPoint> offsets;
    // Each member's footprint ring, in grid cells; a merge moves the rings
    // into the receiving group.
    std::vector<std::unique_ptr<std::vector<QPoint>>> rings;
    std::vector<int> shapes;
    // Whether the member's footprint was turned half a turn, and the sum of
    // its box's low and high grid cells at that moment (the turn's centre).
    std::vector<bool> turned;
    std::vector<QPoint> turnCentres;
    // The group keeps its members' current places (method Default only).
    bool anchored = false;
    int minX = 0;
    int maxX = 0;
    int minY = 0;
    int maxY = 0;

    int width() const { return maxX + 1; }
    int height() const { return maxY + 1; }
};
