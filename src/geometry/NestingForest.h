#pragma once

#include <utility>
#include <vector>

// Containment forest of closed outlines (parent, children, depth and
// orientation per outline) with the boolean selection by operation code,
// shared by the float contour nesting and the integer loop nesting.
//
// Operation codes, with a the winding just outside an outline and d = a + 1
// for a positive, a - 1 for a negative one: 0 drops outlines running like
// their container; 3 keeps the boundary of winding >= 1 (union); 4 that of
// winding >= 2 (intersection); 1, 2 and 5 to 7 are the further selections
// of the slicer and the picture layers.
class NestingForest
{
public:
    // The caller sizes and clears removed, then starts at every root with
    // parent -1 and winding 0.
    void markByOperation(int index, int parentIndex, int op, int windingOutside, bool parentPositive);
    // As markByOperation, except that a hole in no container is dropped with
    // everything inside it, and op 2 drops material at winding 2 (judging
    // its subtree from 1) while a hole in a hole drops its parent instead.
    void markByOperationDropOrphanHoles(int index, int parentIndex, int op, int windingOutside,
                                        bool parentPositive);

    std::vector<bool> positive;
    std::vector<int> parent;
    std::vector<std::vector<int>> children;
    std::vector<int> depth;
    std::vector<bool> removed;

protected:
    // Every outline its own parent, no children, depth 0.
    void resetForest_(size_t count);

    // Depth-first discovery over outlines sorted by decreasing size: each
    // one not yet taken starts a root; from the outline on top of the stack
    // the later ones are scanned and the first it contains becomes its child
    // and the new top. indexOf maps a sorted position to an outline index.
    template <typename IndexOf, typename Contains>
    void discoverForest_(int count, IndexOf indexOf, Contains contains)
    {
        discoverForest_(
            count, indexOf, contains, [this](int root) { depth[size_t(root)] = 0; },
            [this](int container, int child) { attach_(container, child); });
    }

    // The same walk with own handlers for a new root and for a child found
    // in its container (outline indices).
    template <typename IndexOf, typename Contains, typename OnRoot, typename OnAttach>
    void discoverForest_(int count, IndexOf indexOf, Contains contains, OnRoot onRoot, OnAttach onAttach)
    {
        std::vector<bool> taken(size_t(count), false);
        std::vector<std::pair<int, int>> stack;
        for (int p = 0; p < count; ++p) {
            if (taken[size_t(p)])
                continue;
            taken[size_t(p)] = true;
            onRoot(indexOf(p));
            stack.push_back({p, p + 1});
            while (!stack.empty()) {
                const int t = stack.back().first;
                int j = stack.back().second;
                while (j < count && (taken[size_t(j)] || !contains(t, j)))
                    ++j;
                if (j >= count) {
                    stack.pop_back();
                    continue;
                }
                taken[size_t(j)] = true;
                onAttach(indexOf(t), indexOf(j));
                stack.back().second = j + 1;
                stack.push_back({j, j + 1});
            }
        }
    }

    void attach_(int container, int child)
    {
        depth[size_t(child)] = depth[size_t(container)] + 1;
        children[size_t(container)].push_back(child);
        parent[size_t(child)] = container;
    }
};
