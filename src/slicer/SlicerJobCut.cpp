// The job's side of the layer cut: the cutter's contours go where the pass
// keeps them, its figures into the layer statistics and the run's volume.
#include "slicer/SlicerJob.h"

#include "slicer/LayerCut.h"
#include "slicer/SlicerElement.h"
#include "slicer/SlicerJobPool.h"

#include <QMutexLocker>

// Takes the thickness from the gap between cut heights, so layers of varying height work too. With
// cuts at 0.025, 0.075 and 0.125, index 0 gives 0.075 - 0.025 = 0.05. A single layer or an index
// outside the list falls back to the uniform layerHeight.
float SlicerJob::layerThickness_(int layerIndex) const
{
    const SliceLayerStore::Records& layers = layers_.records();
    const int count = int(layers.size());
    if (count < 2 || layerIndex < 0 || layerIndex >= count)
        return layerHeight;
    const float cut = layers[size_t(layerIndex)]->cutHeight;
    // Several images of one layer (per-model exposures) share its cut
    // height: only the last of them counts the layer.
    if (layerIndex + 1 < count)
        return layers[size_t(layerIndex) + 1]->cutHeight - cut;
    // Reached for the last layer alone, which has no successor. Walks back past records with the
    // same cut height to the nearest lower one: for 0.025, 0.075, 0.075 the last gives 0.05, where
    // its direct neighbour would give 0.
    for (int i = count - 2; i >= 0; --i)
        if (layers[size_t(i)]->cutHeight < cut)
            return cut - layers[size_t(i)]->cutHeight;
    return layerHeight;
}

// outNumbers starts afresh on each call, while outContours and owners are appended to, so a caller
// can gather several input lists in them.
bool SlicerJob::layerSlice(const std::vector<SlicerElement>& inputs, float z, int layerIndex,
                           PathList& outContours, std::vector<int32_t>& outNumbers, bool imageFlag,
                           std::vector<int>* owners)
{
    outNumbers.clear();
    // A statistics pass with volumeWhenSlicing off cuts nothing: outContours stays as it was, and
    // the call still reports success.
    if (!imageFlag && !volumeWhenSlicing)
        return true;
    LayerSectionCutter::Layer layer;
    layer.z = z;
    layer.index = layerIndex;
    layer.thickness = layerThickness_(layerIndex);
    layer.measure = !imageFlag;
    layer.plate = drawablePlate_();
    LayerSectionCutter::Section section = cutter_.cut(inputs, layer);
    keepSection_(section, layerIndex, imageFlag, outContours, outNumbers, owners);
    return true;
}

void SlicerJob::keepSection_(LayerSectionCutter::Section& section, int layerIndex, bool imageFlag,
                             PathList& outContours, std::vector<int32_t>& outNumbers, std::vector<int>* owners)
{
    // An image pass with an index outside the layer list still fills outContours, but stores
    // nothing in a record.
    const bool intoRecord = imageFlag && layerIndex >= 0 && size_t(layerIndex) < layers_.records().size();
    if (keptCut_) {
        size_t points = 0;
        for (const LayerSectionCutter::Contour& c : section.contours)
            points += c.points.size();
        keptCut_->reserve(section.contours.size(), points);
    }
    for (LayerSectionCutter::Contour& c : section.contours) {
        if (keptCut_) {
            // The slicing pass keeps the contour for the render instead.
            keptCut_->add(LayerCut::List(keptList_), c.element, c.kind, c.marker(), c.number, c.outer, c.points);
        } else if (intoRecord) {
            auto* contour = new SliceContour(c.marker(), c.number);
            contour->points = c.points;
            contour->outer = c.outer;
            SliceLayer* record = layers_.records()[size_t(layerIndex)];
            auto& list = c.kind == SlicerElement::model     ? record->modelContours
                         : c.kind == SlicerElement::support ? record->supportContours
                                                            : record->raftContours;
            list.push_back(contour);
            if (c.kind == SlicerElement::raft)
                outNumbers.push_back(c.number);
        }
        // The move must come last, as both branches above read the points.
        outContours.push_back(std::move(c.points));
        // Growing to the size of outContours adds one entry per contour, provided both lists were
        // equally long on entry.
        if (owners)
            owners->resize(outContours.size(), c.element);
    }
    // Without a pool or a matching slot the area and wall figures are dropped, but the volume
    // still counts.
    const bool statsKept = pool_ && layerIndex >= 0 && size_t(layerIndex) < pool_->layerStats.size();
    for (const LayerSectionCutter::Figures& f : section.figures) {
        // Supports stay out of the largest area and thickness, yet their volume is added below.
        if (f.kind != SlicerElement::support && statsKept) {
            LayerStats& stats = pool_->layerStats[size_t(layerIndex)];
            stats.raise(stats.largestArea, workerIndex_, f.area);
            stats.raise(stats.largestThickness, workerIndex_, f.wallThickness);
        }
        if (f.volume != 0.0)
            addResinVolume_(f.volume);
    }
}

// Workers add to the main job's total under its mutex, so their own resinVolume_ is not raised
// here.
void SlicerJob::addResinVolume_(double volume)
{
    SlicerJob* target = mainJob_ ? mainJob_ : this;
    QMutexLocker lock(&target->resultMutex_);
    target->resinVolume_ += volume;
}

double SlicerJob::resinVolume() const
{
    QMutexLocker lock(const_cast<QMutex*>(&resultMutex_));
    return resinVolume_;
}
