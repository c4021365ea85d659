#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_set>

// The edge keys of the intersection segments on a boolean triangle. Only the
// triangles the other mesh crosses have any, so the set costs one pointer
// until its first key; it walks its keys in the order of the hashed set.
class TrisBoolOpSegmentSet
{
public:
    using Set = std::unordered_set<int64_t>;

    void insert(int64_t key)
    {
        if (!set_)
            set_ = std::make_unique<Set>();
        set_->insert(key);
    }
    bool empty() const { return !set_ || set_->empty(); }
    size_t size() const { return set_ ? set_->size() : 0; }
    Set::const_iterator begin() const { return set_ ? set_->cbegin() : none_().cbegin(); }
    Set::const_iterator end() const { return set_ ? set_->cend() : none_().cend(); }

private:
    static const Set& none_()
    {
        static const Set none;
        return none;
    }

    std::unique_ptr<Set> set_;
};
