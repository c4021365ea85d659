#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// A list of 32-bit integers that keeps up to two of them in place and only
// allocates beyond that: most lists of the mesh boolean (the triangles on an
// edge) hold exactly two, and a million of them are alive at once, so the
// rare longer list pays for its own vector.
class SmallIntList
{
public:
    SmallIntList() = default;
    SmallIntList(const SmallIntList& other) { *this = other; }
    SmallIntList& operator=(const SmallIntList& other)
    {
        if (this == &other)
            return *this;
        local_[0] = other.local_[0];
        local_[1] = other.local_[1];
        size_ = other.size_;
        spill_ = other.spill_ ? std::make_unique<std::vector<int32_t>>(*other.spill_) : nullptr;
        return *this;
    }
    SmallIntList(SmallIntList&&) = default;
    SmallIntList& operator=(SmallIntList&&) = default;

    void push_back(int32_t value)
    {
        if (size_ < localCapacity) {
            local_[size_++] = value;
            return;
        }
        if (size_ == localCapacity)
            spill_ = std::make_unique<std::vector<int32_t>>(local_, local_ + localCapacity);
        spill_->push_back(value);
        ++size_;
    }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const int32_t* data() const { return size_ <= localCapacity ? local_ : spill_->data(); }
    const int32_t* begin() const { return data(); }
    const int32_t* end() const { return data() + size_; }
    int32_t operator[](size_t k) const { return data()[k]; }

private:
    static constexpr size_t localCapacity = 2;
    int32_t local_[localCapacity] = {0, 0};
    uint32_t size_ = 0;
    std::unique_ptr<std::vector<int32_t>> spill_;
};
