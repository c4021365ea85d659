#pragma once

#include <QString>

// The error counts of one scene model on the repair page.
struct RepairErrRecord
{
    QString sceneModelName;
    int excessShell = 0;
    int brokenHole = 0;
    int badSide = 0;
    int reverse = 0;
    int intersect = 0;
    // Whether reversed faces and self-intersections make the model count as faulty.
    bool reverseCheck = false;
    bool intersectCheck = false;
};
