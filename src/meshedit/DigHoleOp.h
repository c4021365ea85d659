#pragma once

#include <QString>

#include <atomic>

#include "core/HoleMarkerPort.h"
#include "meshedit/MeshEditOperation.h"

class QVector3D;

// The user operation "digHole": drills a drain hole through the shell of a
// hollowed model at a clicked point. It holds the current hole parameters,
// which the 3D view reads to draw the cutter preview, and the "appending"
// mode in which a left click on a model drills. One process-wide object,
// created on first use.
class DigHoleOp : public MeshEditOperation, public HoleMarkerPort
{
    Q_OBJECT
public:
    static DigHoleOp* getInstance();

    // The current hole parameter text (eight comma-separated values).
    QString paramText;
    // Set and cleared by the window, read by the render pass for the marker.
    std::atomic<bool> digHoleAppending{false};
    float size = 0.1f;
    float maxDepth = 0.0f;
    // Section shape: 0 circle, 1 hexagon, 2 square.
    int type = 0;
    // Direction of the hole: 0 along the surface normal ("Model"), 1 along
    // the line of sight through the mouse ("Screen").
    int perspective = 0;
    bool keepHole = false;
    float farScale = 1.0f;
    // -1: by shape (50 circle, 6 hexagon, 4 square).
    int segmentCount = -1;
    float taperAngle = 0.0f;
    float rotation = 0.0f;

    int holePerspective() const override { return perspective; }
    bool isHolePending() const override { return digHoleAppending; }
    MarkerShape markerShape() const override;

    // Reads a parameter text into the fields; texts of six fields or fewer
    // change nothing. With seven fields the shape stays.
    void parseParams(const QString& text);

    bool gatherOperation(OperationRecord& record, QString type, QString value) override;
    void redo(OperationRecord& record) override;

    // The hole direction of a record (kept beside the hole point).
    static QVector3D recordDirection(const OperationRecord& record);

public slots:
    void supportModeSwitchSlot(bool enable);
    void doOperationSlot(QString containId, QString iconId);

public:
    // Bakes every model's turn and scale, so that picked points are mesh points.
    Q_INVOKABLE void setDigHoleAppending();
    // Ends the wait for a click that drills a hole (spelled so for QML).
    Q_INVOKABLE void clearDigHoldAppending() override;
    Q_INVOKABLE void setDigHolePara(int type, float size, float maxDepth, bool keepHole, int perspective);

private:
    DigHoleOp();
    QVector3D lineOfSight_() const;
};
