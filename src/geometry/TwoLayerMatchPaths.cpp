/*
 * Links contours in two stages: a crossing search over segments in a quadtree, then a nesting
 * search over records sorted by size. match() fills contours and the tree, runs the crossing stage
 * and notes which contours found a partner there; the nesting stage reads those notes and adds to
 * the same matches lists. Positive and negative contours are kept apart in both stages. Contour
 * numbers are positions in the input lists, and contours that take no part keep theirs with an
 * empty list.
 */
#include "geometry/TwoLayerMatchPaths.h"

#include <algorithm>
#include <unordered_set>

#include "core/IntPredicates.h"
#include "core/PathContainment.h"
#include "core/PathUtils.h"
#include "core/printerHelper.h"

using printerHelper::packIntPair;
using printerHelper::pathContainPath;
using printerHelper::polygonArea;
using printerHelper::segmentsIntersect2f;

TwoLayerMatchPaths::~TwoLayerMatchPaths()
{
    reset_();
}

void TwoLayerMatchPaths::match(bool onlyPositive, const std::vector<std::vector<QVector2D>>& layer0,
                               const std::vector<std::vector<QVector2D>>& layer1, bool useBox,
                               const Box2f& givenBox)
{
    // Set first, as takesPart_ reads it when the box is measured and when the tree is filled.
    positiveOnly = onlyPositive;
    reset_();
    const std::vector<std::vector<QVector2D>>* layers[2] = {&layer0, &layer1};
    // A contour of zero area counts as positive, so it takes part even with positiveOnly.
    for (int l = 0; l < 2; ++l)
        for (const std::vector<QVector2D>& c : *layers[l])
            contours[l].push_back({c, polygonArea(c, -1) >= 0});
    if (useBox) {
        box = givenBox;
    } else {
        box.setEmpty();
        for (int l = 0; l < 2; ++l)
            for (const Contour& c : contours[l])
                if (takesPart_(c))
                    for (const QVector2D& p : c.points)
                        box.extend(p);
        box.expand(0.1);
    }
    buildSegTree_();
    matchCrossing_();

    std::vector<SizeRecord> negatives;
    std::vector<SizeRecord> positives;
    for (int l = 0; l < 2; ++l) {
        for (size_t k = 0; k < contours[l].size(); ++k) {
            Box2f b;
            printerHelper::polygonBoundingBox(contours[l][k].points, b);
            const float size = float(double(b.maxY - b.minY) + double(b.maxX - b.minX));
            // matched records the crossing stage alone and does not change as matchNested_ adds
            // links. A contour marked so is not taken as an inner one, but may still take contours
            // inside itself.
            const SizeRecord r{int8_t(l), int(k), b, size, !matches[l][k].empty()};
            (contours[l][k].positive ? positives : negatives).push_back(r);
        }
    }
    // A box inside another has no greater width plus height, so an outer contour stands before
    // what it contains, ties aside: 10 by 5 gives 15, a 4 by 3 box in it gives 7. matchNested_
    // therefore looks for inner contours only further down the list.
    auto bySize = [](const SizeRecord& a, const SizeRecord& b) { return a.size > b.size; };
    if (!positiveOnly)
        std::sort(negatives.begin(), negatives.end(), bySize);
    std::sort(positives.begin(), positives.end(), bySize);
    if (!positiveOnly)
        matchNested_(negatives, false);
    matchNested_(positives, true);
}

void TwoLayerMatchPaths::reset_()
{
    for (int l = 0; l < 2; ++l) {
        contours[l].clear();
        matches[l].clear();
    }
    // The tree holds plain pointers to the segments in segs_, so it is emptied and dropped before
    // they are freed.
    if (segTree_)
        segTree_->clear();
    segTree_.reset();
    segs_.clear();
}

void TwoLayerMatchPaths::buildSegTree_()
{
    segTree_ = std::make_unique<TwoLayerMatchPathsSegTree>(box, 7);
    for (int l = 0; l < 2; ++l) {
        for (size_t j = 0; j < contours[l].size(); ++j) {
            const Contour& c = contours[l][j];
            if (!takesPart_(c))
                continue;
            const size_t n = c.points.size();
            auto add = [&](const QVector2D& a, const QVector2D& b) {
                segs_.push_back(std::make_unique<TwoLayerMatchPathsSeg>(int8_t(l), int(j), c.positive, a, b));
                segTree_->insert(segs_.back().get(), Box2f::fromTwoPoints(a, b, false));
            };
            for (size_t k = 1; k < n; ++k)
                add(c.points[k - 1], c.points[k]);
            // Closes the outline unless the input repeats its first point at the end. The test of
            // n also keeps an empty contour from being indexed.
            if (n >= 2 && (c.points[n - 1].x() != c.points[0].x() || c.points[n - 1].y() != c.points[0].y()))
                add(c.points[n - 1], c.points[0]);
        }
    }
    matches[0].assign(contours[0].size(), {});
    matches[1].assign(contours[1].size(), {});
}

