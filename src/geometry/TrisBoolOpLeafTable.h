#pragma once

#include <cstdint>
#include <vector>

#include "geometry/HugePageMemory.h"
#include "geometry/ParallelChunks.h"
#include "geometry/QuadTreeIntBase.h"
#include "geometry/TrisBoolOpSteps.h"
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
        Filling<Describe> filling(*this, grid, count, describe);
        TrisBoolOpSteps::runTogether({filling.countStep()});
        TrisBoolOpSteps::runTogether({filling.sumSlotsStep()});
        filling.placeSlots();
        TrisBoolOpSteps::runTogether({filling.fillStep()});
    }

    // Two tables over one grid, built as build() builds each, side by side:
    // each step waits for its slowest thread once for both tables.
    template <typename DescribeFirst, typename DescribeSecond>
    static void buildTogether(const QuadTreeIntBase& grid, TrisBoolOpLeafTable& first, size_t firstCount,
                              DescribeFirst describeFirst, TrisBoolOpLeafTable& second, size_t secondCount,
                              DescribeSecond describeSecond)
    {
        Filling<DescribeFirst> one(first, grid, firstCount, describeFirst);
        Filling<DescribeSecond> other(second, grid, secondCount, describeSecond);
        TrisBoolOpSteps::runTogether({one.countStep(), other.countStep()});
        TrisBoolOpSteps::runTogether({one.sumSlotsStep(), other.sumSlotsStep()});
        one.placeSlots();
        other.placeSlots();
        TrisBoolOpSteps::runTogether({one.fillStep(), other.fillStep()});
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

    // The building of one table, in steps that can run beside another's.
    // Slot after slot, each chunk's items of a slot come after those of the
    // chunks before: the chunks count their items per slot, the counts are
    // summed per slot on the threads, which makes each count the chunk's
    // first place in its slot, and the slots' starts are then added up in
    // order; the fill adds a slot's start to its chunk's place there.
    template <typename Describe>
    class Filling
    {
    public:
        Filling(TrisBoolOpLeafTable& table, const QuadTreeIntBase& grid, size_t count, Describe describe)
            : table_(table), grid_(grid), count_(count), describe_(describe), slotCount_(grid.leafCount() * 2),
              fill_(ParallelChunks::chunkCount(count))
        {
        }

        TrisBoolOpSteps::Step countStep()
        {
            // A count per chunk and slot: megabytes, cleared by the chunks' own threads.
            return TrisBoolOpSteps::chunked(count_, [this](size_t chunk, size_t begin, size_t end) {
                std::vector<uint32_t>& counts = fill_[chunk];
                counts.assign(slotCount_, 0);
                forItemLeaves_(grid_, begin, end, describe_,
                               [&counts](const Entry& entry, uint32_t leaf) { ++counts[slot_(leaf, entry.mask)]; });
            });
        }

        TrisBoolOpSteps::Step sumSlotsStep()
        {
            table_.start_.assign(slotCount_ + 1, 0);
            return TrisBoolOpSteps::chunked(slotCount_, [this](size_t, size_t begin, size_t end) {
                for (size_t slot = begin; slot < end; ++slot) {
                    uint32_t at = 0;
                    for (std::vector<uint32_t>& counts : fill_) {
                        const uint32_t n = counts[slot];
                        counts[slot] = at;
                        at += n;
                    }
                    table_.start_[slot + 1] = at;
                }
            });
        }

        void placeSlots()
        {
            std::vector<uint32_t>& start = table_.start_;
            for (size_t slot = 0; slot < slotCount_; ++slot)
                start[slot + 1] += start[slot];
            // Every entry is written by the fill.
            table_.entries_.resize(start.back());
        }

        TrisBoolOpSteps::Step fillStep()
        {
            return TrisBoolOpSteps::chunked(count_, [this](size_t chunk, size_t begin, size_t end) {
                std::vector<uint32_t>& places = fill_[chunk];
                const std::vector<uint32_t>& start = table_.start_;
                Entry* entries = table_.entries_.data();
                forItemLeaves_(grid_, begin, end, describe_, [&](const Entry& entry, uint32_t leaf) {
                    const size_t slot = slot_(leaf, entry.mask);
                    entries[start[slot] + places[slot]++] = entry;
                });
            });
        }

    private:
        TrisBoolOpLeafTable& table_;
        const QuadTreeIntBase& grid_;
        const size_t count_;
        Describe describe_;
        const size_t slotCount_;
        std::vector<std::vector<uint32_t>> fill_;
    };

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
