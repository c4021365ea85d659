#pragma once

#include "core/ParallelParts.h"

#include <QVector3D>
#include <cstdint>
#include <memory>
#include <vector>

class MeshElement;

// Folds the vertices of an element that some triangle uses, on several
// threads for a large element. Each thread folds a stretch of vertices in
// vertex order and the stretches are joined in that order, so a fold that
// keeps the first of equal values (as std::min and std::max do) gives
// exactly what one thread folding them one by one gives.
class UsedVertexFold
{
public:
    explicit UsedVertexFold(const MeshElement& element);

    // visit(State&, const QVector3D&) per used vertex; join(State&, const
    // State& later) merges the fold of the next stretch into the one before.
    template <typename State, typename Visit, typename Join>
    State fold(const State& start, Visit visit, Join join) const
    {
        std::vector<State> folded(size_t(parts_), start);
        ParallelParts::run(parts_, [&](int part) {
            State& mine = folded[size_t(part)];
            for (int i = begin_(part), end = begin_(part + 1); i < end; ++i)
                if (used_[size_t(i)])
                    visit(mine, vertices_[i]);
        });
        State result = start;
        for (const State& part : folded)
            join(result, part);
        return result;
    }

private:
    int begin_(int part) const { return int(ParallelParts::partBegin(count_, parts_, part)); }

    const QVector3D* vertices_;
    int count_;
    int parts_;
    std::unique_ptr<uint8_t[]> used_;
};
