#include "geometry/QuadTreeBase.h"

// Closed overlap test used for every descent.
static bool meets(const Box2f& a, const Box2f& b)
{
    return !(a.minX > b.maxX || b.minX > a.maxX || a.minY > b.maxY || b.minY > a.maxY);
}

// Children 4k+1 .. 4k+4: low-x/high-y, high-x/high-y, low-x/low-y,
// high-x/low-y. Neighbouring children share the mid lines.
static Box2f childRect(const Box2f& r, int quadrant)
{
    const float xmid = float((r.minX + r.maxX) * 0.5);
    const float ymid = float((r.minY + r.maxY) * 0.5);
    const bool highX = quadrant == 1 || quadrant == 3;
    const bool highY = quadrant == 0 || quadrant == 1;
    Box2f c = r;
    (highX ? c.minX : c.maxX) = xmid;
    (highY ? c.minY : c.maxY) = ymid;
    return c;
}

QuadTreeBase::QuadTreeBase(const Box2f& bounds, qint16 depth)
    : depth_(depth < 1 ? qint16(1) : depth), bounds_(bounds)
{
    nodes_.build(bounds_, depth_, childRect);
}

QuadTreeBase::~QuadTreeBase()
{
    nodes_.deleteItems();
}

void QuadTreeBase::insert(QuadTreeDataBase* item, const Box2f& rect)
{
    nodes_.insert(item, rect);
}

void QuadTreeBase::search(const Box2f& rect)
{
    nodes_.search(rect, stop, result_, [this](QuadTreeDataBase* item) { itemTest(item); });
}

void QuadTreeBase::clear()
{
    nodes_.clear();
    // Items re-inserted later must not look collected already.
    for (QuadTreeDataBase* item : result_)
        item->visited = false;
    result_.clear();
}

void QuadTreeBase::itemTest(QuadTreeDataBase*) {}
