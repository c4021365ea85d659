#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <type_traits>
#include <utility>

// A growing array of plain records that hands out room for several at once,
// written in place. A layer's coverage bands take two records for every pixel
// column an edge crosses in a row: there a record must cost its store, not a
// capacity check and a store of the array's end as well.
template <typename T>
class AppendBuffer
{
    static_assert(std::is_trivially_copyable<T>::value, "records are copied as bytes");

public:
    AppendBuffer() = default;
    AppendBuffer(const AppendBuffer& other) { append(other.data(), other.size()); }
    AppendBuffer(AppendBuffer&& other) noexcept { swap(other); }
    AppendBuffer& operator=(const AppendBuffer& other)
    {
        if (this != &other) {
            clear();
            append(other.data(), other.size());
        }
        return *this;
    }
    AppendBuffer& operator=(AppendBuffer&& other) noexcept
    {
        swap(other);
        return *this;
    }
    void swap(AppendBuffer& other) noexcept
    {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        std::swap(capacity_, other.capacity_);
    }

    // Room for `count` more records at the end, not initialised: the caller
    // writes every one of them.
    T* extend(size_t count)
    {
        if (capacity_ - size_ < count)
            grow_(size_ + count);
        T* room = data_.get() + size_;
        size_ += count;
        return room;
    }
    void push_back(const T& record) { *extend(1) = record; }
    void append(const T* records, size_t count)
    {
        if (count > 0)
            std::memcpy(extend(count), records, count * sizeof(T));
    }
    // Keeps the first `count` records (no more than there are) and the memory.
    void truncate(size_t count) { size_ = std::min(size_, count); }
    // Keeps the memory for the next records.
    void clear() { size_ = 0; }

    bool empty() const { return size_ == 0; }
    size_t size() const { return size_; }
    T* data() { return data_.get(); }
    const T* data() const { return data_.get(); }
    T* begin() { return data_.get(); }
    T* end() { return data_.get() + size_; }
    const T* begin() const { return data_.get(); }
    const T* end() const { return data_.get() + size_; }
    T& operator[](size_t i) { return data_[i]; }
    const T& operator[](size_t i) const { return data_[i]; }

private:
    void grow_(size_t needed)
    {
        const size_t capacity = std::max({needed, 2 * capacity_, size_t(16)});
        std::unique_ptr<T[]> bigger(new T[capacity]);
        if (size_ > 0)
            std::memcpy(bigger.get(), data_.get(), size_ * sizeof(T));
        data_ = std::move(bigger);
        capacity_ = capacity;
    }

    std::unique_ptr<T[]> data_;
    size_t size_ = 0;
    size_t capacity_ = 0;
};
