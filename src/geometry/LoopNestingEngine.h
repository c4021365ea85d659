#pragma once

#include <vector>

#include "core/Vec2i.h"
#include "geometry/NestingForest.h"

// Containment forest of closed, non-crossing integer loops with exact
// containment, and the boolean selection of loops by operation code; the
// integer twin of ContourNesting used by the polygon offsetter.
class LoopNestingEngine : public NestingForest
{
public:
    struct BoxRecord
    {
        int index;
        int xmin;
        int xmax;
        int ymin;
        int ymax;
    };

    explicit LoopNestingEngine(int minimumSlabWidth);

    void build(const std::vector<std::vector<Vec2i>>& loops);

    int minimumSlabWidth() const { return minimumSlabWidth_; }

    std::vector<BoxRecord> boxRecords;

private:
    void discover_(const std::vector<std::vector<Vec2i>>& loops);

    int minimumSlabWidth_;
};
