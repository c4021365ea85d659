#pragma once

#include <cstddef>
#include <new>
#include <type_traits>
#include <vector>

#include "geometry/HugePageMemory.h"
#include "geometry/ParallelChunks.h"
#include "geometry/TrisBoolOpSteps.h"

// The edges or triangles of the mesh boolean, made in blocks of 2^18 items
// (a whole number of huge pages for any item size that is a multiple of 8):
// a million items cost a few mappings, and an item never moves, so others
// can point at it while the list grows. Items are made when handed out, so
// the unused end of the last block takes no memory. Items are handed out as
// pointers.
template <typename T>
class TrisBoolOpItemList
{
public:
    class Iterator
    {
    public:
        Iterator(const TrisBoolOpItemList* list, size_t k) : list_(list), k_(k) {}
        T* operator*() const { return (*list_)[k_]; }
        Iterator& operator++()
        {
            ++k_;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return k_ != other.k_; }

    private:
        const TrisBoolOpItemList* list_;
        size_t k_;
    };

    TrisBoolOpItemList() = default;
    TrisBoolOpItemList(const TrisBoolOpItemList&) = delete;
    TrisBoolOpItemList& operator=(const TrisBoolOpItemList&) = delete;
    ~TrisBoolOpItemList() { clear(); }

    T* operator[](size_t k) const { return blocks_[k >> blockBits] + (k & (blockSize - 1)); }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // A default item at the end of the list.
    T* add()
    {
        if (size_ == blocks_.size() * blockSize)
            blocks_.push_back(static_cast<T*>(HugePageMemory::allocate(blockBytes)));
        T* item = new (blocks_.back() + (size_ & (blockSize - 1))) T();
        ++size_;
        return item;
    }
    // `count` default items at the end, made side by side on the thread pool
    // and each handed to init(item, its index) there.
    // The list counts them at once; they are made when the returned step
    // runs (see TrisBoolOpSteps), before which none may be read.
    template <typename Init>
    TrisBoolOpSteps::Step adding(size_t count, Init init)
    {
        const size_t first = size_;
        while (blocks_.size() * blockSize < first + count)
            blocks_.push_back(static_cast<T*>(HugePageMemory::allocate(blockBytes)));
        size_ = first + count;
        return TrisBoolOpSteps::chunked(count, [this, first, init](size_t, size_t begin, size_t end) {
            for (size_t k = first + begin; k < first + end; ++k)
                init(*new ((*this)[k]) T(), k);
        });
    }
    void clear()
    {
        // Millions of items each free a few small lists: on one thread that
        // was a good part of a boolean's one-thread time.
        if (!std::is_trivially_destructible<T>::value)
            ParallelChunks::run(size_, [this](size_t, size_t begin, size_t end) {
                for (size_t k = begin; k < end; ++k)
                    (*this)[k]->~T();
            });
        for (T* block : blocks_)
            HugePageMemory::release(block, blockBytes);
        blocks_.clear();
        size_ = 0;
    }
    Iterator begin() const { return Iterator(this, 0); }
    Iterator end() const { return Iterator(this, size_); }

private:
    static constexpr size_t blockBits = 18;
    static constexpr size_t blockSize = size_t(1) << blockBits;
    static constexpr size_t blockBytes = blockSize * sizeof(T);
    std::vector<T*> blocks_;
    size_t size_ = 0;
};
