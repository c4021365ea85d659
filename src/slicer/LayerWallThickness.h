#pragma once

#include "core/Box2f.h"
#include "geometry/ContourNesting.h"
#include "slicer/HollowThickDetectJob.h"
#include "slicer/ThickDetectGrid.h"

#include <QVector2D>
#include <QVector3D>

#include <vector>

struct SlicerElement;

// The wall-thickness figure of one object in one layer: the largest
// thickness estimate over its outer contours. One per slicing job object,
// so pool workers measure in parallel, each on its own grid.
class LayerWallThickness
{
public:
    using Path = std::vector<QVector2D>;

    // Sized for the models of a run: their own-frame footprints and the
    // largest side of any one of them. Nothing is measured without models.
    void setup(const std::vector<SlicerElement>& models);
    // The same set-up as another job object's.
    void setupLike(const LayerWallThickness& other);
    // Measures nothing until the next set-up: every figure is 0.
    void clear() { set_ = false; }
    bool isSet() const { return set_; }

    // Contours traced in plate coordinates for an element placed at
    // `position`; 0 when no outer contour could be measured.
    float measure(const std::vector<Path>& traced, const QVector3D& position);

    const HollowThickDetectJob& detector() const { return detector_; }

private:
    void build_();

    bool set_ = false;
    Box2f area_;
    float maxExtent_ = 0.0f;
    HollowThickDetectJob detector_;
    ThickDetectGrid grid_;
    ContourNesting nesting_;
    std::vector<HollowThickDetectJob::Sample> outerSamples_, holeSamples_;
    std::vector<int> work_, work2_;
    std::vector<Path> local_;
};
