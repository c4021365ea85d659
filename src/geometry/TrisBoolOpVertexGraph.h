#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "geometry/UntouchedHugePageAllocator.h"

// The vertex graph of the mesh boolean: each vertex's neighbours, ascending
// and each once. Links are gathered in lists first and sorted into two flat
// arrays once, which costs a fraction of a set per vertex.
class TrisBoolOpVertexGraph
{
public:
    struct Range
    {
        const int32_t* first;
        const int32_t* last;
        const int32_t* begin() const { return first; }
        const int32_t* end() const { return last; }
    };

    void clear();
    // A link of both directions as build() takes it; repeated links count once.
    static uint64_t linkBetween(int a, int b) { return uint64_t(uint32_t(a)) << 32 | uint32_t(b); }
    // Sorts the links of all lists into the lists of vertices
    // 0 .. vertexCount - 1; links in any order and any list give the same.
    void build(size_t vertexCount, const std::vector<std::vector<uint64_t>>& lists);
    Range neighbours(int vertex) const;
    // The links of a vertex are the positions [firstLink, endLink) of the
    // flat neighbour array, so that callers can keep data per link.
    uint32_t firstLink(int vertex) const { return start_[size_t(vertex)]; }
    uint32_t endLink(int vertex) const { return start_[size_t(vertex) + 1]; }
    int32_t neighbourAt(uint32_t link) const { return neighbours_[link]; }
    size_t vertexCount() const { return start_.empty() ? 0 : start_.size() - 1; }
    size_t linkCount() const { return neighbours_.size(); }

private:
    std::vector<uint32_t> start_;
    // Tens of MB, each item written on the threads: left for them to touch.
    std::vector<int32_t, UntouchedHugePageAllocator<int32_t>> neighbours_;
};
