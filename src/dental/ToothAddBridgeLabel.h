#pragma once

#include <QString>
#include <QVector2D>
#include <QVector3D>

#include <memory>
#include <vector>

class BoardBuilder;
class Model;

// Builds a bridge label into a dental model: a plate with the text engraved,
// laid at the model's lowest level (raised by zOffset) across the direction
// of the widest gap around the model's bottom rim, centred on its box.
class ToothAddBridgeLabel
{
public:
    struct RimPoint
    {
        QVector2D point; // plate coordinates
        QVector2D dir;   // unit, from the centre to the point
    };
    struct Triangle
    {
        QVector3D corners[3];
        QVector3D normal;
    };

    ToothAddBridgeLabel();
    ~ToothAddBridgeLabel();
    ToothAddBridgeLabel(const ToothAddBridgeLabel&) = delete;
    ToothAddBridgeLabel& operator=(const ToothAddBridgeLabel&) = delete;

    void reset();
    void setModel(Model* target) { model = target; }
    void setText(const QString& value) { text = value; }
    void setZOffset(float value) { zOffset = value; }
    void collectBottomRimPoints();
    void findLabelDirection();
    // Uses the glyph outlines given, else the text's own (GUI thread only).
    // False when the text, made small enough to fit the plate, would be
    // shorter than minTextHeight.
    bool buildLabelOutlines();
    void setGlyphOutlines(const std::vector<std::vector<QVector2D>>& outlines)
    {
        glyphOutlines = outlines;
        glyphsGiven = true;
    }
    // The glyph contours of the text in the font of the text tools, y
    // downward; the font is only to be used on the GUI thread.
    static std::vector<std::vector<QVector2D>> buildTextOutlines(const QString& value);
    void placeLabelOutlines();
    void buildLabelMesh();
    void appendToModel();

    Model* model = nullptr;
    QVector2D centre;
    float bottomZ = 0.0f;
    std::vector<RimPoint> rimPoints;
    QVector2D labelDir{0, -1};
    float plateWidth = 50.0f, plateHeight = 10.0f, plateThickness = 3.0f;
    // Engraved letters smaller than this (mm) can neither be read nor be
    // engraved cleanly: their strokes shrink towards the triangulation grid.
    static constexpr float minTextHeight = 1.0f;
    std::vector<QVector2D> plateOutline;
    std::vector<std::vector<std::vector<QVector2D>>> textGroups;
    std::vector<std::vector<QVector2D>> textOutlines;
    std::vector<std::vector<QVector2D>> glyphOutlines;
    // Even an empty given set stands: the job's worker must not touch the font.
    bool glyphsGiven = false;
    float textDepth = 0.9f;
    std::unique_ptr<BoardBuilder> boardBuilder;
    std::vector<Triangle> labelTriangles;
    QString text;
    float zOffset = 0.0f;

private:
    // Several texts one beside the other, the whole row centred.
    void placeGroupsSideBySide_(const std::vector<float>& widths);
};
