#pragma once

#include <utility>
#include <vector>

// One candidate edge of a spanning-tree graph.
struct MstEdge
{
    int a = 0;
    int b = 0;
    float weight = 0.0f;
};

// A minimum spanning forest (Kruskal) over a small graph: a node count and a
// list of weighted node pairs. The owner sets nodeCount and empties edges
// before filling a new graph; the object can be reused and keeps its lists'
// capacity. Node indices must lie in 0 .. nodeCount - 1.
class MinSpanningTree
{
public:
    void addEdge(int a, int b, float weight);
    // The accepted edges in ascending weight, one tree per connected part;
    // leaves edges sorted by weight.
    void build(std::vector<std::pair<int, int>>& result);
    // Root of node i, compressing the path on the way.
    int find(int i);

    int nodeCount = 0;
    std::vector<MstEdge> edges;

private:
    std::vector<int> parent;
};
