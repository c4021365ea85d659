#pragma once

#include <QVector2D>

#include <cstdint>
#include <vector>

// One horizontal run of pixels of a layer image; both end columns are covered.
struct PixelRun
{
    int32_t row;
    int32_t xStart;
    int32_t xEnd;
};

// Per-worker run buffer of the slicer: pixel samples of contours, their runs
// and the runs sorted and merged. Its lists keep their capacity between
// layers.
class PixelRunRasterizer
{
public:
    struct Sample
    {
        int32_t column;
        int32_t row;
    };

    // Area (model units squared) that the closed contours cover on an image
    // whose top-left corner is at origin, counted without the image's
    // one-pixel border. Pixels on a contour count as covered; pixels inside
    // count where the winding number is at least 1, so clockwise holes stay
    // empty and overlaps count once. Uses samples and runs.
    double contourArea(const std::vector<std::vector<QVector2D>>& contours, const QVector2D& origin,
                       double px, double py, int width, int height);

    // mergedRuns = runs sorted by row and start, touching or overlapping runs
    // of a row merged. Sorts runs in place.
    void mergeRuns();

    std::vector<Sample> samples;
    std::vector<PixelRun> runs;
    std::vector<PixelRun> mergedRuns;

private:
    struct Crossing
    {
        int32_t row;
        double x;
        int8_t winding;
    };

    struct ImageFrame
    {
        QVector2D origin;
        double px;
        double py;
        int width;
        int height;
    };

    void addBoundaryRuns_(const std::vector<QVector2D>& contour, const ImageFrame& frame);
    void addInteriorRuns_(const std::vector<std::vector<QVector2D>>& contours, const ImageFrame& frame);
    void addEdgeCrossings_(const QVector2D& a, const QVector2D& b, const ImageFrame& frame);
    void keepUsablePoints_(const std::vector<std::vector<QVector2D>>& contours);
    void sortRuns_();

    std::vector<std::vector<QVector2D>> usable_;
    std::vector<QVector2D> densified_;
    std::vector<Crossing> crossings_;
};
