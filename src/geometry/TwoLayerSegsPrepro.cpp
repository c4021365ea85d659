/*
 * Snaps the contours to integer points, shares equal points, and splits segments until the work
 * lists run dry. run() first splits the initial segments at known points, then works in passes:
 * each pass reads the list curList names, while new pieces go to the other list, and the two swap.
 * Split or merged segments are only flagged as deleted; they stay in segs and in the tree, so
 * indices hold and readers of segs must skip them. Points and segments are owned by the vectors,
 * and the trees hold plain pointers to them.
 */
#include "geometry/TwoLayerSegsPrepro.h"

#include <algorithm>

#include "core/IntPredicates.h"
#include "core/printerHelper.h"
#include "geometry/GridCoordinate.h"
#include "geometry/GridVector.h"
#include "geometry/KernelLog.h"

using GridVector::minus;
using printerHelper::intersectSegmentsInt;
using printerHelper::intPointKey;
using printerHelper::pointInSegmentRectInt;

namespace {

constexpr qint16 prepTreeDepth = 7;

} // namespace

TwoLayerSegsPrepro::TwoLayerSegsPrepro() : scale(500.0) {}

TwoLayerSegsPrepro::~TwoLayerSegsPrepro()
{
    clear();
}

// The trees would delete what they hold; the items belong to the vectors.
void TwoLayerSegsPrepro::clear()
{
    intPaths[0].clear();
    intPaths[1].clear();
    workLists[0].clear();
    workLists[1].clear();
    if (pntTree)
        pntTree->clear();
    if (segTree)
        segTree->clear();
    pntTree.reset();
    segTree.reset();
    points.clear();
    segs.clear();
    pointIndex.clear();
    curList = 0;
}

// Appends to intPaths, points and segs, so anything left from an earlier run would mix into the
// new graph.
void TwoLayerSegsPrepro::run(const std::vector<std::vector<QVector2D>>& layer0,
                             const std::vector<std::vector<QVector2D>>& layer1)
{
    const std::vector<std::vector<QVector2D>>* layers[2] = {&layer0, &layer1};
    for (int l = 0; l < 2; ++l) {
        for (const std::vector<QVector2D>& contour : *layers[l]) {
            std::vector<Vec2i> path;
            path.reserve(contour.size());
            for (const QVector2D& p : contour) {
                Vec2i g;
                if (GridCoordinate::toGrid(p, scale, g))
                    path.push_back(g);
            }
            // Pushed even when no point was kept, so that path numbers still match the contour
            // numbers of the input.
            intPaths[l].push_back(std::move(path));
        }
    }
    buildSegs_();
    // All points of both layers are known by now, so contours that merely touch a point are split
    // here, before crossings are looked for. The pieces join the other list and get their turn in
    // the second pass.
    const std::vector<int> initial = workLists[curList];
    for (int s : initial)
        splitSegAtPnts_(s);
    const long passLimit = long(segs.size()) + extraSplitPasses;
    long passes = 0;
    while (!workLists[curList].empty()) {
        // Bounds the loop, since each split can queue further pieces. At the limit an error is
        // logged and the segments stay as split so far.
        if (++passes > passLimit) {
            KernelLog::errorLine(__LINE__, "..\\vexilUtils\\TwoLayerSegsPrepro", "TwoLayerSegsPrepro::run");
            break;
        }
        const std::vector<int> current = workLists[curList];
        // An earlier segment of the same pass may have split or merged this one.
        for (int s : current)
            if (!segs[size_t(s)]->deleted)
                splitCrossingSeg_(s);
        workLists[curList].clear();
        curList = otherList_();
    }
    workLists[0].clear();
    workLists[1].clear();
}

