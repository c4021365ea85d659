#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Edge key to edge index for the mesh boolean: open addressing in two flat
// arrays, so that a million edges cost no allocation each. Keys are edge
// keys of vertex indices, never -1.
class TrisBoolOpEdgeHash
{
public:
    void clear();
    void reserve(size_t count);
    // -1 when the key is absent.
    int find(int64_t key) const;
    // The key must be absent.
    void insert(int64_t key, int value);
    size_t size() const { return size_; }

private:
    static constexpr int64_t emptyKey = -1;
    size_t home_(int64_t key) const;
    void rehash_(size_t capacity);

    std::vector<int64_t> keys_;
    std::vector<int32_t> values_;
    size_t size_ = 0;
};
