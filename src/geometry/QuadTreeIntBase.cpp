#include "geometry/QuadTreeIntBase.h"

#include <algorithm>

// The low half is [min, mid], the high half [min(mid + 1, max), max], with
// mid rounded towards minus infinity; a one-wide range stays one wide.
static void splitRange(int lo, int hi, bool high, int& outLo, int& outHi)
{
    const int mid = int((qint64(lo) + qint64(hi)) >> 1);
    if (high) {
        outLo = std::min(mid + 1, hi);
        outHi = hi;
    } else {
        outLo = lo;
        outHi = mid;
    }
}

static QuadTreeIntRect intChildRect(const QuadTreeIntRect& r, int quadrant)
{
    QuadTreeIntRect c;
    splitRange(r.xmin, r.xmax, quadrant == 1 || quadrant == 3, c.xmin, c.xmax);
    splitRange(r.ymin, r.ymax, quadrant == 0 || quadrant == 1, c.ymin, c.ymax);
    return c;
}

// The nodes are laid out once; their rectangles are not kept up to date,
// as the leaves are found from the column and row ranges alone.
QuadTreeIntBase::QuadTreeIntBase(int xmin, int xmax, int ymin, int ymax, qint16 depth)
    : depth_(depth < 1 ? qint16(1) : depth), bounds_{xmin, xmax, ymin, ymax}
{
    nodes_.build(bounds_, depth_, intChildRect);
    buildLeafRanges_();
}

QuadTreeIntRect QuadTreeIntBase::nodeRect(size_t k) const
{
    // The quadrants from the root down to node k, deepest first.
    std::vector<int> quadrants;
    for (; k > 0; k = (k - 1) / 4)
        quadrants.push_back(int((k - 1) % 4));
    QuadTreeIntRect rect = bounds_;
    for (auto q = quadrants.rbegin(); q != quadrants.rend(); ++q)
        rect = intChildRect(rect, *q);
    return rect;
}

// The ranges a run of binary splits gives, `levels` deep, each range's
// index built from its choices first to last; `highFirst` says whether
// choice 0 is the high half (as for rows, counted from the high y down).
static void fillSplitRanges(int lo, int hi, int levels, uint32_t index, bool highFirst, std::vector<int>& mins,
                            std::vector<int>& maxs)
{
    if (levels == 0) {
        mins[index] = lo;
        maxs[index] = hi;
        return;
    }
    for (uint32_t choice = 0; choice < 2; ++choice) {
        int childLo = 0, childHi = 0;
        splitRange(lo, hi, (choice == 1) != highFirst, childLo, childHi);
        fillSplitRanges(childLo, childHi, levels - 1, 2 * index + choice, highFirst, mins, maxs);
    }
}

// The bits of v moved to every other place, from `first` on.
static uint32_t spreadBits(uint32_t v, int first)
{
    uint32_t out = 0;
    for (int bit = 0; v; ++bit, v >>= 1)
        out |= (v & 1u) << (2 * bit + first);
    return out;
}

// A leaf's x range depends only on the x halves on its path and its y range
// only on the y halves, so each takes one run of splits per column or row,
// not one per leaf.
void QuadTreeIntBase::buildLeafRanges_()
{
    const int levels = depth_ - 1;
    const size_t side = size_t(1) << levels;
    columnXmin_.resize(side);
    columnXmax_.resize(side);
    rowYmin_.resize(side);
    rowYmax_.resize(side);
    fillSplitRanges(bounds_.xmin, bounds_.xmax, levels, 0, false, columnXmin_, columnXmax_);
    fillSplitRanges(bounds_.ymin, bounds_.ymax, levels, 0, true, rowYmin_, rowYmax_);
    const double width = double(bounds_.xmax) - bounds_.xmin + 1.0, height = double(bounds_.ymax) - bounds_.ymin + 1.0;
    columnsPerUnit_ = width > 0.0 ? double(side) / width : 0.0;
    rowsPerUnit_ = height > 0.0 ? double(side) / height : 0.0;
    if (columnBits_.size() == side)
        return;
    columnBits_.resize(side);
    rowBits_.resize(side);
    for (uint32_t k = 0; k < side; ++k) {
        columnBits_[k] = spreadBits(k, 0);
        rowBits_[k] = spreadBits(k, 1);
    }
}

QuadTreeIntBase::~QuadTreeIntBase()
{
    nodes_.deleteItems();
}

// The leaves meeting the rectangle are found from the column and row
// ranges; each bucket still gets its items in the order they come, as the
// walk from the root would leave them.
void QuadTreeIntBase::insert(QuadTreeIntDataBase* item, int xmin, int xmax, int ymin, int ymax)
{
    query_ = {xmin, xmax, ymin, ymax};
    uint32_t c0 = 0, c1 = 0, r0 = 0, r1 = 0;
    leafSpan_(query_, c0, c1, r0, r1);
    for (uint32_t column = c0; column < c1; ++column)
        for (uint32_t row = r0; row < r1; ++row) {
            const uint32_t leaf = leafOf_(column, row);
            std::vector<QuadTreeIntDataBase*>& bucket = nodes_.leafBucket(leaf);
            if (bucket.empty())
                filledLeaves_.push_back(leaf);
            bucket.push_back(item);
        }
}

