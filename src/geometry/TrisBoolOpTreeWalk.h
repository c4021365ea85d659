#pragma once

#include <cstdint>
#include <vector>

#include "geometry/QuadTreeIntBase.h"

// One thread's walk over a tree of the mesh boolean: the items of the leaves
// meeting a range, each once and in the order QuadTreeIntBase::search gives
// them, without marking the items that all threads share. Items are told
// apart by their index, below the count given at construction.
class TrisBoolOpTreeWalk
{
public:
    explicit TrisBoolOpTreeWalk(size_t itemCount) : stamps_(itemCount, 0) {}

    // range: xmin, xmax, ymin, ymax.
    template <typename Item, typename Visit>
    void forEach(const QuadTreeIntBase& tree, const int* range, Visit visit)
    {
        tree.leavesMeeting(range[0], range[1], range[2], range[3], leaves_);
        ++generation_;
        for (const QuadTreeIntBase::Bucket* bucket : leaves_)
            for (QuadTreeIntDataBase* entry : *bucket) {
                Item& item = static_cast<Item&>(*entry);
                uint32_t& stamp = stamps_[size_t(item.index)];
                if (stamp == generation_)
                    continue;
                stamp = generation_;
                visit(item);
            }
    }

private:
    std::vector<uint32_t> stamps_;
    uint32_t generation_ = 0;
    std::vector<const QuadTreeIntBase::Bucket*> leaves_;
};
