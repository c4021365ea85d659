// Node building of the node-packing layout: one compact cluster around the
// largest item (strategy 0), or strips stacked across the plate (1 and 2).
#include "layout/NodeLayoutPacker.h"

#include <algorithm>
#include <cmath>

#include "core/printerHelper.h"
#include "layout/NodeGeometry.h"

using namespace NodeGeometry;
using printerHelper::rotate2f;

// Strategy 1 runs its strips along the plate's width and stacks them through its depth; otherwise
// the two are swapped, here and in stackLimit_.
float NodeLayoutPacker::stripLengthLimit_() const
{
    return strategy_ == 1 ? plateWidth_ : plateDepth_;
}

float NodeLayoutPacker::stackLimit_() const
{
    return strategy_ == 1 ? plateDepth_ : plateWidth_;
}

// An item whose root is its own index is still free; the others already belong to a node. Each
// free item in turn becomes a node and takes in later ones until a full pass attaches nothing.
void NodeLayoutPacker::buildCompactNodes_()
{
    const int n = int(items_.size());
    for (int i = 0; i < n; ++i) {
        if (items_[size_t(i)].root != i)
            continue;
        stampOutline_(items_[size_t(i)]);
        bool attached = true;
        while (attached) {
            // Mode 1 goes from the end of the list and stops at the first item that fails, whereas
            // the mode 0 pass below skips failures and stops at its first success, so that mode 1
            // gets another turn on the grown node.
            for (int k = n - 1; k > i; --k) {
                if (items_[size_t(k)].root != k)
                    continue;
                if (!tryMergeSmallNode4Sides_(i, k, 1))
                    break;
                attach_(i, k);
            }
            attached = false;
            for (int k = i + 1; k < n; ++k) {
                if (items_[size_t(k)].root == k && tryMergeSmallNode4Sides_(i, k, 0)) {
                    attach_(i, k);
                    attached = true;
                    break;
                }
            }
        }
        // The next node is probed on the same grid and would otherwise meet this one's outline.
        eraseOutline_(items_[size_t(i)]);
    }
}

void NodeLayoutPacker::fillStripEnds_(int nodeIndex)
{
    LayoutItem& node = items_[size_t(nodeIndex)];
    // Describes the same rectangle with its sides exchanged, so that rectLong runs along the
    // strip: 300 by 100 with a limit of 200 becomes 100 by 300. From here on rectLong may be the
    // shorter side.
    if (node.rectLong.length() > stripLengthLimit_()) {
        const QVector2D formerLong = node.rectLong;
        node.rectOrigin = node.rectOrigin + node.rectShort;
        node.rectLong = -node.rectShort;
        node.rectShort = formerLong;
    }
    for (int i = nodeIndex + 1; i < int(items_.size()); ++i) {
        if (items_[size_t(i)].root != i)
            continue;
        // The length is read anew for each item, since earlier attachments may have lengthened the
        // strip.
        if (putOnStripEnd_(nodeIndex, i, items_[size_t(nodeIndex)].rectLong.length()))
            attach_(nodeIndex, i);
    }
}

bool NodeLayoutPacker::putOnStripEnd_(int nodeIndex, int itemIndex, float stripLength)
{
    const LayoutItem& item = items_[size_t(itemIndex)];
    const float limit = stripLengthLimit_();
    const float l = item.rectLong.length(), s = item.rectShort.length();
    if (!(limit > l + stripLength) && !(limit > s + stripLength))
        return false;
    SidePlacement placement;
    placement.side = 1;
    placement.offset = 0;
    placement.freeDepth = 0;
    // The long side extends the strip if it fits, otherwise the short side does. With limit 200
    // and strip 150, an item of 40 by 30 gives 190 and false; 60 by 30 gives 210, hence true, and
    // the short side makes 180.
    placement.longAlong = !(limit > l + stripLength);
    return putSmallSuccCommon_(placement, nodeIndex, itemIndex);
}

