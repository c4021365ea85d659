#pragma once

#include <QVector2D>

#include <vector>

class QMatrix4x4;

// What the layer composition asks of the job it composes for when the
// printer corrects its display: contours cut to the drawable plate and
// mapped through the correction onto the image's plate rectangle.
class PlateMapping
{
public:
    using Path = std::vector<QVector2D>;
    using PathList = std::vector<Path>;

    virtual ~PlateMapping() = default;
    // Plate points (mm) through the correction onto the plate rectangle.
    virtual void mapPntsToPixels(const Path& in, const QMatrix4x4* correction, Path& out) const = 0;
    // The part of a plate contour the corrected display can draw; false,
    // with the contour copied, when it lies inside.
    virtual bool clipContourToPlatform(bool outer, const Path& path, PathList& out) = 0;
};
