// The driver of the node-packing layout (tries of the strategies, the best
// kept) and the placement of its result on the plate.
#include "layout/NodeLayoutPacker.h"

#include <algorithm>
#include <cmath>

#include "core/printerHelper.h"
#include "layout/LayoutClearance.h"
#include "layout/LayoutGrid.h"
#include "layout/NodeGeometry.h"

using printerHelper::rotate2f;

namespace {

constexpr double nodeLargestSpacing = 10000.0;
// Float positions and the double measure may differ by this much.
constexpr double measureTolerance = 1e-4;
// Grid cell per millimetre of spacing. The contact tests keep outline points
// out of each other's 3 x 3 blocks, which leaves the shapes themselves about
// one cell apart: a cell a little larger than the spacing keeps them at
// least the spacing apart.
constexpr double cellPerSpacing = 1.05;

// A turn and a shift of the plane: p goes to rotate(p, angle) + shift.
struct Rigid
{
    double angle = 0.0;
    double x = 0.0, y = 0.0;

    // This transform after the other: first other, then this.
    Rigid then(double a, const QVector2D& t) const
    {
        // Turning p by a, shifting by t and then applying this transform equals one turn by angle
        // + a, with t itself turned by angle. A quarter turn with shift (5, 0), followed by
        // then(0, (1, 0)), has the shift (5, 1).
        const double c = std::cos(angle), s = std::sin(angle);
        Rigid r;
        r.angle = angle + a;
        r.x = x + c * t.x() - s * t.y();
        r.y = y + s * t.x() + c * t.y();
        return r;
    }
};

} // namespace

NodeLayoutPacker::NodeLayoutPacker(const Settings& settings) : settings_(settings) {}

NodeLayoutPacker::~NodeLayoutPacker() = default;

bool NodeLayoutPacker::run(const std::vector<LayoutPart>& parts, std::vector<LayoutPlacement>& placements)
{
    // The caller's vectors are used through these pointers during the run, so both must stay alive
    // until it returns.
    parts_ = &parts;
    out_ = &placements;
    placements.assign(parts.size(), LayoutPlacement());
    didNotFit_ = 0;
    bestStrategy_ = -1;
    tried_.clear();
    // A reference, so the values corrected below are the ones the layout works with.
    const Settings& s = settings_;
    for (float v : {s.plateMinX, s.plateMinY, s.plateMaxX, s.plateMaxY, s.machineDepth})
        if (!std::isfinite(v))
            return false;
    if (!(s.plateMinX < s.plateMaxX) || !(s.plateMinY < s.plateMaxY))
        return false;
    // Held between 0.5 and 10000. A NaN fails the comparison and becomes 0.5, so the grid cell
    // derived from it is finite and positive.
    settings_.spacing = float(std::min(double(s.spacing > 0.5f ? s.spacing : 0.5f), nodeLargestSpacing));
    if (!std::isfinite(settings_.rotationStep))
        settings_.rotationStep = 0.0f;
    settings_.tryCount = std::max(1, s.tryCount);
    settings_.anchor = s.anchor == 0 || s.anchor == 1 ? s.anchor : 2;
    if (parts.empty())
        return true;
    runLayout_();
    // Parking parts counts as a result too; false here means that no node was made and nothing was
    // parked.
    return bestStrategy_ >= 0 || didNotFit_ > 0;
}

