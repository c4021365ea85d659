#pragma once

#include <cstdint>
#include <vector>

#include "geometry/QuadTreeIntBase.h"
#include "geometry/TrisBoolOpLeafTable.h"

// One thread's walk over a tree of the mesh boolean: the items of one mesh
// in the leaves meeting an x and y range whose z range meets the given one,
// each once and in the order QuadTreeIntBase::search gives them, without
// marking the items that all threads share. Items are told apart by their
// index, below the count given at construction.
class TrisBoolOpTreeWalk
{
public:
    explicit TrisBoolOpTreeWalk(size_t itemCount) : stamps_(itemCount, 0) {}

    // range: xmin, xmax, ymin, ymax; visit(item index).
    template <typename Visit>
    void forEach(const QuadTreeIntBase& tree, const TrisBoolOpLeafTable& table, const int* range, uint8_t mask,
                 int32_t zmin, int32_t zmax, Visit visit)
    {
        tree.leavesMeeting(range[0], range[1], range[2], range[3], leaves_);
        ++generation_;
        for (const QuadTreeIntBase::Bucket* leaf : leaves_)
            for (const TrisBoolOpLeafTable::Entry& entry : table.entries(leaf)) {
                if (entry.mask != mask || entry.zmax < zmin || entry.zmin > zmax)
                    continue;
                uint32_t& stamp = stamps_[size_t(entry.index)];
                if (stamp == generation_)
                    continue;
                stamp = generation_;
                visit(entry.index);
            }
    }

private:
    std::vector<uint32_t> stamps_;
    uint32_t generation_ = 0;
    std::vector<const QuadTreeIntBase::Bucket*> leaves_;
};
