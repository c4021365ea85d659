#pragma once

#include <atomic>
#include <cstddef>
#include <vector>

#include "geometry/ParallelChunks.h"

// How many items each of ParallelChunks' chunks of [0, count) keeps, counted
// on the threads, and, while the whole list keeps few, which: a gather that
// keeps few then hands them out on the calling thread from the notes, where
// a second parallel pass would wait once more for the slowest thread. The
// searches for seams and faults mostly keep a few thousand of a million.
class ParallelKeptTally
{
public:
    // At most this many kept items are handed out on the calling thread.
    static constexpr size_t fewKept = 8192;

    explicit ParallelKeptTally(size_t count)
        : count_(count), before_(ParallelChunks::chunkCount(count) + 1, 0), noted_(before_.size() - 1)
    {
    }

    size_t count() const { return count_; }

    // Counts, and notes while few are kept, the items keep() takes in one chunk.
    template <typename Keep>
    void tallyChunk(size_t chunk, size_t begin, size_t end, const Keep& keep)
    {
        std::vector<size_t>& noted = noted_[chunk];
        noted.clear();
        size_t n = 0;
        bool noting = true;
        for (size_t i = begin; i < end; ++i) {
            if (!keep(i))
                continue;
            ++n;
            if (noting)
                noting = note_(noted, i);
        }
        before_[chunk + 1] = n;
    }

    // The items kept; after every chunk was tallied.
    size_t total()
    {
        if (!summed_)
            for (size_t c = 1; c < before_.size(); ++c)
                before_[c] += before_[c - 1];
        summed_ = true;
        return before_.back();
    }

    // Whether the kept items are few enough to be handed out from the notes,
    // and every chunk noted all of its own.
    bool few()
    {
        if (total() > fewKept)
            return false;
        for (size_t c = 0; c < noted_.size(); ++c)
            if (noted_[c].size() != before_[c + 1] - before_[c])
                return false;
        return true;
    }

    // put(place, item) for every kept item, in order, on this thread; when few().
    template <typename Put>
    void putNoted(const Put& put) const
    {
        size_t at = 0;
        for (const std::vector<size_t>& noted : noted_)
            for (size_t i : noted)
                put(at++, i);
    }

    // put(place, item) for the items of one chunk that keep() takes.
    template <typename Keep, typename Put>
    void putChunk(size_t chunk, size_t begin, size_t end, const Keep& keep, const Put& put) const
    {
        size_t at = before_[chunk];
        for (size_t i = begin; i < end; ++i)
            if (keep(i))
                put(at++, i);
    }

private:
    // Notes an item; false once more are noted over all chunks than could be
    // few, which the chunks learn in batches so as not to share a counter
    // line item by item: the notes of a list that keeps many cost little.
    bool note_(std::vector<size_t>& noted, size_t item)
    {
        noted.push_back(item);
        if (noted.size() % noteBatch != 0)
            return true;
        if (notedTotal_.fetch_add(noteBatch, std::memory_order_relaxed) + noteBatch <= fewKept)
            return true;
        // Not needed: the list keeps more than few.
        std::vector<size_t>().swap(noted);
        return false;
    }

    static constexpr size_t noteBatch = 256;

    const size_t count_;
    std::vector<size_t> before_;
    std::vector<std::vector<size_t>> noted_;
    std::atomic<size_t> notedTotal_{0};
    bool summed_ = false;
};
