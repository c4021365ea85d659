#pragma once

#include <QImage>
#include <QString>
#include <QVector2D>

#include <vector>

struct SliceSaveInputs;

// SVG layer pictures of zip image slice files: one filled path of the
// layer's model outlines in pixel coordinates of the printer's display.
namespace ZipImageSvg {

// How outlines (mm, platform centre at the origin) map onto the display.
struct Frame
{
    int resolutionX = 0;
    int resolutionY = 0;
    double machineWidth = 0.0;
    double machineDepth = 0.0;
    // Mirror printers show the picture flipped in X.
    bool mirrored = false;
    static Frame of(const SliceSaveInputs& inputs);
};

// The layer document, "i.svg" of layer index i. A contour's last point
// repeats its first and is left to the closing "Z".
QString layerDocument(const Frame& frame, const std::vector<std::vector<QVector2D>>& contours);
QString fileName(int index);

// Renders an SVG layer picture at width x height as 8-bit grey (the
// coverage of its fill); null when the file is no SVG.
QImage picture(const QString& path, int width, int height);

} // namespace ZipImageSvg
