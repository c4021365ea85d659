/*
 * Stores a layer's contours as records that index into one shared point array, and turns a record
 * back into a SliceContour when the layer is restored.
 */
#include "slicer/LayerCut.h"

#include "slicer/SliceLayer.h"
#include "slicer/SlicerElement.h"

void LayerCut::add(List list, int element, int kind, int32_t kindMarker, int32_t value, bool outer,
                   const std::vector<QVector2D>& points)
{
    // The start index is the array's size before the insertion below, so the record has to be made
    // first.
    contours_.push_back({uint32_t(points_.size()), uint32_t(points.size()), int32_t(element), kindMarker, value,
                         uint8_t(list), uint8_t(kind), outer});
    points_.insert(points_.end(), points.begin(), points.end());
}

void LayerCut::reserve(size_t contours, size_t points)
{
    if (contours == 0)
        return;
    // vector::reserve takes a total, hence the current size is added.
    contours_.reserve(contours_.size() + contours);
    points_.reserve(points_.size() + points);
}

void LayerCut::shrink()
{
    contours_.shrink_to_fit();
    points_.shrink_to_fit();
}

void LayerCut::appendTo_(SliceLayer& layer, const Contour& c) const
{
    auto* contour = new SliceContour(c.kindMarker, c.value);
    contour->points.assign(points_.begin() + c.firstPoint, points_.begin() + c.firstPoint + c.pointCount);
    contour->outer = c.outer;
    // A kind that is neither model nor support goes to the rafts.
    auto& target = c.kind == SlicerElement::model     ? layer.modelContours
                   : c.kind == SlicerElement::support ? layer.supportContours
                                                      : layer.raftContours;
    target.push_back(contour);
}
