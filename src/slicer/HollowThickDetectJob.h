#pragma once

#include "jobs/Job.h"
#include "slicer/ThickDetectGrid.h"

#include <QVector2D>

#include <vector>

struct Box2f;
class NestingForest;

// Estimates how thick the material of an outer contour is (between the
// contour and its holes) with a grassfire on a cell grid: rings of growing
// radius are scanned from every outer-boundary sample until they reach a
// hole or run out of material. Holds the state of one slicing job (cell
// size, ring stencil, radii); each slicing job object owns its own, so
// workers measure in parallel without locks.
class HollowThickDetectJob : public Job
{
    Q_OBJECT
public:
    // Cell flags.
    static constexpr uint8_t outsideFlag = 1;
    static constexpr uint8_t outerSampleFlag = 2;
    static constexpr uint8_t consumedFlag = 4;
    static constexpr uint8_t holeSampleFlag = 16;
    static constexpr uint8_t ringFlag = 64;
    static constexpr int defaultTargetCells = 10000000;

    struct Sample
    {
        float x = 0.0f;
        float y = 0.0f;
        int cell = 0;
    };

    HollowThickDetectJob();

    // Sizes the cells for the working area (about targetCells of them, never
    // finer than 1/60 of the largest element extent), builds the rings and
    // the grid.
    void setup(const Box2f& area, float maxExtent, ThickDetectGrid& grid, int targetCells = defaultTargetCells);

    // The thickness of outer contour `index` of a layer. notMeasured stays
    // set when the grid was not touched; otherwise the caller clears the
    // returned cell rectangle with clearCells.
    float measureContour(const std::vector<std::vector<QVector2D>>& contours, int index, ThickDetectGrid& grid,
                         const NestingForest& nesting, int& xMin, int& xMax, int& yMin, int& yMax,
                         std::vector<Sample>& outerSamples, std::vector<Sample>& holeSamples,
                         std::vector<int>& work, std::vector<int>& work2, bool& notMeasured) const;
    // Zeroes cells x0 .. x1 by y0 .. y1, both ends included.
    static void clearCells(ThickDetectGrid& grid, int x0, int x1, int y0, int y1);

    void exec() override;

    double cell = 0.0;
    double step = 0.0;
    int margin = 0;
    std::vector<float> ringRadii;
    // Per ring the grid index offsets of its cells.
    std::vector<std::vector<int>> rings;

public slots:
    void hollowThickDetectDone_Slot(void* dat);

private:
    void buildRings_(float maxExtent, std::vector<std::vector<std::pair<int, int>>>& cells);
    void buildGrid_(const Box2f& box, int cellMargin, ThickDetectGrid& grid) const;
    bool sampleContour_(const std::vector<QVector2D>& contour, uint8_t flag, const ThickDetectGrid& grid,
                        std::vector<uint8_t>& data, std::vector<Sample>& samples, int& xMin, int& xMax, int& yMin,
                        int& yMax) const;
    static void floodOutside_(ThickDetectGrid& grid, int xMin, int xMax, int yMin, int yMax, std::vector<int>& runs,
                              std::vector<int>& queue);
    float grassfire_(ThickDetectGrid& grid, const std::vector<Sample>& outerSamples,
                     const std::vector<Sample>& holeSamples, std::vector<int>& active, std::vector<int>& touched) const;
};
