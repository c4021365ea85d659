#pragma once

#include <QVector>

class QOpenGLBuffer;

// The slice result at the active visible-height plane (the top plane when it
// was moved last, else the bottom one), drawn over the scene: the layer's
// contours, its pixel image as coloured rectangles, and, as a developer aid,
// ticks that show each contour's direction. Each keeps its geometry in GPU
// buffers until the layer or plane changes. Render thread only.

// Contour lines of the layer (current layer only) or of every layer up to it.
class LayerWall
{
public:
    static void build(bool currentLayerOnly);
};

// The layer's grey image as one rectangle per run of equal pixels per row,
// islands in red while the island view shows them.
void paintLayerImage();

// Short ticks to the left of each contour of the layer's first list.
void paintContourDirections(bool currentLayerOnly);

namespace layerPasses {

// A cache of line sets (six floats per vertex) and their GPU copies.
struct LineCache
{
    QVector<QVector<float>> arrays;
    QVector<QOpenGLBuffer*> buffers;
    float height = 0.0f;

    void clear();
    // Uploads the array and keeps both.
    void add(const QVector<float>& lines);
    // Draws every buffer with "line" at the width.
    void draw(float lineWidth) const;
};

// Runs of equal non-zero pixels of one image row: (first column, end
// column exclusive, value).
struct PixelRun
{
    int from;
    int to;
    int value;
};
QVector<PixelRun> rowRuns(const short* row, int width);

} // namespace layerPasses
