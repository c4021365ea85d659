#pragma once

#include <QVector2D>
#include <QVector3D>

#include <memory>
#include <vector>

#include "core/Box2f.h"

class Model;
class PolygonOffsetter;
class SupportGroup;
class SupportPart;

// Makes the raft of one model under its supports and hands it to the
// model's support group as raft pieces, together with the group's raft
// outlines, their boxes, the raft bounds and thickness. A caller creates one
// for a build; it never removes earlier raft pieces.
//
// Shapes: "Skate" (and any unknown name) is a tray under each island of the
// model's footprint; "Cross grid" and "Hexagonal grid" tile the grown
// footprint with cells; "Bottom connected" joins the pillar feet.
class RaftBuilder
{
public:
    RaftBuilder();
    ~RaftBuilder();
    RaftBuilder(const RaftBuilder&) = delete;
    RaftBuilder& operator=(const RaftBuilder&) = delete;

    // connectedMarker: the automatic generator asks for the one degenerate
    // piece that marks a connected raft before its pillars exist.
    // footprintCells: the resolution of the model's footprint.
    void build(Model* model, bool connectedMarker, int footprintCells);
    // The same at a platform level the caller read (a job reads it where the
    // GUI thread cannot move the model meanwhile).
    void build(Model* model, bool connectedMarker, int footprintCells, float platformLevel);

    Model* model = nullptr;
    SupportGroup* group = nullptr;
    // Platform level in the group's frame and the raft's thickness.
    float baseHeight = 0.0f;
    const float unitScale = 100.0f;
    float thickness = 0.0f;
    float rise = 0.0f;
    float halfRise = 0.0f;
    // Degrees, kept within 1 .. 89.
    float slopeAngle = 45.0f;
    // How much the footprint box grows in width and depth for the wanted
    // area ratio (negative below 100 %).
    float areaMargin = 0.0f;
    // Offsets of the skate raft's four rings, in integer units.
    double ringOffsets[4] = {0, 0, 0, 0};

private:
    using Polyline = std::vector<QVector2D>;
    using Loop3 = std::vector<QVector3D>;

    void computeAreaMargin_(const std::vector<Polyline>& outlines);
    // --- skate (RaftBuilderSkate.cpp) ---
    void buildSkateRafts_();
    void buildSkateRaft(Polyline& outline);
    Polyline closeSmallGaps(const Polyline& outline) const;
    bool raisedRing(const Loop3& ring, Loop3& out) const;
    void addRimTeeth(SupportPart* part, const Loop3& inner, const Loop3& outer);
    Loop3 projectArcOntoRing(const QVector3D& a, const QVector3D& b, const Loop3& ring) const;
    static int nearestRingSegment(const QVector3D& p, const Loop3& ring, QVector3D& foot);
    Loop3 shiftArcOutward(const Loop3& arc) const;
    // --- grid family ---
    void buildGridRaft_(bool connectedMarker);
    void buildCellGrid_(bool hexagonal);
    void buildConnectedRaft();
    SupportPart* newRaftPart_() const;
    void finishPart_(SupportPart* part) const;
    // One raft piece from a triangle list, appended to the group.
    void addTrianglesToPart(const std::vector<QVector3D>& positions);

    // Hands the outlines, their boxes, the bounds and the thickness to the group.
    void publishRecords_();

    std::unique_ptr<PolygonOffsetter> offsetter;
    // The raft outlines and bounds while they are built (see publishRecords_).
    std::vector<Polyline> outlines_;
    Box2f bounds_;
};
