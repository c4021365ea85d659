#pragma once

#include <QStringList>

#include <cstdint>
#include <vector>

class ModelStruct;

// What the repair check finds on an indexed mesh: duplicated faces, groups
// of edges that do not have exactly two intact faces, holes, and tiny
// separate shells.
struct RepairFindings
{
    // Per triangle of the structure: 0 intact, 1 duplicate face.
    enum : uint8_t { Intact = 0, Duplicate = 1, Visited = 4 };
    // Shells smaller than this along every axis are redundant.
    static constexpr float smallShellExtent = 0.2f;

    std::vector<uint8_t> triangleStatus;
    std::vector<std::vector<uint64_t>> badEdgeGroups;
    // The holes, each as its open edges: found by the automatic repair's
    // own rule, so that the repair closes what is listed here.
    std::vector<std::vector<uint64_t>> holeEdgeGroups;
    std::vector<std::vector<int>> smallShells;
    QStringList surfaceItems;
    QStringList edgeItems;
    QStringList holeItems;
    QStringList shellItems;

    void clear();
    // Fills the findings from a built structure; marks bad edges with state 4.
    void inspect(ModelStruct& mesh);

private:
    void findDuplicatesAndBadEdges_(ModelStruct& mesh);
    void findHoles_(const ModelStruct& mesh);
    void findSmallShells_(const ModelStruct& mesh);
    void fillItems_();
};
