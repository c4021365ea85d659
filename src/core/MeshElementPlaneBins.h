#pragma once

// The plane query of a mesh element as a template, so that the caller's
// work on each triangle is inlined into the sweep over the bins.
#include <cstddef>

#include "core/GridMath.h"
#include "core/MeshElement.h"

template <typename Wanted, typename Visit>
void MeshElement::visitTrianglesOnPlane(float z, Wanted wanted, Visit visit) const
{
    if (indexCount() == 0 || _m_axisBins.empty())
        return;
    constexpr std::ptrdiff_t prefetchAhead = 8;
    for (int level = _m_planeMinLevel; level <= _m_planeMaxLevel; ++level) {
        const WordHash& table = _m_axisBins[size_t(level)];
        if (!table.hasStorage() || table.count() == 0)
            continue;
        const int32_t bin = GridMath::truncToInt32(z / GridMath::levelSize(level, _m_axisStep));
        // The bin and its two neighbours, in the order nextAxisBin() takes them.
        for (uint32_t neighbour = 0; neighbour < 3; ++neighbour) {
            const uint32_t key = static_cast<uint32_t>(bin) + neighbour - 1u;
            int slot = 0;
            if (!table.find(key, slot))
                continue;
            const BinRange range = table.valueAt<BinRange>(slot);
            const PlaneRecord* const end = _m_axisRecords.get() + range.end;
            for (const PlaneRecord* record = _m_axisRecords.get() + range.begin; record != end; ++record) {
                // The corner indices of a record a few ahead are asked for
                // now: read at random, they would otherwise stall the cut.
                if (end - record > prefetchAhead)
                    __builtin_prefetch(_m_indexDat.constData() + 3 * record[prefetchAhead].triangle);
                if (!(record->low <= z && z <= record->high))
                    continue;
                const QVector3D normal(record->normal[0], record->normal[1], record->normal[2]);
                if (!wanted(normal))
                    continue;
                const uint32_t* w = _m_indexDat.constData() + 3 * record->triangle;
                visit(vertexOfWord_(w[0]), vertexOfWord_(w[1]), vertexOfWord_(w[2]), normal);
            }
        }
    }
}
