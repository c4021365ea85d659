#pragma once

#include <QRecursiveMutex>

#include <functional>
#include <memory>
#include <vector>

struct SliceLayer;

// The layer records of a slicing job, owned here. One lock guards the list
// and the contours of its records: the render thread holds it while it
// reads a record, the job thread while it changes the list. Only the record
// asked for last keeps its model contours; they are cut again when another
// is asked for.
class SliceLayerStore
{
public:
    using Records = std::vector<SliceLayer*>;
    // Header copies made once and read by many stores; whoever drops the
    // last reference frees them.
    using SharedHeaders = std::shared_ptr<const Records>;
    // Asked to cut a record's contours afresh: the record and its index.
    using CutInto = std::function<void(SliceLayer* layer, int index)>;

    SliceLayerStore() = default;
    ~SliceLayerStore();
    SliceLayerStore(const SliceLayerStore&) = delete;
    SliceLayerStore& operator=(const SliceLayerStore&) = delete;

    QRecursiveMutex& mutex() const { return mutex_; }
    // Any thread.
    int count() const;
    // The records, for the job thread, which alone changes the list, or for
    // a caller that holds the lock.
    const Records& records() const { return shared_ ? *shared_ : records_; }
    // Copies of every record's header (heights, model ids), no contours.
    Records headerCopies() const;
    // The same copies, made once for stores that only read them.
    SharedHeaders sharedHeaderCopies() const;

    // The list becomes `headers`, read in place: the store frees none of
    // them. A call below that changes a record or hands the list out first
    // gives the store copies of its own.
    void share(SharedHeaders headers);

    // The list becomes `records` and `records` gets the previous one.
    void swap(Records& records);
    // The list becomes `records`; the previous records are freed.
    void replace(Records records);
    // The record at `index`, its contours cut unless it was asked for last;
    // null outside the list.
    SliceLayer* get(int index, const CutInto& cutInto);
    // The record at `index` leaves the store for the caller, who frees it;
    // a copy of its header takes its place.
    void handOver(int index);

private:
    static constexpr int noCutLayer = -1000000000;
    void ownRecords_();
    mutable QRecursiveMutex mutex_;
    Records records_;
    SharedHeaders shared_;
    int cutIndex_ = noCutLayer;
};
