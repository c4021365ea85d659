/*
 * Copies and moves a mesh together with its adjacency, then repoints the adjacency at the mesh it
 * now sits beside. That pointer also serves as the built flag, so an unbuilt record must stay at
 * null.
 */
#include "io/FaceSetRecord.h"

#include <utility>

FaceSetRecord::FaceSetRecord(const FaceSetRecord& other)
    : modelId(other.modelId), mesh(other.mesh), topology(other.topology)
{
    rebindTopology_(other.topology.isBuilt());
}

FaceSetRecord::FaceSetRecord(FaceSetRecord&& other) noexcept
    : modelId(other.modelId), mesh(std::move(other.mesh)), topology(std::move(other.topology))
{
    rebindTopology_(topology.isBuilt());
    // Marks the source unbuilt, so builtTopology makes its adjacency anew instead of returning the
    // emptied one.
    other.topology.mesh = nullptr;
}

FaceSetRecord& FaceSetRecord::operator=(const FaceSetRecord& other)
{
    if (this != &other) {
        modelId = other.modelId;
        mesh = other.mesh;
        topology = other.topology;
        rebindTopology_(other.topology.isBuilt());
    }
    return *this;
}

FaceSetRecord& FaceSetRecord::operator=(FaceSetRecord&& other) noexcept
{
    if (this != &other) {
        modelId = other.modelId;
        mesh = std::move(other.mesh);
        topology = std::move(other.topology);
        rebindTopology_(topology.isBuilt());
        other.topology.mesh = nullptr;
    }
    return *this;
}

FaceTopology& FaceSetRecord::builtTopology()
{
    // A mesh changed after the build needs topology.clear() first, or the old adjacency is
    // returned.
    if (!topology.isBuilt())
        topology.build(mesh);
    return topology;
}

void FaceSetRecord::rebindTopology_(bool wasBuilt)
{
    topology.mesh = wasBuilt ? &mesh : nullptr;
}
