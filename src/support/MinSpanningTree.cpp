/*
 * Sorts the edges by weight and accepts each one whose ends still lie in different trees, tracked
 * in a parent table; find needs the table that build sets up.
 */
#include "support/MinSpanningTree.h"

#include <algorithm>

void MinSpanningTree::addEdge(int a, int b, float weight)
{
    edges.push_back({a, b, weight});
}

void MinSpanningTree::build(std::vector<std::pair<int, int>>& result)
{
    result.clear();
    std::sort(edges.begin(), edges.end(), [](const MstEdge& x, const MstEdge& y) { return x.weight < y.weight; });
    parent.resize(size_t(std::max(nodeCount, 0)));
    for (size_t i = 0; i < parent.size(); ++i)
        parent[i] = int(i);
    for (const MstEdge& e : edges) {
        const int ra = find(e.a);
        const int rb = find(e.b);
        if (ra == rb)
            continue;
        result.emplace_back(e.a, e.b);
        // Linking the roots joins whole trees, so a later edge between them is refused as a loop.
        parent[size_t(ra)] = rb;
    }
}

int MinSpanningTree::find(int i)
{
    // Iterative, so that long chains cannot exhaust the stack.
    int root = i;
    while (parent[size_t(root)] != root)
        root = parent[size_t(root)];
    // The second pass hangs the visited nodes directly under the root: after find(0), a chain
    // 0-1-2-3 has 0, 1 and 2 all pointing at 3.
    while (parent[size_t(i)] != root) {
        const int next = parent[size_t(i)];
        parent[size_t(i)] = root;
        i = next;
    }
    return root;
}
