#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

// The items of a triangulation's intake, in the order they were added, at
// addresses that stay put while more come (the trees hold pointers to
// them). Where a deque gives its blocks back on clear(), this keeps them for
// the next intake: a slicing worker rebuilds every layer's outlines, and
// taking the blocks from the heap and giving them back each layer cost
// more than many layers' items.
template <typename Item>
class TriangulateItemPool
{
public:
    template <typename Pool, typename Value>
    class Iterator
    {
    public:
        Iterator(Pool* pool, size_t at) : pool_(pool), at_(at) {}
        Value& operator*() const { return (*pool_)[at_]; }
        Iterator& operator++()
        {
            ++at_;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return at_ != other.at_; }

    private:
        Pool* pool_;
        size_t at_;
    };

    TriangulateItemPool() = default;
    TriangulateItemPool(const TriangulateItemPool&) = delete;
    TriangulateItemPool& operator=(const TriangulateItemPool&) = delete;
    ~TriangulateItemPool() { clear(); }

    template <typename... Args>
    Item& emplace_back(Args&&... args)
    {
        const size_t block = count_ / blockItems;
        if (block == blocks_.size())
            blocks_.push_back(std::make_unique<Storage[]>(blockItems));
        Item* item = new (blocks_[block][count_ % blockItems].bytes) Item(std::forward<Args>(args)...);
        ++count_;
        return *item;
    }

    Item& operator[](size_t i) { return *at_(i); }
    const Item& operator[](size_t i) const { return *at_(i); }
    Item& back() { return *at_(count_ - 1); }
    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }

    Iterator<TriangulateItemPool, Item> begin() { return {this, 0}; }
    Iterator<TriangulateItemPool, Item> end() { return {this, count_}; }
    Iterator<const TriangulateItemPool, const Item> begin() const { return {this, 0}; }
    Iterator<const TriangulateItemPool, const Item> end() const { return {this, count_}; }

    // Ends every item; the blocks stay for the next ones. Every item is an
    // Item itself, so its destructor is called as Item's, not through its
    // table: an empty one then costs nothing.
    void clear()
    {
        for (size_t i = 0; i < count_; ++i)
            at_(i)->Item::~Item();
        count_ = 0;
    }

private:
    struct Storage
    {
        alignas(Item) unsigned char bytes[sizeof(Item)];
    };
    static constexpr size_t blockItems = 256;

    Item* at_(size_t i) const
    {
        return std::launder(reinterpret_cast<Item*>(blocks_[i / blockItems][i % blockItems].bytes));
    }

    std::vector<std::unique_ptr<Storage[]>> blocks_;
    size_t count_ = 0;
};
