#pragma once

#include <QMatrix4x4>
#include <QVector2D>

#include <optional>

class SlicerJob;

// Where a printer's screen really draws the plate's corners, for layers
// pre-distorted so that they land where the plate says: every image of a
// layer as it is printed (the writers, the previews, the island search)
// goes through the same correction.
class DisplayCorrection
{
public:
    QVector2D leftTop, rightTop, rightBottom, leftBottom;
    // The plate rectangle the corners belong to.
    float x0 = 0, x1 = 0, y0 = 0, y1 = 0;

    // The current printer's corners, none while its correction is off. Read
    // where the printer's values may be read (the GUI thread), so that a job
    // takes the result as a value.
    static std::optional<DisplayCorrection> ofCurrentPrinter();
    // Hands the corrected corners to `job`, whose workers clip and map with
    // them, and gives the matrix to compose layers with; without a
    // correction `job` draws the plate as it is again and there is none.
    static std::optional<QMatrix4x4> install(const std::optional<DisplayCorrection>& correction, SlicerJob& job);
};
