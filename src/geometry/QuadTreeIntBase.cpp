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

void QuadTreeIntBase::leafNumbersMeeting(int xmin, int xmax, int ymin, int ymax, std::vector<uint32_t>& out) const
{
    out.clear();
    const size_t firstLeaf = nodes_.firstLeaf();
    auto collect = [firstLeaf, &out](size_t k) { out.push_back(uint32_t(k - firstLeaf)); };
    forLeavesMeeting_(0, QuadTreeIntRect{xmin, xmax, ymin, ymax}, collect);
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
}

void QuadTreeIntBase::itemTest(QuadTreeIntDataBase*) {}