void NodeLayoutPacker::runLayout_()
{
    const Settings& s = settings_;
    plateWidth_ = s.plateMaxX - s.plateMinX;
    plateDepth_ = s.plateMaxY - s.plateMinY;
    widePlate_ = plateWidth_ > plateDepth_;
    std::vector<int> strategies;
    // Only a tryCount of 1 limits the list; 2 and 5 give the same tries. A given anchor puts its
    // own strip direction first, and a centred layout starts with the compact node.
    if (s.anchor == 0)
        strategies = s.tryCount == 1 ? std::vector<int>{0}
                                      : (plateDepth_ >= plateWidth_ ? std::vector<int>{0, 1, 2}
                                                                    : std::vector<int>{0, 2, 1});
    else
        strategies = s.tryCount == 1 ? std::vector<int>{s.anchor}
                                      : std::vector<int>{s.anchor, s.anchor == 1 ? 2 : 1};
    int bestCount = 0;
    std::vector<LayoutResult> results;
    for (size_t attempt = 0; attempt < strategies.size(); ++attempt) {
        strategy_ = strategies[attempt];
        clearTry_();
        // A spacing of 2 gives cells of 2.1, samples 1.995 apart and probe steps of 5.25. Samples
        // closer than a cell leave no gaps in a stamped outline.
        const float c = float(double(s.spacing) * cellPerSpacing);
        sampleStep_ = c * 0.95f;
        probeStep_ = c * 2.5f;
        grid_ = std::make_unique<LayoutGrid>(-1.6f * plateWidth_, -1.6f * plateDepth_, 1.6f * plateWidth_,
                                             1.6f * plateDepth_, c, 0);
        if (!grid_->isValid())
            return;
        tried_.push_back(strategy_);
        // The pairing and the node building work on the items made here, and pairs have to exist
        // before the nodes, which then dock them as one.
        prepareItems_();
        if (!s.packRectangles && !s.fixedRotation) {
            pairConcaveItems_();
            nestAtEmptyCorners_();
            pairByEmptyCorners_();
        }
        if (strategy_ == 0)
            buildCompactNodes_();
        else
            buildStripNodes_();
        // An item that is its own root heads a node. The first one is the node that applyResult_
        // stands on the plate, so its size alone ranks the try.
        int first = -1;
        for (int i = 0; i < int(items_.size()); ++i)
            if (items_[size_t(i)].root == i) {
                first = i;
                break;
            }
        if (first < 0)
            continue;
        const int n = nodeSize_(first);
        // Strictly more, so on a tie the earlier strategy stays.
        if (n > bestCount) {
            bestCount = n;
            bestStrategy_ = strategy_;
            // The next try empties items_, so what applyResult_ needs is copied out now.
            results.assign(items_.size(), LayoutResult());
            for (size_t i = 0; i < items_.size(); ++i) {
                const LayoutItem& item = items_[i];
                LayoutResult& r = results[i];
                r.part = item.part;
                r.offset = item.offset;
                r.angle = item.angle;
                r.hasPreTransform = item.hasPreTransform;
                r.preOffset = item.preOffset;
                r.preAngle = item.preAngle;
                r.ownRotated = item.ownRotated;
                r.ownAngle = item.ownAngle;
                r.rectOrigin = item.rectOrigin;
                r.rectLong = item.rectLong;
                r.rectShort = item.rectShort;
                r.root = item.root;
                r.children = item.children;
            }
        }
        // A first try that has every item in one node cannot be beaten.
        if (attempt == 0 && n == int(items_.size()))
            break;
    }
    if (bestStrategy_ >= 0) {
        // The order matters: the node is laid down, then corrected against the true shapes, and
        // only then is the remaining room known for the parts left over.
        applyResult_(results, bestStrategy_);
        keepPlacedApart_(results);
        placeInFreeSpace_();
        return;
    }
    // No part found room in a node: each is parked and counted rather than
    // left where it stood, over the others.
    for (const LayoutItem& item : items_)
        if (item.root == -1)
            parkTooLarge_(item.part);
    placeInFreeSpace_();
}

void NodeLayoutPacker::clearTry_()
{
    grid_.reset();
    items_.clear();
    touched_.clear();
    floodQueue_.clear();
}

// Counts the item and its descendants: a root with two children, one of which carries another
// item, gives 4. The children must form a tree, or the recursion would not end.
int NodeLayoutPacker::nodeSize_(int index) const
{
    int n = 1;
    for (int child : items_[size_t(index)].children)
        n += nodeSize_(child);
    return n;
}

