#pragma once

#include <QtGlobal>

#include <vector>

#include "geometry/QuadTreeIntDataBase.h"
#include "geometry/QuadTreeNodes.h"

// Inclusive integer rectangle of a QuadTreeIntBase node or query.
struct QuadTreeIntRect
{
    int xmin = 0;
    int xmax = 0;
    int ymin = 0;
    int ymax = 0;
};

// Fixed-depth quadtree over a signed 32-bit rectangle; the integer twin of
// QuadTreeBase used by the exact polygon tools.
class QuadTreeIntBase
{
public:
    // depth counts the levels, root included; values below 1 are taken as 1.
    QuadTreeIntBase(int xmin, int xmax, int ymin, int ymax, qint16 depth);
    virtual ~QuadTreeIntBase();

    QuadTreeIntBase(const QuadTreeIntBase&) = delete;
    QuadTreeIntBase& operator=(const QuadTreeIntBase&) = delete;

    void insert(QuadTreeIntDataBase* item, int xmin, int xmax, int ymin, int ymax);
    void search(int xmin, int xmax, int ymin, int ymax);
    const std::vector<QuadTreeIntDataBase*>& searchResult() const { return result_; }
    using Bucket = std::vector<QuadTreeIntDataBase*>;
    // The buckets of the leaves meeting the rectangle, in the order search
    // walks them; an item stored in several of them is listed in each. Unlike
    // search it marks nothing, so several threads may ask at once.
    void leavesMeeting(int xmin, int xmax, int ymin, int ymax, std::vector<const Bucket*>& out) const;
    // Empties every bucket and the result; deletes nothing.
    void clear();
    // Empties the tree and gives it new bounds, keeping the buckets' memory
    // for the next fill.
    void reset(int xmin, int xmax, int ymin, int ymax);

    qint16 depth() const { return depth_; }
    const QuadTreeIntRect& bounds() const { return bounds_; }
    // The rectangle of the last insert or search.
    const QuadTreeIntRect& queryRect() const { return query_; }
    size_t nodeCount() const { return nodes_.nodeCount(); }
    const QuadTreeIntRect& nodeRect(size_t k) const { return nodes_.node(k).rect; }

    bool stop = false;

protected:
    virtual void itemTest(QuadTreeIntDataBase* item);

private:
    void collectLeaves_(size_t k, const QuadTreeIntRect& rect, std::vector<const Bucket*>& out) const;

    qint16 depth_;
    QuadTreeIntRect bounds_;
    QuadTreeNodes<QuadTreeIntRect, QuadTreeIntDataBase> nodes_;
    std::vector<QuadTreeIntDataBase*> result_;
    QuadTreeIntRect query_;
};
