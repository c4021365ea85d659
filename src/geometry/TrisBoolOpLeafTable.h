#pragma once

#include <cstdint>
#include <vector>

#include "geometry/HugePageMemory.h"
#include "geometry/ParallelChunks.h"
#include "geometry/QuadTreeIntBase.h"
#include "geometry/UntouchedHugePageAllocator.h"
#include "core/ReleaseStorage.h"

// The edges or triangles of the mesh boolean sorted into the leaves of a
// tree's grid, each leaf's items of mesh A apart from those of mesh B: for
// every item of a leaf, in index order, its index, mesh mask and z range, and
// whether the leaf is in the item's first column or row. A search asks for
// one mesh, so threads scan only its items, drop those of the wrong height
// without touching them, and tell an item's first sight from the flags.
// Items of both meshes (shared faces) are never searched for: left out.
class TrisBoolOpLeafTable
{
public:
    enum Sight : uint8_t { FirstColumn = 1, FirstRow = 2 };
    // Whether the leaf lies in the first column and in the first row of the
    // leaves a range meets, the first of which is given.
    static uint8_t sightOf(uint32_t leaf, uint32_t firstLeaf)
    {
        return uint8_t((QuadTreeIntBase::leafColumn(leaf) == QuadTreeIntBase::leafColumn(firstLeaf) ? FirstColumn : 0)
                       | (QuadTreeIntBase::leafRow(leaf) == QuadTreeIntBase::leafRow(firstLeaf) ? FirstRow : 0));
    }

    struct Entry
    {
        int32_t index;
        int32_t zmin;
        int32_t zmax;
        uint8_t mask;
        uint8_t sight;
    };

    // Mesh masks of the items a search asks for.
    static constexpr uint8_t meshA = 1;
    static constexpr uint8_t meshB = 2;

    // For items 0 .. count - 1, describe(k, entry, range) fills the entry
    // (sight aside) and the x and y range (xmin, xmax, ymin, ymax) of item k,
    // or returns false to leave it out. Counted first, then filled, chunk by
    // chunk, so that the leaves keep the index order without a lock.
    template <typename Describe>
    void build(const QuadTreeIntBase& grid, size_t count, Describe describe)
    {
        const size_t slotCount = grid.leafCount() * 2;
        const size_t chunks = ParallelChunks::chunkCount(count);
        // A count per chunk and slot: megabytes, cleared by the chunks' own threads.
        std::vector<std::vector<uint32_t>> fill(chunks);
        ParallelChunks::run(count, [&](size_t chunk, size_t begin, size_t end) {
            fill[chunk].assign(slotCount, 0);
            forItemLeaves_(grid, begin, end, describe,
                           [&fill, chunk](const Entry& entry, uint32_t leaf) { ++fill[chunk][slot_(leaf, entry.mask)]; });
        });
        placeSlots_(fill, slotCount);
        // Every entry is written below.
        entries_.resize(start_.back());
        ParallelChunks::run(count, [&](size_t chunk, size_t begin, size_t end) {
            forItemLeaves_(grid, begin, end, describe, [this, &fill, chunk](const Entry& entry, uint32_t leaf) {
                entries_[fill[chunk][slot_(leaf, entry.mask)]++] = entry;
            });
        });
    }

    // The items of mesh `mask` (meshA or meshB) in the leaf.
    const Entry* begin(uint32_t leaf, uint8_t mask) const { return entries_.data() + start_[slot_(leaf, mask)]; }
    const Entry* end(uint32_t leaf, uint8_t mask) const { return entries_.data() + start_[slot_(leaf, mask) + 1]; }

    void clear()
    {
        releaseStorage(entries_);
        releaseStorage(start_);
    }

private:
    static size_t slot_(uint32_t leaf, uint8_t mask) { return size_t(leaf) * 2 + (mask == meshB ? 1 : 0); }

    // Slot after slot, each chunk's items of a slot after those of the
    // chunks before: fill's counts become each chunk's first place in the
    // slot, and start_ the slots' bounds. Slots are summed on the threads,
    // their starts then added up in order.
    void placeSlots_(std::vector<std::vector<uint32_t>>& fill, size_t slotCount)
    {
        start_.assign(slotCount + 1, 0);
        ParallelChunks::run(slotCount, [&](size_t, size_t begin, size_t end) {
            for (size_t slot = begin; slot < end; ++slot) {
                uint32_t at = 0;
                for (std::vector<uint32_t>& counts : fill) {
                    const uint32_t n = counts[slot];
                    counts[slot] = at;
                    at += n;
                }
                start_[slot + 1] = at;
            }
        });
        for (size_t slot = 0; slot < slotCount; ++slot)
            start_[slot + 1] += start_[slot];
        ParallelChunks::run(slotCount, [&](size_t, size_t begin, size_t end) {
            for (size_t slot = begin; slot < end; ++slot)
                for (std::vector<uint32_t>& counts : fill)
                    counts[slot] += start_[slot];
        });
    }

    template <typename Describe, typename Add>
    static void forItemLeaves_(const QuadTreeIntBase& grid, size_t begin, size_t end, Describe& describe, Add add)
    {
        std::vector<uint32_t> leaves;
        int range[4];
        for (size_t k = begin; k < end; ++k) {
            Entry entry{};
            if (!describe(k, entry, range) || (entry.mask != meshA && entry.mask != meshB))
                continue;
            grid.leafNumbersMeeting(range[0], range[1], range[2], range[3], leaves);
            if (leaves.empty())
                continue;
            for (uint32_t leaf : leaves) {
                entry.sight = sightOf(leaf, leaves.front());
                add(entry, leaf);
            }
        }
    }

    std::vector<Entry, UntouchedHugePageAllocator<Entry>> entries_;
    std::vector<uint32_t> start_;
};
