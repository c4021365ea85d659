/*
 * Measures the wall thickness of traced contours on a grid sized beforehand from the models'
 * boxes. A set-up must come before measure, which moves the contours into the models' own frame,
 * works out their nesting and then measures them one by one on the shared grid. The grid and the
 * work lists are reused between calls, so one object must not measure on two threads at once.
 */
#include "slicer/LayerWallThickness.h"

#include "slicer/SlicerElement.h"

#include <algorithm>

void LayerWallThickness::setup(const std::vector<SlicerElement>& models)
{
    set_ = false;
    area_.setEmpty();
    maxExtent_ = 0.0f;
    for (const SlicerElement& e : models) {
        if (!e.mesh)
            continue;
        area_.extend(e.boxMin.x(), e.boxMin.y());
        area_.extend(e.boxMax.x(), e.boxMax.y());
        // The largest single model counts, not the spread: two models 10 wide whose boxes lie far
        // apart still give 10, while area_ covers both.
        maxExtent_ = std::max({maxExtent_, e.boxMax.x() - e.boxMin.x(), e.boxMax.y() - e.boxMin.y()});
    }
    if (!area_.isEmpty())
        build_();
}

void LayerWallThickness::setupLike(const LayerWallThickness& other)
{
    set_ = false;
    area_ = other.area_;
    maxExtent_ = other.maxExtent_;
    if (other.set_)
        build_();
}

void LayerWallThickness::build_()
{
    detector_.setup(area_, maxExtent_, grid_);
    set_ = true;
}

float LayerWallThickness::measure(const std::vector<Path>& traced, const QVector3D& position)
{
    if (!set_ || traced.empty())
        return 0.0f;
    // The grid covers the models' own frames. The copy keeps its memory
    // from layer to layer.
    std::vector<Path>& local = local_;
    local.resize(traced.size());
    const QVector2D shift(position.x(), position.y());
    for (size_t i = 0; i < traced.size(); ++i) {
        local[i].resize(traced[i].size());
        for (size_t k = 0; k < traced[i].size(); ++k)
            local[i][k] = traced[i][k] - shift;
    }
    nesting_.build(local, false, false, {});
    float figure = 0.0f;
    for (int i = 0; i < int(local.size()); ++i) {
        int x0 = 0, x1 = -1, y0 = 0, y1 = -1;
        bool notMeasured = true;
        const float t = detector_.measureContour(local, i, grid_, nesting_, x0, x1, y0, y1, outerSamples_,
                                                 holeSamples_, work_, work2_, notMeasured);
        // The grid is shared by the contours of a layer, so the reported cell range is cleared
        // before the next contour is measured.
        if (!notMeasured)
            HollowThickDetectJob::clearCells(grid_, x0, x1, y0, y1);
        figure = std::max(figure, t);
    }
    return figure;
}
