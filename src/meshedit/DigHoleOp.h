#pragma once

#include <QString>

#include "core/HoleMarkerPort.h"
#include "tools/ToolsBase.h"

// The user operation "digHole": drills a drain hole through the shell of a
// hollowed model at a clicked point. It holds the current hole parameters,
// which the 3D view reads to draw the cutter preview. One process-wide
// object, created on first use.
class DigHoleOp : public ToolsBase, public HoleMarkerPort
{
    Q_OBJECT
public:
    static DigHoleOp* getInstance();

    // The current hole parameter text (eight comma-separated values).
    QString paramText;
    bool digHoleAppending = false;
    float size = 0.1f;
    float maxDepth = 0.0f;
    // Section shape: 0 circle, 1 hexagon, 2 square.
    int type = 0;
    // Direction of the hole: 0 along the surface normal ("Model"), 1 along
    // the line of sight through the mouse ("Screen").
    int perspective = 0;
    bool keepHole = false;
    int holePerspective() const override { return perspective; }
    // Ends the wait for a click that drills a hole (spelled so for QML).
    Q_INVOKABLE void clearDigHoldAppending() override;
    bool isHolePending() const override { return digHoleAppending; }
    float farScale = 1.0f;
    // -1: by shape (50 circle, 6 hexagon, 4 square).
    int segmentCount = -1;
    float taperAngle = 0.0f;
    float rotation = 0.0f;

private:
    DigHoleOp();
};