// Scans the layer with fewer segments; each pair of contours is recorded once.
void TwoLayerMatchPaths::matchCrossing_()
{
    size_t counts[2] = {0, 0};
    for (const auto& s : segs_)
        ++counts[size_t(s->layer)];
    const int8_t b = counts[0] >= counts[1] ? 1 : 0;
    const int8_t o = int8_t(1 - b);
    std::unordered_set<int64_t> pairs;
    for (const auto& s : segs_) {
        if (s->layer != b)
            continue;
        const Box2f q = Box2f::fromTwoPoints(s->start, s->end, false).expanded(0.002);
        segTree_->search(q);
        const std::vector<QuadTreeDataBase*> found = segTree_->searchResult();
        for (QuadTreeDataBase* item : found) {
            const TwoLayerMatchPathsSeg* g = static_cast<TwoLayerMatchPathsSeg*>(item);
            if (g->layer != o || g->positive != s->positive)
                continue;
            if (!Box2f::fromTwoPoints(g->start, g->end, false).intersects(q))
                continue;
            // b and o stay fixed for the whole call, so the key always has the contour of layer b
            // first. Once a pair is known, its other segments skip the intersection test.
            const int64_t key = packIntPair(s->contour, g->contour);
            if (pairs.count(key) || !segmentsIntersect2f(s->start, s->end, g->start, g->end, false))
                continue;
            pairs.insert(key);
            matches[size_t(b)][size_t(s->contour)].push_back(g->contour);
            matches[size_t(o)][size_t(g->contour)].push_back(s->contour);
        }
    }
}

bool TwoLayerMatchPaths::contains_(const SizeRecord& outer, const SizeRecord& inner, bool side) const
{
    // The box test spares the path test for records that cannot be nested.
    return outer.box.contains(inner.box)
        && pathContainPath(contours[size_t(outer.layer)][size_t(outer.contour)].points,
                           contours[size_t(inner.layer)][size_t(inner.contour)].points, side);
}

void TwoLayerMatchPaths::link_(int8_t layer, int contour, int otherContour)
{
    matches[size_t(layer)][size_t(contour)].push_back(otherContour);
    matches[size_t(1 - layer)][size_t(otherContour)].push_back(contour);
}

// Holds every later free record of the given layer that lies inside the
// record at position k: contours nested in a partner cannot pair past it.
void TwoLayerMatchPaths::holdNestedIn_(const std::vector<SizeRecord>& list, size_t k, int8_t layer,
                                       const std::vector<bool>& used, std::vector<bool>& held,
                                       std::vector<size_t>& heldNow, bool side) const
{
    for (size_t s = k + 1; s < list.size(); ++s) {
        const SizeRecord& r = list[s];
        if (used[s] || held[s] || r.matched || r.layer != layer || !contains_(list[k], r, side))
            continue;
        held[s] = true;
        heldNow.push_back(s);
    }
}

// Pairs an outer contour with the nearest contours inside it, not with deeper ones. With A and C
// on layer 0, B and D on layer 1, nested in the order A, B, C, D: A takes B, and D is held because
// it lies in B; B is used and skipped; C then takes D.
void TwoLayerMatchPaths::matchNested_(const std::vector<SizeRecord>& list, bool side)
{
    std::vector<bool> used(list.size(), false);
    std::vector<bool> held(list.size(), false);
    std::vector<size_t> heldNow;
    for (size_t i = 0; i < list.size(); ++i) {
        if (used[i])
            continue;
        // Holds apply to one outer contour only: D in the example must be free again when C has
        // its turn.
        for (size_t h : heldNow)
            held[h] = false;
        heldNow.clear();
        const SizeRecord& ri = list[i];
        const int8_t other = int8_t(1 - ri.layer);
        if (ri.matched) {
            // What lies inside a crossing partner belongs to that partner, so it is held before
            // the scan below can reach it.
            for (int m : matches[size_t(ri.layer)][size_t(ri.contour)]) {
                const auto k = std::find_if(list.begin(), list.end(), [&](const SizeRecord& r) {
                    return r.layer == other && r.contour == m;
                });
                if (k != list.end())
                    holdNestedIn_(list, size_t(k - list.begin()), other, used, held, heldNow, side);
            }
        }
        // One outer contour may take several inner ones, but an inner one is taken once and then
        // no longer acts as an outer one.
        for (size_t j = i + 1; j < list.size(); ++j) {
            const SizeRecord& rj = list[j];
            if (used[j] || held[j] || rj.matched || rj.layer != other || !contains_(ri, rj, side))
                continue;
            used[i] = true;
            used[j] = true;
            link_(ri.layer, ri.contour, rj.contour);
            // Records inside rj come later in the list, so holding them now keeps this same scan
            // from linking them to ri.
            holdNestedIn_(list, j, rj.layer, used, held, heldNow, side);
        }
    }
}
