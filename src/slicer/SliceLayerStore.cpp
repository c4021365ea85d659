#include "slicer/SliceLayerStore.h"

#include "slicer/SliceLayer.h"

#include <QMutexLocker>

namespace {

void freeRecords(SliceLayerStore::Records& records)
{
    for (SliceLayer* layer : records)
        delete layer;
    records.clear();
}

} // namespace

SliceLayerStore::~SliceLayerStore()
{
    freeRecords(records_);
}

int SliceLayerStore::count() const
{
    QMutexLocker lock(&mutex_);
    return int(records_.size());
}

SliceLayerStore::Records SliceLayerStore::headerCopies() const
{
    Records copies;
    for (const SliceLayer* layer : records_)
        copies.push_back(layer->headerCopy());
    return copies;
}

void SliceLayerStore::swap(Records& records)
{
    QMutexLocker lock(&mutex_);
    records_.swap(records);
    cutIndex_ = noCutLayer;
}

void SliceLayerStore::replace(Records records)
{
    QMutexLocker lock(&mutex_);
    freeRecords(records_);
    records_ = std::move(records);
    cutIndex_ = noCutLayer;
}

SliceLayer* SliceLayerStore::get(int index, const CutInto& cutInto)
{
    QMutexLocker lock(&mutex_);
    if (index < 0 || size_t(index) >= records_.size())
        return nullptr;
    if (cutIndex_ != noCutLayer && cutIndex_ != index && size_t(cutIndex_) < records_.size())
        records_[size_t(cutIndex_)]->releaseModelContours();
    if (index != cutIndex_) {
        cutInto(records_[size_t(index)], index);
        cutIndex_ = index;
    }
    return records_[size_t(index)];
}

void SliceLayerStore::handOver(int index)
{
    QMutexLocker lock(&mutex_);
    if (index >= 0 && size_t(index) < records_.size())
        records_[size_t(index)] = records_[size_t(index)]->headerCopy();
}
