#pragma once

#include <cstddef>
#include <memory>
#include <vector>

// The edges or triangles of the mesh boolean, made in blocks: a million items
// cost a few hundred allocations, and an item never moves, so the trees can
// point at it while the list grows. Items are handed out as pointers.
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

    T* operator[](size_t k) const { return blocks_[k / blockSize].get() + k % blockSize; }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // A default item at the end of the list.
    T* add()
    {
        if (size_ == blocks_.size() * blockSize)
            blocks_.push_back(std::make_unique<T[]>(blockSize));
        return (*this)[size_++];
    }
    void clear()
    {
        blocks_.clear();
        size_ = 0;
    }
    Iterator begin() const { return Iterator(this, 0); }
    Iterator end() const { return Iterator(this, size_); }

private:
    static constexpr size_t blockSize = 4096;
    std::vector<std::unique_ptr<T[]>> blocks_;
    size_t size_ = 0;
};
