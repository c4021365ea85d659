#pragma once

#include <QRectF>

class QPainter;

// The millimetre rulers along the top and left edges of the designer's
// canvas, drawn in screen pixels.
class PictureRulers
{
public:
    // How the rulers are divided at one zoom.
    struct Scale
    {
        double pixelsPerTick = 0.0;
        double mmPerTick = 1.0;
        int ticksPerLabel = 5;
    };

    // Ticks at least 8 pixels apart: whole millimetres, coarser when zoomed
    // out, tenths or twentieths when zoomed far in.
    static Scale scaleFor(double rulerWidth, double machineWidth);

    // top and left are the rulers' screen rectangles; a ruler over the dark
    // surround (its offset past 30 pixels) is drawn in white.
    static void paint(QPainter* painter, const QRectF& top, const QRectF& left, double machineWidth);

private:
    static void paintTicks_(QPainter* painter, const QRectF& ruler, bool alongX, const Scale& scale);
};
