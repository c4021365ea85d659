#pragma once

#include <QVector2D>

#include <vector>

#include "core/Box2f.h"
#include "geometry/NestingForest.h"

// Containment forest of closed float contours (which lies inside which) with
// their orientation, optional re-orientation by depth, and the boolean
// selection of contours by operation code.
class ContourNesting : public NestingForest
{
public:
    struct BoxRecord
    {
        int index;
        Box2f box;
    };

    // With oriented false every contour is first made counter-clockwise and
    // afterwards re-oriented by depth in place (outer counter-clockwise,
    // holes clockwise, islands counter-clockwise). givenFlags (true =
    // positive) is read when both oriented and orientationGiven are set.
    void build(std::vector<std::vector<QVector2D>>& contours, bool oriented, bool orientationGiven,
               const std::vector<bool>& givenFlags);

    // index, then the kept children's subtrees in children order.
    void collectKept(int index, std::vector<int>& out) const;

    bool oriented = false;
    std::vector<BoxRecord> boxRecords;

private:
    void discover_(const std::vector<std::vector<QVector2D>>& contours);
};