// Searches the node's upper side, opposite rectOrigin, with all lengths turned into probe steps.
// The mode only sets the tolerance: mode 0 allows all the stack room left, mode 1 a small share of
// the item's size.
bool NodeLayoutPacker::tryMergeOnStrip_(int nodeIndex, int itemIndex, int mode)
{
    const LayoutItem& node = items_[size_t(nodeIndex)];
    const LayoutItem& item = items_[size_t(itemIndex)];
    const int f = int(item.rectLong.length() / probeStep_ + 1), j = int(item.rectShort.length() / probeStep_ + 1);
    SideSearch search;
    search.start = node.rectOrigin + node.rectLong + node.rectShort;
    search.end = node.rectOrigin + node.rectShort;
    search.item = itemIndex;
    search.extentA = f;
    search.extentB = j;
    search.probeLimit = int(node.rectShort.length() / probeStep_);
    search.room = int((stripLengthLimit_() - node.rectLong.length()) / probeStep_);
    const float stackRoom = stackLimit_() / probeStep_ - float(int(node.rectShort.length() / probeStep_)) - 1.0f;
    if (mode == 1) {
        // Extents of 30 and 20 steps give 7; sums too small to reach 2 give 1.
        int small = int((f + j) * 0.15);
        if (small < 2)
            small = 1;
        search.tolerance = std::min(small, int(stackRoom));
    } else {
        search.tolerance = int(stackRoom);
    }
    SidePlacement placement;
    if (!searchSide_(search, placement))
        return false;
    placement.side = 2;
    return putSmallSuccCommon_(placement, nodeIndex, itemIndex);
}

