#pragma once

#include <QVector2D>

#include <cstdint>
#include <unordered_set>
#include <vector>

class DelaunayTriangulate;

// Neighbourhood of a set of pillar positions: the edges of their Delaunay
// triangulation, with the unit vector towards each neighbour. Positions that
// fall on one triangulator point share it; the highest index keeps the
// neighbours.
class PillarGraph
{
public:
    void build(DelaunayTriangulate& triangulator, const std::vector<QVector2D>& positions);

    // Chains of at least four pillars in nearly straight rows: each step
    // goes to the nearest neighbour within reach whose direction stays
    // within 45 degrees of the previous step. used holds the pairs already
    // taken; it is shared by the caller between calls.
    std::vector<std::vector<int>> findStraightChains(float reach, std::unordered_set<uint64_t>& used) const;

    static uint64_t edgeKey(int a, int b);

    std::vector<QVector2D> positions;
    std::vector<std::vector<int>> neighbours;
    std::vector<std::vector<QVector2D>> directions;

private:
    void extendChain_(std::vector<int>& chain, bool front, int current, int previous, QVector2D heading,
                      float reach, std::unordered_set<uint64_t>& used) const;
};
