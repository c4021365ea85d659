#pragma once

#include <QtGlobal>

#include <cstdint>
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
    // The first item, in the order search() lists them, for which pick(item)
    // holds; null when none does. It marks nothing, calls no item test and
    // leaves the result of the last search as it was. An item stored in
    // several leaves may be shown to pick more than once, so pick must give
    // the same answer each time.
    template <typename Pick>
    QuadTreeIntDataBase* findFirst(int xmin, int xmax, int ymin, int ymax, Pick pick)
    {
        leafNumbersMeeting(xmin, xmax, ymin, ymax, searchLeaves_);
        for (uint32_t leaf : searchLeaves_)
            for (QuadTreeIntDataBase* item : nodes_.leafBucket(leaf))
                if (pick(item))
                    return item;
        return nullptr;
    }
    using Bucket = std::vector<QuadTreeIntDataBase*>;
    // The buckets of the leaves meeting the rectangle, in the order search
    // walks them; an item stored in several of them is listed in each. Unlike
    // search it marks nothing, so several threads may ask at once.
    void leavesMeeting(int xmin, int xmax, int ymin, int ymax, std::vector<const Bucket*>& out) const;
    // Leaves are numbered 0 .. leafCount() - 1 in the order search walks
    // them. A leaf's rectangle is the x range of its column times the y range
    // of its row, and the walk order rises with the column and with the row,
    // so the first leaf of any rectangle of leaves is its lowest column and row.
    size_t leafCount() const { return nodes_.nodeCount() - nodes_.firstLeaf(); }
    void leafNumbersMeeting(int xmin, int xmax, int ymin, int ymax, std::vector<uint32_t>& out) const;
    static uint32_t leafColumn(uint32_t leaf);
    // Rows count from the high y down.
    static uint32_t leafRow(uint32_t leaf);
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
    // Worked out from the bounds: node k's rectangle after the splits on its
    // way from the root.
    QuadTreeIntRect nodeRect(size_t k) const;

    bool stop = false;

protected:
    virtual void itemTest(QuadTreeIntDataBase* item);

private:
    // The x range of each leaf column and the y range of each leaf row, so
    // that the leaves meeting a rectangle are found without the tree walk.
    void buildLeafRanges_();
    // The leaves meeting the rectangle are those of columns [c0, c1) and
    // rows [r0, r1); either run may be empty.
    void leafSpan_(const QuadTreeIntRect& rect, uint32_t& c0, uint32_t& c1, uint32_t& r0, uint32_t& r1) const;
    uint32_t leafOf_(uint32_t column, uint32_t row) const { return columnBits_[column] | rowBits_[row]; }

    qint16 depth_;
    QuadTreeIntRect bounds_;
    QuadTreeNodes<QuadTreeIntRect, QuadTreeIntDataBase> nodes_;
    std::vector<int> columnXmin_;
    std::vector<int> columnXmax_;
    std::vector<int> rowYmin_;
    std::vector<int> rowYmax_;
    // A column's and a row's share of the leaf number: the column's bits
    // spread to the even places, the row's to the odd ones.
    std::vector<uint32_t> columnBits_;
    std::vector<uint32_t> rowBits_;
    // Leaf columns (rows) per unit of the bounds' width (height), to guess
    // where a coordinate falls.
    double columnsPerUnit_ = 0.0;
    double rowsPerUnit_ = 0.0;
    // The leaves of the running search, in walk order.
    std::vector<uint32_t> searchLeaves_;
    // The leaves holding items, each once: all clear() has to empty.
    std::vector<uint32_t> filledLeaves_;
    std::vector<QuadTreeIntDataBase*> result_;
    QuadTreeIntRect query_;
};
