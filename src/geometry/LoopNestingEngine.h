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

    // Above slabThreshold loops the containment search runs per vertical
    // slab of the plane; both ways give the same forest.
    void build(const std::vector<std::vector<Vec2i>>& loops);

    int minimumSlabWidth() const { return minimumSlabWidth_; }

    int slabThreshold = 500;

    std::vector<BoxRecord> boxRecords;

private:
    void discover_(const std::vector<std::vector<Vec2i>>& loops);
    void discoverBySlabs_(const std::vector<std::vector<Vec2i>>& loops);
    std::vector<int> slabBoundaries_(int threshold) const;
    bool contains_(const std::vector<std::vector<Vec2i>>& loops, const BoxRecord& outer,
                   const BoxRecord& inner) const;

    int minimumSlabWidth_;
};
