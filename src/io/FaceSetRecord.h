#pragma once

#include "io/FaceSetMesh.h"
#include "io/FaceTopology.h"

#include <QtGlobal>

// One model's face set: its welded mesh and the adjacency built over it.
// The topology points at the record's own mesh, so copies and moves point
// their topology at their own mesh in turn.
class FaceSetRecord
{
public:
    FaceSetRecord() = default;
    FaceSetRecord(const FaceSetRecord& other);
    FaceSetRecord(FaceSetRecord&& other) noexcept;
    FaceSetRecord& operator=(const FaceSetRecord& other);
    FaceSetRecord& operator=(FaceSetRecord&& other) noexcept;

    // Builds the topology once, on first need.
    FaceTopology& builtTopology();

    qint32 modelId = -1;
    FaceSetMesh mesh;
    FaceTopology topology;

private:
    void rebindTopology_(bool wasBuilt);
};
