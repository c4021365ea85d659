#pragma once

#include "slicer/SliceContour.h"

#include <QHash>
#include <QVector2D>

#include <cstdint>
#include <memory>
#include <vector>

class LayerCut;

// One layer of a slicing run. The run's layer list owns its records; a
// record handed out by SlicerJob::takeLayer belongs to the caller, who frees
// it with release().
class SliceLayer
{
public:
    SliceLayer() = default;
    ~SliceLayer();
    SliceLayer(const SliceLayer&) = delete;
    SliceLayer& operator=(const SliceLayer&) = delete;

    // Frees every contour list, the kept cut, the model-id set and the vectors.
    void release();
    // Frees only the model contours; the layer can be cut again.
    void releaseModelContours();
    void releaseSupportAndRaftContours();
    // A new record with the same heights, model-id set, word and kept cut,
    // and nothing else.
    SliceLayer* headerCopy() const;

    std::vector<SliceContour*> modelContours;
    std::vector<SliceContour*> supportContours;
    std::vector<SliceContour*> raftContours;
    std::vector<uint64_t> packedData;
    std::vector<int32_t> extra;
    float cutHeight = 0.0f;
    float topHeight = 0.0f;
    QHash<int, int> modelIds;
    std::vector<QVector2D> points;
    uint32_t word = 0;
    // What the slicing pass cut for this layer, shared with the records
    // copied from this one; null when the layer has to be cut again.
    std::shared_ptr<const LayerCut> cut;

private:
    static void freeContours_(std::vector<SliceContour*>& list);
};
