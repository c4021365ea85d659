/*
 * Keeps a job's layer records either as its own list or as a shared read-only one; records() picks
 * whichever is in force. While shared_ is set, records_ stays empty, and the calls that change a
 * record or give the list away run ownRecords_() first. share(), swap() and replace() also reset
 * cutIndex_, which names a position in the list they drop.
 */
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
    return int(records().size());
}

SliceLayerStore::Records SliceLayerStore::headerCopies() const
{
    Records copies;
    copies.reserve(records().size());
    for (const SliceLayer* layer : records())
        copies.push_back(layer->headerCopy());
    return copies;
}

SliceLayerStore::SharedHeaders SliceLayerStore::sharedHeaderCopies() const
{
    // The deleter sees a const list, so it copies the pointers into one that freeRecords() can
    // clear.
    return SharedHeaders(new Records(headerCopies()), [](const Records* headers) {
        Records owned = *headers;
        freeRecords(owned);
        delete headers;
    });
}

void SliceLayerStore::share(SharedHeaders headers)
{
    QMutexLocker lock(&mutex_);
    freeRecords(records_);
    shared_ = std::move(headers);
    cutIndex_ = noCutLayer;
}

// Shared headers are read by other stores at the same time: a store about
// to change one works on its own copies instead.
void SliceLayerStore::ownRecords_()
{
    if (!shared_)
        return;
    // headerCopies() reads through shared_, so the reset has to come after it.
    records_ = headerCopies();
    shared_.reset();
}

void SliceLayerStore::swap(Records& records)
{
    QMutexLocker lock(&mutex_);
    // The caller gets records it may free, never those that other stores read.
    ownRecords_();
    records_.swap(records);
    cutIndex_ = noCutLayer;
}

void SliceLayerStore::replace(Records records)
{
    QMutexLocker lock(&mutex_);
    freeRecords(records_);
    shared_.reset();
    records_ = std::move(records);
    cutIndex_ = noCutLayer;
}

SliceLayer* SliceLayerStore::get(int index, const CutInto& cutInto)
{
    QMutexLocker lock(&mutex_);
    if (index < 0 || size_t(index) >= records().size())
        return nullptr;
    ownRecords_();
    // Asking for 7 after 4 frees the model contours of 4 before 7 is cut.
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
    if (index < 0 || size_t(index) >= records().size())
        return;
    ownRecords_();
    records_[size_t(index)] = records_[size_t(index)]->headerCopy();
}
