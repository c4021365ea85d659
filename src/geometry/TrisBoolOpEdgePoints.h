#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "geometry/TrisBoolOpEdgePoint.h"

// The points of a boolean edge. Only the edges the other mesh meets have any,
// a small share of a million, so the list costs one pointer until its first
// point.
class TrisBoolOpEdgePoints
{
public:
    using Point = TrisBoolOpEdgePoint;

    bool empty() const { return !list_ || list_->empty(); }
    size_t size() const { return list_ ? list_->size() : 0; }
    Point* begin() { return list_ ? list_->data() : nullptr; }
    Point* end() { return list_ ? list_->data() + list_->size() : nullptr; }
    const Point* begin() const { return list_ ? list_->data() : nullptr; }
    const Point* end() const { return list_ ? list_->data() + list_->size() : nullptr; }
    // The accessors below need a point there.
    Point& operator[](size_t k) { return (*list_)[k]; }
    const Point& operator[](size_t k) const { return (*list_)[k]; }
    const Point& front() const { return list_->front(); }
    const Point& back() const { return list_->back(); }

    void push_back(const Point& point) { madeList_().push_back(point); }
    void push_front(const Point& point)
    {
        std::vector<Point>& list = madeList_();
        list.insert(list.begin(), point);
    }

private:
    std::vector<Point>& madeList_()
    {
        if (!list_)
            list_ = std::make_unique<std::vector<Point>>();
        return *list_;
    }

    std::unique_ptr<std::vector<Point>> list_;
};
