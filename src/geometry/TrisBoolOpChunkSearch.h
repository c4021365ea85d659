#pragma once

#include <cstdint>
#include <vector>

#include "geometry/ParallelChunks.h"
#include "geometry/QuadTreeIntBase.h"
#include "geometry/TrisBoolOpLeafTable.h"
#include "geometry/TrisBoolOpTreeWalk.h"

// The searches of the mesh boolean: for each item 0 .. count - 1 that takes
// part, the items of a leaf table near it are probed on the thread pool, and
// what the probes find is applied afterwards, chunk after chunk, in the order
// of a sequential search; so the result does not depend on the thread count.
template <typename Finding>
class TrisBoolOpChunkSearch
{
public:
    // Bounds of one searching item and the mesh it is searched against.
    struct Query
    {
        int range[4]; // xmin, xmax, ymin, ymax
        int32_t zmin;
        int32_t zmax;
        uint8_t mask;
    };

    // query(i, Query&) says whether item i takes part and fills its bounds;
    // probe(i, j, findings) appends what items i and j have in common;
    // apply(finding) runs once per finding on the calling thread, after
    // ahead(finding) was called for it a few findings before, to start the
    // loads that its apply will wait for.
    template <typename Ask, typename Probe, typename Apply, typename Ahead>
    static void run(size_t count, const QuadTreeIntBase& grid, const TrisBoolOpLeafTable& table, Ask query,
                    Probe probe, Apply apply, Ahead ahead)
    {
        std::vector<std::vector<Finding>> findings(ParallelChunks::chunkCount(count));
        ParallelChunks::run(count, [&](size_t chunk, size_t begin, size_t end) {
            TrisBoolOpTreeWalk walk;
            Query q;
            for (size_t i = begin; i < end; ++i) {
                if (!query(i, q))
                    continue;
                walk.forEach(grid, table, q.range, q.mask, q.zmin, q.zmax,
                             [&](int j) { probe(i, size_t(j), findings[chunk]); });
            }
        });
        // The applies are the one-thread part: nearly all their look-ups miss
        // the cache, and those of the findings a few ahead are started early.
        constexpr size_t findingsAhead = 8;
        for (const std::vector<Finding>& chunkFindings : findings)
            for (size_t k = 0; k < chunkFindings.size(); ++k) {
                if (k + findingsAhead < chunkFindings.size())
                    ahead(chunkFindings[k + findingsAhead]);
                apply(chunkFindings[k]);
            }
    }
};