void NodeLayoutPacker::applyResult_(const std::vector<LayoutResult>& results, int strategy)
{
    strategy_ = strategy;
    std::vector<LayoutPlacement>& out = *out_;
    const Settings& s = settings_;
    const float cx = (s.plateMinX + s.plateMaxX) / 2, cy = (s.plateMinY + s.plateMaxY) / 2;
    // The direction the node's long side is turned to: the plate's longer side for the compact
    // node, x for strategy 1 and -y for strategy 2.
    const QVector2D axis = strategy == 0 ? (widePlate_ ? QVector2D(1, 0) : QVector2D(0, 1))
                                         : (strategy == 1 ? QVector2D(1, 0) : QVector2D(0, -1));
    float e = strategy == 2 ? s.plateMinX : cx;
    float f = strategy == 1 ? s.plateMinY : cy;
    bool firstNode = true;
    for (int i = 0; i < int(results.size()); ++i) {
        const LayoutResult& rec = results[size_t(i)];
        if (rec.root == -1) {
            parkTooLarge_(rec.part);
            continue;
        }
        if (rec.root != i)
            continue;
        // The point of the node that is put on (e, f): the rectangle's centre for the compact
        // node, the middle of the long side through rectOrigin for strips.
        const QVector2D r = strategy == 0 ? rec.rectOrigin + (rec.rectLong + rec.rectShort) / 2
                                          : rec.rectOrigin + rec.rectLong / 2;
        const float a = NodeGeometry::signedAngle(rec.rectLong, axis);
        // Chosen so that r, once turned, lands exactly on (e, f).
        const QVector2D t = QVector2D(e, f) - rotate2f(r, a);
        QVector2D u;
        // Only the first node stands on the plate; the others stay in
        // their row beside it, never over it.
        if (firstNode) {
            if (s.anchor == 0 && strategy != 0) {
                const QVector2D centre = rec.rectOrigin + (rec.rectLong + rec.rectShort) / 2;
                u = -(rotate2f(centre, a) + t);
            } else if (s.anchor == 1 && strategy == 2) {
                // The long side points to -y here, so its far end is the front one; the middle of
                // that end goes to the middle of the plate's front edge.
                const QVector2D q = rotate2f(rec.rectOrigin + rec.rectLong + rec.rectShort / 2, a) + t;
                u = QVector2D(cx - q.x(), s.plateMinY - q.y());
            } else if (s.anchor == 2 && strategy == 1) {
                // The long side points to +x, so the end at rectOrigin goes to the plate's left
                // edge, centred in y.
                const QVector2D q = rotate2f(rec.rectOrigin + rec.rectShort / 2, a) + t;
                u = QVector2D(s.plateMinX - q.x(), cy - q.y());
            }
        }
        // The next node starts a whole plate further on: with a plate 200 wide, strategy 2 moves
        // 200 along x, while the others step down in y by the depth.
        if (strategy == 2)
            e += plateWidth_;
        else
            f -= plateDepth_;
        // Walks the tree level by level. level and carriers run in parallel: carriers[k] is the
        // transform the item level[k] hangs on.
        std::vector<int> level{i};
        std::vector<Rigid> carriers{Rigid{double(a), double(t.x()), double(t.y())}};
        while (!level.empty()) {
            std::vector<int> nextLevel;
            std::vector<Rigid> nextCarriers;
            for (size_t k = 0; k < level.size(); ++k) {
                const LayoutResult& item = results[size_t(level[k])];
                Rigid n = carriers[k];
                // Later calls act on the part first, so a point gets the item's own angle and
                // offset, then the pre-transform, then the carrier's.
                if (item.hasPreTransform)
                    n = n.then(item.preAngle, item.preOffset);
                n = n.then(item.angle, item.offset);
                // The own turn affects this part alone; its children hang on n, without it.
                const Rigid m = item.ownRotated ? n.then(item.ownAngle, QVector2D()) : n;
                LayoutPlacement& placement = out[size_t(item.part)];
                placement.status = firstNode ? LayoutPlacement::Placed : LayoutPlacement::DidNotFit;
                placement.angle = float(m.angle);
                // u is added after the chain, to each item alike, so it moves the node without
                // disturbing it.
                placement.position = QVector2D(float(m.x), float(m.y)) + u;
                if (!firstNode)
                    ++didNotFit_;
                for (int child : item.children) {
                    nextLevel.push_back(child);
                    nextCarriers.push_back(n);
                }
            }
            level.swap(nextLevel);
            carriers.swap(nextCarriers);
        }
        firstNode = false;
    }
}

namespace {

// The shift that brings [lo, hi] inside [min, max]; 0 when it is inside or
// too long to fit.
double shiftInto(double lo, double hi, double min, double max)
{
    if (hi - lo > max - min)
        return 0.0;
    // On a plate from 0 to 200, -5 to 95 gives 5 and 150 to 210 gives -10.
    if (lo < min)
        return min - lo;
    return hi > max ? max - hi : 0.0;
}

} // namespace

