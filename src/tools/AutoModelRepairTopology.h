#pragma once

#include <QtGlobal>

#include <cstddef>
#include <vector>

class ElementMesh;
class MeshTopology;

// The mesh as the automatic repair sees it, and so as the repair check
// reports it, that the holes the check lists are the holes the repair
// closes: corners are one vertex only where their coordinates are equal bit
// for bit (near corners stay apart, at any size of model, as they do for the
// slicer), only live triangles count, and a triangle with two equal corners
// is left out. An edge on one triangle is open; a hole is a set of open
// edges joined at their corners that runs round at least once: a chain that
// only runs out encloses nothing a patch could close.
class AutoModelRepairTopology
{
public:
    static void build(MeshTopology& topology, ElementMesh& mesh);
    static bool isOpen(size_t trianglesOnEdge) { return trianglesOnEdge == 1; }
    // The holes among these open edges (vertex pair keys, smaller index in
    // the high half): each hole's edges in increasing key order, the holes
    // in the order of their least key, so that the same mesh always gives
    // the same list.
    static std::vector<std::vector<quint64>> holesAmong(std::vector<quint64> openEdges);
};
