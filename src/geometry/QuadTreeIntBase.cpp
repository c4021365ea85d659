#include "geometry/QuadTreeIntBase.h"

#include <algorithm>

static bool meets(const QuadTreeIntRect& a, const QuadTreeIntRect& b)
{
    return !(a.xmin > b.xmax || b.xmin > a.xmax || a.ymin > b.ymax || b.ymin > a.ymax);
}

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

QuadTreeIntBase::QuadTreeIntBase(int xmin, int xmax, int ymin, int ymax, qint16 depth)
    : depth_(depth < 1 ? qint16(1) : depth), bounds_{xmin, xmax, ymin, ymax}
{
    nodes_.build(bounds_, depth_, intChildRect);
    buildLeafRanges_();
}

void QuadTreeIntBase::buildLeafRanges_()
{
    const size_t side = size_t(1) << (depth_ - 1);
    columnXmin_.assign(side, 0);
    columnXmax_.assign(side, 0);
    rowYmin_.assign(side, 0);
    rowYmax_.assign(side, 0);
    for (uint32_t leaf = 0; leaf < leafCount(); ++leaf) {
        const QuadTreeIntRect& r = nodes_.node(nodes_.firstLeaf() + leaf).rect;
        columnXmin_[leafColumn(leaf)] = r.xmin;
        columnXmax_[leafColumn(leaf)] = r.xmax;
        rowYmin_[leafRow(leaf)] = r.ymin;
        rowYmax_[leafRow(leaf)] = r.ymax;
    }
}

uint32_t QuadTreeIntBase::leafOf_(uint32_t column, uint32_t row)
{
    uint32_t leaf = 0;
    for (uint32_t digit = 1; column | row; column >>= 1, row >>= 1, digit <<= 2)
        leaf |= ((column & 1u) ? digit : 0u) | ((row & 1u) ? digit << 1 : 0u);
    return leaf;
}

QuadTreeIntBase::~QuadTreeIntBase()
{
    nodes_.deleteItems();
}

void QuadTreeIntBase::insert(QuadTreeIntDataBase* item, int xmin, int xmax, int ymin, int ymax)
{
    query_ = {xmin, xmax, ymin, ymax};
    nodes_.insert(item, query_);
}

void QuadTreeIntBase::search(int xmin, int xmax, int ymin, int ymax)
{
    query_ = {xmin, xmax, ymin, ymax};
    nodes_.search(query_, stop, result_, [this](QuadTreeIntDataBase* item) { itemTest(item); });
}

void QuadTreeIntBase::leavesMeeting(int xmin, int xmax, int ymin, int ymax,
                                    std::vector<const Bucket*>& out) const
{
    out.clear();
    auto collect = [this, &out](size_t k) { out.push_back(&nodes_.node(k).bucket); };
    forLeavesMeeting_(0, QuadTreeIntRect{xmin, xmax, ymin, ymax}, collect);
}

// A node contains its children, so a leaf that meets the rectangle has
// ancestors that meet it too: the walk's leaves are those whose column meets
// the x range and whose row meets the y range. Column ranges rise with the
// column and row ranges fall with the row, so both sets are runs.
void QuadTreeIntBase::leafNumbersMeeting(int xmin, int xmax, int ymin, int ymax, std::vector<uint32_t>& out) const
{
    out.clear();
    const auto firstColumn = std::partition_point(columnXmax_.begin(), columnXmax_.end(),
                                                  [xmin](int x) { return x < xmin; });
    const auto endColumn = std::partition_point(columnXmin_.begin(), columnXmin_.end(),
                                                [xmax](int x) { return x <= xmax; });
    const auto firstRow = std::partition_point(rowYmin_.begin(), rowYmin_.end(), [ymax](int y) { return y > ymax; });
    const auto endRow = std::partition_point(rowYmax_.begin(), rowYmax_.end(), [ymin](int y) { return y >= ymin; });
    const auto c0 = uint32_t(firstColumn - columnXmax_.begin()), c1 = uint32_t(endColumn - columnXmin_.begin());
    const auto r0 = uint32_t(firstRow - rowYmin_.begin()), r1 = uint32_t(endRow - rowYmax_.begin());
    for (uint32_t column = c0; column < c1; ++column)
        for (uint32_t row = r0; row < r1; ++row)
            out.push_back(leafOf_(column, row));
    // The walk takes the quadrants in order: the leaf numbers rise.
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

template <typename Leaf>
void QuadTreeIntBase::forLeavesMeeting_(size_t k, const QuadTreeIntRect& rect, Leaf& leaf) const
{
    const auto& node = nodes_.node(k);
    if (!meets(node.rect, rect))
        return;
    // The tree is complete: a node without children is a leaf.
    if (4 * k + 1 >= nodes_.nodeCount()) {
        leaf(k);
        return;
    }
    for (size_t c = 4 * k + 1; c <= 4 * k + 4; ++c)
        forLeavesMeeting_(c, rect, leaf);
}

void QuadTreeIntBase::clear()
{
    nodes_.clear();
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
    nodes_.build(bounds_, depth_, intChildRect);
    buildLeafRanges_();
}

void QuadTreeIntBase::itemTest(QuadTreeIntDataBase*) {}
