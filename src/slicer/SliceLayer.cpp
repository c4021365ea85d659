#include "slicer/SliceLayer.h"

#include "core/ReleaseStorage.h"

#include "slicer/LayerCut.h"

SliceLayer::~SliceLayer()
{
    release();
}

void SliceLayer::freeContours_(std::vector<SliceContour*>& list)
{
    for (SliceContour* c : list)
        delete c;
    releaseStorage(list);
}

void SliceLayer::release()
{
    freeContours_(modelContours);
    freeContours_(supportContours);
    freeContours_(raftContours);
    releaseStorage(packedData);
    releaseStorage(extra);
    releaseStorage(points);
    modelIds.clear();
    cut.reset();
}

void SliceLayer::releaseModelContours()
{
    freeContours_(modelContours);
}

void SliceLayer::releaseSupportAndRaftContours()
{
    freeContours_(supportContours);
    freeContours_(raftContours);
}

SliceLayer* SliceLayer::headerCopy() const
{
    auto* copy = new SliceLayer;
    copy->cutHeight = cutHeight;
    copy->topHeight = topHeight;
    copy->modelIds = modelIds;
    copy->modelIds.detach();
    copy->word = word;
    copy->cut = cut;
    return copy;
}
