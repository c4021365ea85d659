#pragma once

#include <QVector3D>

#include <vector>

class Model;
class SupportGroup;
class SupportPart;

// Makes the raft of one model under its supports and hands it to the
// model's support group as raft pieces. A caller creates one for a build.
//
// Built so far: the "Bottom connected" raft, a pad under every free pillar
// foot and strips joining the feet along a minimum spanning tree of their
// triangulation. The other shapes ("Skate", "Cross grid", "Hexagonal grid")
// need the model's footprint and build nothing yet.
class RaftBuilder
{
public:
    // connectedMarker: the automatic generator asks for the one degenerate
    // piece that marks a connected raft before its pillars exist.
    // footprintCells: the resolution of the model's footprint.
    void build(Model* model, bool connectedMarker, int footprintCells);

    Model* model = nullptr;
    SupportGroup* group = nullptr;
    // Platform level in the group's frame and the raft's thickness.
    float baseHeight = 0.0f;
    float thickness = 0.0f;

private:
    void buildConnectedRaft_();
    // One raft piece from a triangle list, appended to the group.
    void addTrianglesToPart_(const std::vector<QVector3D>& positions);
};