// Fills pockets first, then grows each free item into a node by stacking strips on it. A strip is
// first assembled alone to choose its items, then taken apart, and its base and items are moved
// onto the node one at a time.
void NodeLayoutPacker::buildStripNodes_()
{
    const int n = int(items_.size());
    // Small items first, into the pockets of each node.
    for (int j = 0; j < n; ++j) {
        if (items_[size_t(j)].root != j)
            continue;
        stampOutline_(items_[size_t(j)]);
        for (int k = n - 1; k > j; --k)
            if (items_[size_t(k)].root == k && tryMergeSmallNode4Sides_(j, k, 1))
                attach_(j, k);
        eraseOutline_(items_[size_t(j)]);
    }
    auto firstRootAfter = [this, n](int a) {
        for (int i = a + 1; i < n; ++i)
            if (items_[size_t(i)].root == i)
                return i;
        return -1;
    };
    int a = -1;
    for (;;) {
        const int c = firstRootAfter(a);
        if (c < 0)
            break;
        a = c;
        stampOutline_(items_[size_t(c)]);
        fillStripEnds_(c);
        for (;;) {
            for (int k = n - 1; k > a; --k) {
                if (items_[size_t(k)].root != k)
                    continue;
                if (!tryMergeOnStrip_(c, k, 1))
                    break;
                attach_(c, k);
            }
            // The next strip is assembled in its own place on the same grid, so the node must be
            // off it meanwhile; it is stamped again before anything is fitted against it.
            eraseOutline_(items_[size_t(c)]);
            const int p = firstRootAfter(a);
            if (p < 0)
                break;
            LayoutItem& strip = items_[size_t(p)];
            // Taken before fillStripEnds_ can change the outline and rectangle, as the base item
            // is placed without its companions.
            const std::vector<QVector2D> savedOutline = strip.outline;
            const QVector2D savedOrigin = strip.rectOrigin, savedLong = strip.rectLong, savedShort = strip.rectShort;
            const QVector2D savedCorners[4] = {savedOrigin, savedOrigin + savedLong, savedOrigin + savedLong + savedShort,
                                               savedOrigin + savedShort};
            stampOutline_(strip);
            fillStripEnds_(p);
            eraseOutline_(items_[size_t(p)]);
            stampOutline_(items_[size_t(c)]);
            LayoutItem& node = items_[size_t(c)];
            const float g = signedAngle(savedLong, node.rectLong);
            // Turns the strip parallel to the node and puts its origin on the node's upper corner
            // at rectOrigin + rectShort.
            const QVector2D h = (node.rectOrigin + node.rectShort) - rotate2f(savedOrigin, g);
            const QVector2D up = unit(node.rectShort);
            const float stack = stackLimit_();
            auto fits = [&](const QVector2D& q) { return dot(up, q - node.rectOrigin) <= stack; };
            bool placedAny = false;
            LayoutItem& s = items_[size_t(p)];
            bool stripFits = true;
            for (const QVector2D& corner : savedCorners)
                stripFits = stripFits && fits(rotate2f(corner, g) + h);
            std::vector<QVector2D> points;
            // Stays negative only if the strip is too high for the plate; fitDistance_ gives 0 or
            // more, so 0 still means placed.
            float e = -1.0f;
            if (stripFits) {
                for (const QVector2D& q : savedOutline)
                    points.push_back(rotate2f(q, g) + h);
                e = fitDistance_(points, -up, savedShort.length() * 0.5f);
            }
            if (e >= 0.0f) {
                s.angle = g;
                s.offset = h - up * e;
                attach_(c, p);
                for (QVector2D& q : points)
                    q -= up * e;
                node.outline.insert(node.outline.end(), points.begin(), points.end());
                stampPoints_(points);
                growNodeRect_(node, savedCorners, g, s.offset);
                placedAny = true;
            } else {
                s.offset = QVector2D();
                s.angle = 0.0f;
            }
            // Restored whether or not the base was placed, because its companions are handled
            // separately below.
            s.outline = savedOutline;
            s.rectOrigin = savedOrigin;
            s.rectLong = savedLong;
            s.rectShort = savedShort;
            // The strip's own items, one by one on top of the node.
            while (!s.children.empty()) {
                const int xi = s.children.back();
                s.children.pop_back();
                LayoutItem& x = items_[size_t(xi)];
                // Joins the item's place within the strip with the strip's move onto the node:
                // after a half turn, an offset of (5, 0) adds (-5, 0) to h.
                const float angle = g + x.angle;
                const QVector2D shift = h + rotate2f(x.offset, g);
                const QVector2D xc[4] = {x.rectOrigin, x.rectOrigin + x.rectLong,
                                         x.rectOrigin + x.rectLong + x.rectShort, x.rectOrigin + x.rectShort};
                QVector2D placedCorners[4];
                bool xFits = true;
                for (int i = 0; i < 4; ++i) {
                    placedCorners[i] = rotate2f(xc[i], angle) + shift;
                    xFits = xFits && fits(placedCorners[i]);
                }
                if (!xFits) {
                    // Free again, so a later strip or node can take it.
                    x.root = xi;
                    x.offset = QVector2D();
                    x.angle = 0.0f;
                    continue;
                }
                std::vector<QVector2D> points;
                for (const QVector2D& q : x.outline)
                    points.push_back(rotate2f(q, angle) + shift);
                const float e = fitDistance_(points, -up, x.rectShort.length() * 0.5f);
                x.hasPreTransform = true;
                // angle and offset keep the place within the strip; this second transform follows
                // them and includes the item's own push down.
                x.preAngle = g;
                x.preOffset = h - up * e;
                attach_(c, xi);
                for (QVector2D& q : points)
                    q -= up * e;
                node.outline.insert(node.outline.end(), points.begin(), points.end());
                stampPoints_(points);
                // These corners are already turned and shifted, so only the push is left to apply,
                // unlike the call for the base.
                growNodeRect_(node, placedCorners, 0.0f, -up * e);
                placedAny = true;
            }
            // Every further turn has therefore placed something, which lets the loop end.
            if (!placedAny)
                break;
        }
        // Needed when the loop ended for lack of free items, as the outline was erased just
        // before.
        stampOutline_(items_[size_t(c)]);
        for (int k = n - 1; k > a; --k)
            if (items_[size_t(k)].root == k && tryMergeOnStrip_(c, k, 0))
                attach_(c, k);
        eraseOutline_(items_[size_t(c)]);
    }
}
