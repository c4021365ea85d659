/*
 * Hands layer cuts from the threads that make them to the threads that wait for them, one slot per
 * layer, all guarded by one mutex. begin sizes the slots, layerCut fills them in whatever order
 * cuts arrive, and waitFor blocks until its slot is filled or stop or end releases it. The slots
 * must not be cleared or resized while a wait is under way, because the wait looks at its slot
 * again on each wake.
 */
#include "slicer/SlicerJobCutFrontier.h"

#include "slicer/LayerCut.h"

void SlicerJobCutFrontier::begin(std::vector<float> tops)
{
    std::lock_guard<std::mutex> lock(mutex_);
    cuts_.assign(tops.size(), nullptr);
    tops_ = std::move(tops);
    stopped_ = false;
    ended_ = false;
}

void SlicerJobCutFrontier::layerCut(int index, std::shared_ptr<const LayerCut> cut)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (index < 0 || size_t(index) >= cuts_.size())
        return;
    cuts_[size_t(index)] = std::move(cut);
    if (waiting_ > 0)
        changed_.notify_all();
}

void SlicerJobCutFrontier::stop()
{
    std::lock_guard<std::mutex> lock(mutex_);
    stopped_ = true;
    changed_.notify_all();
}

void SlicerJobCutFrontier::end()
{
    std::lock_guard<std::mutex> lock(mutex_);
    ended_ = true;
    changed_.notify_all();
}

void SlicerJobCutFrontier::reset()
{
    std::lock_guard<std::mutex> lock(mutex_);
    tops_.clear();
    cuts_.clear();
    stopped_ = false;
    ended_ = false;
}

std::shared_ptr<const LayerCut> SlicerJobCutFrontier::waitFor(int index)
{
    std::unique_lock<std::mutex> lock(mutex_);
    if (index < 0 || size_t(index) >= cuts_.size())
        return nullptr;
    ++waiting_;
    changed_.wait(lock, [&] { return stopped_ || ended_ || cuts_[size_t(index)]; });
    --waiting_;
    // A stop wins even over a cut already kept, while after end the slot is returned as it is,
    // null if it was not filled.
    return stopped_ ? nullptr : cuts_[size_t(index)];
}

int SlicerJobCutFrontier::layerCount() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return int(tops_.size());
}

float SlicerJobCutFrontier::layerTop(int index) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return index >= 0 && size_t(index) < tops_.size() ? tops_[size_t(index)] : 0.0f;
}