void TwoLayerSegsPrepro::buildSegs_()
{
    int xmin = 1000000000, ymin = 1000000000, xmax = -1000000000, ymax = -1000000000;
    for (int l = 0; l < 2; ++l)
        for (const std::vector<Vec2i>& path : intPaths[l])
            for (const Vec2i& p : path) {
                xmin = std::min(xmin, p.x);
                xmax = std::max(xmax, p.x);
                ymin = std::min(ymin, p.y);
                ymax = std::max(ymax, p.y);
            }
    pntTree = std::make_unique<TwoLayerSegsPreproPntTree>(xmin - 10, xmax + 10, ymin - 10, ymax + 10, prepTreeDepth);
    segTree = std::make_unique<TwoLayerSegsPreproSegTree>(xmin - 10, xmax + 10, ymin - 10, ymax + 10, prepTreeDepth);
    std::vector<std::vector<int>> indices[2];
    for (int l = 0; l < 2; ++l) {
        const uint8_t mask = uint8_t(1 << l);
        for (const std::vector<Vec2i>& path : intPaths[l]) {
            std::vector<int> idx;
            for (const Vec2i& p : path)
                idx.push_back(addPnt_(p, mask));
            indices[l].push_back(std::move(idx));
        }
    }
    curList = 0;
    for (int l = 0; l < 2; ++l) {
        const uint8_t mask = uint8_t(1 << l);
        for (const std::vector<int>& idx : indices[l]) {
            const int n = int(idx.size());
            for (int j = 0; j < n; ++j) {
                const int next = printerHelper::nextCyclicIndex(j, n);
                // Neighbouring points that fell on one grid point share an index and give no
                // segment. Points (0,0), (0,0), (5,0) get indices 0, 0, 1 and leave the segments
                // 0-1 and 1-0, which splitCrossingSeg_ later merges.
                if (idx[size_t(j)] != idx[size_t(next)])
                    addSeg_(0, idx[size_t(j)], idx[size_t(next)], mask);
            }
        }
    }
}

int TwoLayerSegsPrepro::addPnt_(const Vec2i& p, uint8_t mask)
{
    const uint64_t key = intPointKey(p);
    const auto found = pointIndex.find(key);
    if (found != pointIndex.end()) {
        // A point met on both layers ends with mask 1 | 2 = 3.
        points[size_t(found->second)]->mask |= mask;
        return found->second;
    }
    const int index = int(points.size());
    points.push_back(std::make_unique<TwoLayerSegsPreproPnt>(index, p.x, p.y));
    pntTree->insert(points.back().get(), p.x, p.x, p.y, p.y);
    pointIndex.emplace(key, index);
    points.back()->mask |= mask;
    return index;
}

int TwoLayerSegsPrepro::addSeg_(int list, int start, int end, uint8_t mask)
{
    const int index = int(segs.size());
    workLists[list].push_back(index);
    // Each segment is allocated on its own, so the pointer in the tree stays valid when segs
    // grows. Coinciding segments are not looked for here.
    segs.push_back(std::make_unique<TwoLayerSegsPreproSeg>(start, end, mask));
    const Vec2i a = pointAt_(start);
    const Vec2i b = pointAt_(end);
    segTree->insert(segs.back().get(), std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y),
                    std::max(a.y, b.y));
    return index;
}

Vec2i TwoLayerSegsPrepro::pointAt_(int index) const
{
    const TwoLayerSegsPreproPnt& p = *points[size_t(index)];
    return Vec2i(p.x, p.y);
}

bool TwoLayerSegsPrepro::splitSegAtPnts_(int seg)
{
    TwoLayerSegsPreproSeg& s = *segs[size_t(seg)];
    const uint8_t m = s.mask;
    const int ia = s.start;
    const int ib = s.end;
    const Vec2i A = pointAt_(ia);
    const Vec2i B = pointAt_(ib);
    pntTree->search(std::min(A.x, B.x), std::max(A.x, B.x), std::min(A.y, B.y), std::max(A.y, B.y));
    std::vector<int> collected;
    for (QuadTreeIntDataBase* item : pntTree->searchResult()) {
        TwoLayerSegsPreproPnt* p = static_cast<TwoLayerSegsPreproPnt*>(item);
        // The segment's own ends take its layer bits too, even if nothing gets split.
        if (p->index == ia || p->index == ib) {
            p->mask |= m;
            continue;
        }
        const Vec2i P(p->x, p->y);
        if (!pointInSegmentRectInt(P, A, B, false) || !GridVector::strictlyInsideSegment(P, A, B))
            continue;
        p->mask |= m;
        collected.push_back(p->index);
    }
    if (collected.empty())
        return false;
    // Along a straight segment this distance grows steadily from A, which gives the points in
    // running order. From (0,0) to (6,3), the points (4,2) and (2,1) have distances 6 and 3, so
    // the pieces run (0,0), (2,1), (4,2), (6,3).
    GridVector::sortByManhattanDistance(collected, A, [this](int i) { return pointAt_(i); });
    segs[size_t(seg)]->deleted = true;
    int previous = ia;
    collected.push_back(ib);
    for (int next : collected) {
        if (next != previous)
            addSeg_(otherList_(), previous, next, m);
        previous = next;
    }
    return true;
}

