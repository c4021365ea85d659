/*
 * Takes the screen corners measured for the current printer as a value and hands them to a slicing
 * job. The printer's settings are read just in the first step, so the second needs nothing but the
 * value and the job.
 */
#include "slicer/DisplayCorrection.h"

#include "settings/CurrentMachinePara.h"
#include "slicer/SlicerJob.h"

std::optional<DisplayCorrection> DisplayCorrection::ofCurrentPrinter()
{
    const CurrentMachinePara* m = CurrentMachinePara::getInstance();
    if (!m->bDisplayCorrectEnable)
        return std::nullopt;
    const double w = m->machineWidth, d = m->machineDepth;
    DisplayCorrection c;
    // Each offset moves its corner outwards.
    c.leftTop = QVector2D(float(-w / 2 - m->displayCorrectLeftTopX), float(d / 2 + m->displayCorrectLeftTopY));
    // The plate is centred on the origin, so with a width of 120 a right offset of 0.5 gives x =
    // 60.5.
    c.rightTop = QVector2D(float(w / 2 + m->displayCorrectRightTopX), float(d / 2 + m->displayCorrectRightTopY));
    c.rightBottom =
        QVector2D(float(w / 2 + m->displayCorrectRightBottomX), float(-d / 2 - m->displayCorrectRightBottomY));
    c.leftBottom = QVector2D(float(-w / 2 - m->displayCorrectLeftBottomX), float(-d / 2 - m->displayCorrectLeftBottomY));
    c.x0 = float(-w / 2);
    c.x1 = float(w / 2);
    c.y0 = float(-d / 2);
    c.y1 = float(d / 2);
    return c;
}

std::optional<QMatrix4x4> DisplayCorrection::install(const std::optional<DisplayCorrection>& correction,
                                                      SlicerJob& job)
{
    // Clearing matters for a job that still holds an earlier correction.
    if (!correction) {
        job.clearDisplayCorrection();
        return std::nullopt;
    }
    const DisplayCorrection& c = *correction;
    QMatrix4x4 matrix;
    job.setDisplayCorrection(c.leftTop, c.rightTop, c.rightBottom, c.leftBottom, c.x0, c.x1, c.y0, c.y1, &matrix);
    return matrix;
}