void NodeLayoutPacker::keepPlacedApart_(const std::vector<LayoutResult>& results)
{
    std::vector<LayoutPlacement>& out = *out_;
    const Settings& s = settings_;
    // Largest first, as the items were sorted: a small part gives way.
    std::vector<int> placed;
    for (const LayoutResult& r : results)
        if (out[size_t(r.part)].status == LayoutPlacement::Placed)
            placed.push_back(r.part);
    if (placed.empty())
        return;
    // An inside-out box, so the first measured one replaces it. If none can be measured, it stays
    // inside out and the shift below is skipped.
    LayoutClearance::Box node{INFINITY, INFINITY, -INFINITY, -INFINITY};
    {
        const LayoutClearance measure(*parts_, out);
        for (int part : placed) {
            LayoutClearance::Box b;
            if (!measure.placedBox(part, b))
                continue;
            node.x0 = std::min(node.x0, b.x0), node.y0 = std::min(node.y0, b.y0);
            node.x1 = std::max(node.x1, b.x1), node.y1 = std::max(node.y1, b.y1);
        }
    }
    if (node.x0 <= node.x1) {
        const QVector2D shift(float(shiftInto(node.x0, node.x1, s.plateMinX, s.plateMaxX)),
                              float(shiftInto(node.y0, node.y1, s.plateMinY, s.plateMaxY)));
        for (int part : placed)
            out[size_t(part)].position += shift;
    }
    // Built anew after the shift, so the tests below measure the parts where they now stand.
    const LayoutClearance clearance(*parts_, out);
    // Slightly less than the spacing, so parts exactly that far apart are not parked over
    // rounding: 2 becomes 1.9999.
    const double gap = double(s.spacing) - measureTolerance;
    std::vector<int> kept;
    // The row starts past the parts that are too large for the plate, which
    // stand just behind it.
    parkX_ = s.plateMinX;
    // Must be set before parkBehindPlate_ is first called. With a depth of 200 and a spacing of 2
    // the row starts at y = 102; a too large part 250 deep moves it to 352.
    parkY_ = s.machineDepth / 2 + s.spacing;
    for (const LayoutResult& r : results)
        if (r.root == -1) {
            const LayoutPart& p = (*parts_)[size_t(r.part)];
            parkY_ = std::max(parkY_, s.machineDepth / 2 + p.boxMax.y() - p.boxMin.y() + s.spacing);
        }
    for (int part : placed) {
        LayoutClearance::Box b;
        bool fits = !clearance.placedBox(part, b) ||
                    (b.x0 >= s.plateMinX - measureTolerance && b.x1 <= s.plateMaxX + measureTolerance &&
                     b.y0 >= s.plateMinY - measureTolerance && b.y1 <= s.plateMaxY + measureTolerance);
        // Compared with the kept parts only, so a part that was itself parked pushes no other off
        // the plate.
        for (size_t k = 0; fits && k < kept.size(); ++k)
            fits = !clearance.closerThan(part, kept[k], gap);
        if (fits)
            kept.push_back(part);
        else
            parkBehindPlate_(part);
    }
}

void NodeLayoutPacker::parkTooLarge_(int part)
{
    // Just beyond the platform's back edge, not turned.
    const LayoutPart& p = (*parts_)[size_t(part)];
    LayoutPlacement& placement = (*out_)[size_t(part)];
    placement.status = LayoutPlacement::DidNotFit;
    placement.angle = 0.0f;
    // Puts the box's lower edge on the back edge: a depth of 200 and a boxMin.y of -30 give y =
    // 130.
    placement.position = QVector2D(0.0f, settings_.machineDepth / 2 - p.boxMin.y());
    ++didNotFit_;
}

void NodeLayoutPacker::parkBehindPlate_(int part)
{
    // In a row just behind the platform's back edge, not turned.
    const LayoutPart& p = (*parts_)[size_t(part)];
    LayoutPlacement& placement = (*out_)[size_t(part)];
    placement.status = LayoutPlacement::DidNotFit;
    placement.angle = 0.0f;
    // The box's least corner goes to (parkX_, parkY_), wherever the part's own origin lies.
    placement.position = QVector2D(parkX_ - p.boxMin.x(), parkY_ - p.boxMin.y());
    // Moves the row on by this part's width and the spacing: 30 wide with a spacing of 2 puts the
    // next part 32 further along x.
    parkX_ += p.boxMax.x() - p.boxMin.x() + settings_.spacing;
    ++didNotFit_;
}