bool TwoLayerSegsPrepro::splitSegsAtPnt_(int point)
{
    const Vec2i X = pointAt_(point);
    segTree->search(X.x, X.x, X.y, X.y);
    // A copy, as addSeg_ changes the tree inside the loop.
    const std::vector<QuadTreeIntDataBase*> found = segTree->searchResult();
    bool any = false;
    for (QuadTreeIntDataBase* item : found) {
        TwoLayerSegsPreproSeg* s = static_cast<TwoLayerSegsPreproSeg*>(item);
        if (s->deleted || s->start == point || s->end == point)
            continue;
        const Vec2i A = pointAt_(s->start);
        const Vec2i B = pointAt_(s->end);
        if (!pointInSegmentRectInt(X, A, B, false) || !GridVector::strictlyInsideSegment(X, A, B))
            continue;
        s->deleted = true;
        const int start = s->start;
        const int end = s->end;
        const uint8_t mask = s->mask;
        addSeg_(otherList_(), start, point, mask);
        addSeg_(otherList_(), point, end, mask);
        any = true;
    }
    return any;
}

bool TwoLayerSegsPrepro::splitCrossingSeg_(int seg)
{
    const int ia = segs[size_t(seg)]->start;
    const int ib = segs[size_t(seg)]->end;
    const Vec2i A = pointAt_(ia);
    const Vec2i B = pointAt_(ib);
    segTree->search(std::min(A.x, B.x), std::max(A.x, B.x), std::min(A.y, B.y), std::max(A.y, B.y));
    const std::vector<QuadTreeIntDataBase*> found = segTree->searchResult();
    // Coinciding segments merge into this one.
    for (QuadTreeIntDataBase* item : found) {
        TwoLayerSegsPreproSeg* t = static_cast<TwoLayerSegsPreproSeg*>(item);
        if (t == segs[size_t(seg)].get() || t->deleted)
            continue;
        if ((t->start == ia && t->end == ib) || (t->start == ib && t->end == ia)) {
            t->deleted = true;
            segs[size_t(seg)]->mask |= t->mask;
        }
    }
    // Read after the merge, so that the pieces carry the layers of the merged segments as well.
    const uint8_t m = segs[size_t(seg)]->mask;
    TwoLayerSegsPreproSeg* other = nullptr;
    Vec2i X;
    for (QuadTreeIntDataBase* item : found) {
        TwoLayerSegsPreproSeg* t = static_cast<TwoLayerSegsPreproSeg*>(item);
        // Segments with a common end already meet in a graph point.
        if (t->deleted || t->start == ia || t->start == ib || t->end == ia || t->end == ib)
            continue;
        const Vec2i U = pointAt_(t->start);
        const Vec2i V = pointAt_(t->end);
        if (!GridVector::segmentBoxesOverlap(A, B, U, V) || !intersectSegmentsInt(A, B, U, V, X, false))
            continue;
        // One crossing per call is enough: the pieces are queued and find the remaining ones in
        // later passes.
        other = t;
        break;
    }
    // The segment is not queued again. If a later piece crosses it, that piece finds it through
    // the tree and splits both.
    if (!other)
        return false;
    const int iu = other->start;
    const int iv = other->end;
    const uint8_t w = other->mask;
    const Vec2i U = pointAt_(iu);
    const Vec2i V = pointAt_(iv);
    segs[size_t(seg)]->deleted = true;
    other->deleted = true;
    const uint8_t both = m | w;
    // X is a grid point, so the pieces can run slightly off the old line and over other points;
    // each is therefore split at points again. If X falls on an end, the empty piece is left out:
    // with X equal to A, only X to B is added again, while the other segment is split at A.
    if (X != A)
        splitSegAtPnts_(addSeg_(otherList_(), ia, addPnt_(X, both), m));
    if (X != B)
        splitSegAtPnts_(addSeg_(otherList_(), addPnt_(X, both), ib, m));
    if (X != U)
        splitSegAtPnts_(addSeg_(otherList_(), iu, addPnt_(X, both), w));
    if (X != V) {
        splitSegAtPnts_(addSeg_(otherList_(), addPnt_(X, both), iv, w));
        // X differs from all four ends here, so it may be new to the graph, and further segments
        // running through it need splitting too. The pieces just added end in X and are passed
        // over.
        if (X != A && X != B && X != U)
            splitSegsAtPnt_(addPnt_(X, both));
    }
    return true;
}
