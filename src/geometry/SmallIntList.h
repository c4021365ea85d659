#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A list of 32-bit integers that keeps up to two of them in place and only
// allocates beyond that: most lists of the mesh boolean (the triangles on an
// edge) hold exactly two.
class SmallIntList
{
public:
    void push_back(int32_t value)
    {
        if (size_ < localCapacity) {
            local_[size_++] = value;
            return;
        }
        if (size_ == localCapacity)
            spill_.assign(local_, local_ + localCapacity);
        spill_.push_back(value);
        ++size_;
    }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const int32_t* data() const { return size_ <= localCapacity ? local_ : spill_.data(); }
    const int32_t* begin() const { return data(); }
    const int32_t* end() const { return data() + size_; }
    int32_t operator[](size_t k) const { return data()[k]; }

private:
    static constexpr size_t localCapacity = 2;
    int32_t local_[localCapacity] = {0, 0};
    uint32_t size_ = 0;
    std::vector<int32_t> spill_;
};
