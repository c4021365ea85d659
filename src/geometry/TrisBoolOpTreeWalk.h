#pragma once

#include <cstdint>
#include <vector>

#include "geometry/QuadTreeIntBase.h"
#include "geometry/TrisBoolOpLeafTable.h"

// One thread's walk over the leaf table of the mesh boolean: the items of one
// mesh in the leaves meeting an x and y range whose z range meets the given
// one, each once and in the order QuadTreeIntBase::search gives them. The
// leaves meeting the range and those holding an item are both rectangles of
// columns and rows, and the walk meets first the lowest column and row of
// their overlap; so an item is taken where that leaf is, and nothing needs
// marking.
class TrisBoolOpTreeWalk
{
public:
    // range: xmin, xmax, ymin, ymax; mask: TrisBoolOpLeafTable::meshA or
    // meshB; visit(item index).
    template <typename Visit>
    void forEach(const QuadTreeIntBase& grid, const TrisBoolOpLeafTable& table, const int* range, uint8_t mask,
                 int32_t zmin, int32_t zmax, Visit visit)
    {
        grid.leafNumbersMeeting(range[0], range[1], range[2], range[3], leaves_);
        if (leaves_.empty())
            return;
        constexpr uint8_t both = TrisBoolOpLeafTable::FirstColumn | TrisBoolOpLeafTable::FirstRow;
        for (uint32_t leaf : leaves_) {
            // Past the range's first column (row), only items whose own first
            // column (row) this is are new.
            const uint8_t needed = uint8_t(~TrisBoolOpLeafTable::sightOf(leaf, leaves_.front()) & both);
            const TrisBoolOpLeafTable::Entry* last = table.end(leaf, mask);
            for (const TrisBoolOpLeafTable::Entry* entry = table.begin(leaf, mask); entry != last; ++entry) {
                if (entry->zmax < zmin || entry->zmin > zmax || (entry->sight & needed) != needed)
                    continue;
                visit(entry->index);
            }
        }
    }

private:
    std::vector<uint32_t> leaves_;
};
