/*
 * Numbers the ends of a section's segments through a quadtree, then has SectionLoopLinker turn the
 * numbered points and the joints between them into contours. Contours that come back open take a
 * second, greedy pass that is given the same outlines.
 */
#include "geometry/PlaneCutSeg.h"

#include <cfloat>
#include <cmath>
#include <memory>

#include "core/Box2f.h"
#include "geometry/PlaneCutModelPnt.h"
#include "geometry/QuadTreeBase.h"
#include "geometry/SectionLoopLinker.h"

namespace {

constexpr float segmentMergeTolerance = 0.002f;

// The first stored point found within tolerance wins and stored points never move, so merging
// depends on order: x values 0, 0.0015 and 0.003 with equal y leave two points, 0 and 0.003.
int mergedIndex(QuadTreeBase& tree, std::vector<std::unique_ptr<PlaneCutModelPnt>>& items,
                const QVector2D& p)
{
    tree.search(Box2f::fromPoint(p).expanded(segmentMergeTolerance));
    for (QuadTreeDataBase* found : tree.searchResult()) {
        const auto* item = static_cast<PlaneCutModelPnt*>(found);
        if (std::fabs(item->point.x() - p.x()) <= segmentMergeTolerance
            && std::fabs(item->point.y() - p.y()) <= segmentMergeTolerance)
            return item->index;
    }
    // The index is the item's place in the vector, which the point list built later relies on. The
    // tree gets a raw pointer, and unique_ptr keeps that address valid when the vector
    // reallocates.
    const int index = int(items.size());
    items.push_back(std::make_unique<PlaneCutModelPnt>(p, index));
    tree.insert(items.back().get(), Box2f::fromPoint(p));
    return index;
}

} // namespace

void cutSegsToPaths(std::vector<PlaneCutSeg>& segs, std::vector<std::vector<QVector2D>>& outlines)
{
    Box2f bounds;
    for (const PlaneCutSeg& s : segs) {
        bounds.extend(s.start);
        bounds.extend(s.end);
    }
    // Leaves room around the outermost ends for the search boxes, which reach 0.002 beyond a
    // point.
    bounds.expand(0.1);
    QuadTreeBase tree(bounds, 7);
    std::vector<std::unique_ptr<PlaneCutModelPnt>> items;
    for (PlaneCutSeg& s : segs) {
        s.startIdx = mergedIndex(tree, items, s.start);
        s.endIdx = mergedIndex(tree, items, s.end);
    }
    tree.clear();

    std::vector<QVector2D> points;
    points.reserve(items.size());
    for (const auto& item : items)
        points.push_back(item->point);
    std::vector<std::vector<SliceLayerEdge>> joints(points.size());
    for (const PlaneCutSeg& s : segs) {
        // A segment that collapsed onto one point joins nothing: the
        // section graph never joins a point to itself.
        if (s.startIdx != s.endIdx)
            SectionLoopLinker::addJoint(joints, s.startIdx, s.endIdx, s.normal);
    }

    std::vector<std::vector<QVector2D>> open;
    SectionLoopLinker::linkContours(points, joints, outlines, open);
    SectionLoopLinker::joinGreedy(open, outlines, FLT_MAX);
}