// The leaves in the order the walk from the root takes them, each item
// collected once and tested as it is appended, until a test says stop.
void QuadTreeIntBase::search(int xmin, int xmax, int ymin, int ymax)
{
    query_ = {xmin, xmax, ymin, ymax};
    for (QuadTreeIntDataBase* item : result_)
        item->visited = false;
    result_.clear();
    stop = false;
    leafNumbersMeeting(xmin, xmax, ymin, ymax, searchLeaves_);
    for (uint32_t leaf : searchLeaves_)
        nodes_.collectLeaf(leaf, stop, result_, [this](QuadTreeIntDataBase* item) { itemTest(item); });
}

void QuadTreeIntBase::leavesMeeting(int xmin, int xmax, int ymin, int ymax,
                                    std::vector<const Bucket*>& out) const
{
    out.clear();
    std::vector<uint32_t> leaves;
    leafNumbersMeeting(xmin, xmax, ymin, ymax, leaves);
    for (uint32_t leaf : leaves)
        out.push_back(&nodes_.node(nodes_.firstLeaf() + leaf).bucket);
}

// How many of the first entries of a run pass `below`, which holds for a
// leading part of it, found by stepping from a guess: the splits halve the
// bounds nearly evenly, so the column or row a coordinate falls in is
// within a step or two of where its share of the bounds puts it. Any guess
// gives the same count.
template <typename Below>
static uint32_t leadingCountFrom(const std::vector<int>& run, Below below, double guess)
{
    size_t c = guess <= 0.0 ? 0 : guess >= double(run.size()) ? run.size() : size_t(guess);
    while (c > 0 && !below(run[c - 1]))
        --c;
    while (c < run.size() && below(run[c]))
        ++c;
    return uint32_t(c);
}

// A node contains its children, so a leaf that meets the rectangle has
// ancestors that meet it too: the walk's leaves are those whose column meets
// the x range and whose row meets the y range. Column ranges rise with the
// column and row ranges fall with the row, so both sets are runs.
void QuadTreeIntBase::leafSpan_(const QuadTreeIntRect& rect, uint32_t& c0, uint32_t& c1, uint32_t& r0,
                                uint32_t& r1) const
{
    const int xmin = rect.xmin, xmax = rect.xmax, ymin = rect.ymin, ymax = rect.ymax;
    const double x0 = bounds_.xmin, y1 = bounds_.ymax;
    c0 = leadingCountFrom(columnXmax_, [xmin](int x) { return x < xmin; }, (xmin - x0) * columnsPerUnit_);
    c1 = leadingCountFrom(columnXmin_, [xmax](int x) { return x <= xmax; }, (xmax - x0) * columnsPerUnit_ + 1.0);
    r0 = leadingCountFrom(rowYmin_, [ymax](int y) { return y > ymax; }, (y1 - ymax) * rowsPerUnit_);
    r1 = leadingCountFrom(rowYmax_, [ymin](int y) { return y >= ymin; }, (y1 - ymin) * rowsPerUnit_ + 1.0);
}

void QuadTreeIntBase::leafNumbersMeeting(int xmin, int xmax, int ymin, int ymax, std::vector<uint32_t>& out) const
{
    out.clear();
    uint32_t c0 = 0, c1 = 0, r0 = 0, r1 = 0;
    leafSpan_(QuadTreeIntRect{xmin, xmax, ymin, ymax}, c0, c1, r0, r1);
    for (uint32_t column = c0; column < c1; ++column)
        for (uint32_t row = r0; row < r1; ++row)
            out.push_back(leafOf_(column, row));
    // The walk takes the quadrants in order: the leaf numbers rise.
    if (out.size() > 1)
        std::sort(out.begin(), out.end());
}

// A leaf's number, in base four, is the quadrants of its path from the root:
// bit 0 of each digit says high x, bit 1 low y.
uint32_t QuadTreeIntBase::leafColumn(uint32_t leaf)
{
    uint32_t column = 0;
    for (uint32_t bit = 1; leaf; leaf >>= 2, bit <<= 1)
        column |= (leaf & 1u) ? bit : 0u;
    return column;
}

uint32_t QuadTreeIntBase::leafRow(uint32_t leaf)
{
    return leafColumn(leaf >> 1);
}

// Only the leaves that were filled hold items.
void QuadTreeIntBase::clear()
{
    for (uint32_t leaf : filledLeaves_)
        nodes_.leafBucket(leaf).clear();
    filledLeaves_.clear();
    for (QuadTreeIntDataBase* item : result_)
        item->visited = false;
    result_.clear();
}

void QuadTreeIntBase::reset(int xmin, int xmax, int ymin, int ymax)
{
    clear();
    const QuadTreeIntRect bounds{xmin, xmax, ymin, ymax};
    if (bounds.xmin == bounds_.xmin && bounds.xmax == bounds_.xmax && bounds.ymin == bounds_.ymin
        && bounds.ymax == bounds_.ymax)
        return;
    bounds_ = bounds;
    buildLeafRanges_();
}

void QuadTreeIntBase::itemTest(QuadTreeIntDataBase*) {}
