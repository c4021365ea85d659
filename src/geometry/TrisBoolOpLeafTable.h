#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "geometry/ParallelChunks.h"
#include "geometry/QuadTreeIntBase.h"

// A compact copy of the leaves of a tree of the mesh boolean: for every item
// of a leaf, in bucket order, its index, mesh mask and z range. Threads scan
// it to drop the items of the wrong mesh or height without touching them.
class TrisBoolOpLeafTable
{
public:
    struct Entry
    {
        int32_t index;
        int32_t zmin;
        int32_t zmax;
        uint8_t mask;
    };

    // describe(item) gives the item's entry.
    template <typename Describe>
    void build(const QuadTreeIntBase& tree, Describe describe)
    {
        std::vector<const QuadTreeIntBase::Bucket*> leaves;
        const QuadTreeIntRect& b = tree.bounds();
        tree.leavesMeeting(b.xmin, b.xmax, b.ymin, b.ymax, leaves);
        entries_.assign(leaves.size(), {});
        slot_.clear();
        for (size_t k = 0; k < leaves.size(); ++k)
            slot_.emplace(leaves[k], k);
        ParallelChunks::run(leaves.size(), [&](size_t, size_t begin, size_t end) {
            for (size_t k = begin; k < end; ++k) {
                entries_[k].reserve(leaves[k]->size());
                for (QuadTreeIntDataBase* item : *leaves[k])
                    entries_[k].push_back(describe(item));
            }
        });
    }

    const std::vector<Entry>& entries(const QuadTreeIntBase::Bucket* leaf) const
    {
        return entries_[slot_.at(leaf)];
    }

    void clear()
    {
        entries_ = {};
        slot_ = {};
    }

private:
    std::vector<std::vector<Entry>> entries_;
    std::unordered_map<const QuadTreeIntBase::Bucket*, size_t> slot_;
};
