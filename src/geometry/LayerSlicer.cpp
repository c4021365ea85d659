/*
 * Slices triangles with a plane across a chosen axis and turns the cut into 2D contours. The
 * triangles are first rotated so that the axis becomes z; their cut segments then form a graph of
 * merged points and joints, which is linked into closed contours. Paths left open are joined end
 * to end over growing gaps, and an optional last step drops near duplicates and combines the rest
 * on an integer grid. Points, edges and contours stay in the rotated frame; only the triangles are
 * turned back.
 */
#include "geometry/LayerSlicer.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <unordered_map>

#include "core/PathUtils.h"
#include "geometry/LayerSlicerTrees.h"
#include "geometry/PolygonOffsetter.h"
#include "geometry/SectionLoopLinker.h"

namespace {

constexpr float onPlaneTol = 0.0002f;
constexpr float mergeTol = 0.002f;
constexpr float levelNormalZ = 0.99999887f;
constexpr size_t maxGreedyOpenPaths = 100;
constexpr double intScale = 200.0;

// Cyclic swaps, so handedness is kept and no precision is lost. Axis 1 turns (1, 2, 3) into (2, 3,
// 1), and fromSliceFrame restores (1, 2, 3).
QVector3D toSliceFrame(const QVector3D& v, int axis)
{
    if (axis == 1)
        return QVector3D(v.y(), v.z(), v.x());
    if (axis == 2)
        return QVector3D(v.z(), v.x(), v.y());
    return v;
}

QVector3D fromSliceFrame(const QVector3D& v, int axis)
{
    if (axis == 1)
        return QVector3D(v.z(), v.x(), v.y());
    if (axis == 2)
        return QVector3D(v.y(), v.z(), v.x());
    return v;
}

void rotateTris(std::vector<SliceTri*>& tris, int axis, bool back)
{
    // Any other axis value means slicing along z with the coordinates as they are.
    if (axis != 1 && axis != 2)
        return;
    for (SliceTri* t : tris) {
        for (QVector3D& c : t->corners)
            c = back ? fromSliceFrame(c, axis) : toSliceFrame(c, axis);
        t->normal = back ? fromSliceFrame(t->normal, axis) : toSliceFrame(t->normal, axis);
    }
}

uint64_t intKey(const Vec2i& p)
{
    // The cast of y to 32 bits stops a negative y from spreading its sign into the half that holds
    // x.
    return (uint64_t(uint32_t(p.x)) << 32) | uint32_t(p.y);
}

} // namespace

// Accepts a point within mergeTol on both axes without comparing distances, so the match need not
// be the nearest one.
void SliceLayerPntTree::itemTest(QuadTreeDataBase* item)
{
    const int i = static_cast<SliceLayerPnt*>(item)->index;
    const QVector2D& p = points[size_t(i)];
    if (std::fabs(p.x() - queryPoint.x()) <= mergeTol
        && std::fabs(p.y() - queryPoint.y()) <= mergeTol) {
        foundIndex = i;
        stop = true;
    }
}

LayerSlicer::LayerSlicer() : offsetter(std::make_unique<PolygonOffsetter>(intScale, false)) {}

LayerSlicer::~LayerSlicer() = default;

void LayerSlicer::slice(std::vector<SliceTri*>& tris, float height, int ax,
                        const LayerSlicerPara& para)
{
    cleanContours = para.cleanContours;
    useGivenBox = para.useGivenBox;
    graphOnly = para.graphOnly;
    // A given box is not rotated, so it must already be in slice frame coordinates.
    if (useGivenBox)
        box = para.box;
    axis = uint8_t(ax);

    rotateTris(tris, ax, false);
    buildGraph_(tris, height);
    contours.clear();
    if (!graphOnly) {
        linkContours_();
        if (cleanContours)
            cleanContours_();
    }
    // With deleteTris the slicer takes ownership: the triangles must come from new, and the
    // caller's list ends up empty.
    if (para.deleteTris) {
        for (SliceTri* t : tris)
            delete t;
        tris.clear();
    } else {
        rotateTris(tris, ax, true);
    }
}

void LayerSlicer::sliceTri_(const SliceTri& tri, float height, std::vector<QVector2D>& out) const
{
    out.clear();
    for (int i = 0; i < 3; ++i) {
        const QVector3D& p = tri.corners[i];
        const QVector3D& q = tri.corners[(i + 1) % 3];
        const float a = p.z();
        const float b = q.z();
        // The upper end is excluded. At height 10 a triangle with corner heights 10, 10, 20 yields
        // its level edge, while one with 10, 10, 0 yields nothing, so an edge lying exactly in the
        // plane is taken from the upper triangle only.
        if (!(height > std::min(a, b) - onPlaneTol && height < std::max(a, b)))
            continue;
        if (std::fabs(height - a) < onPlaneTol) {
            out.push_back(p.toVector2D());
            if (std::fabs(height - b) < onPlaneTol)
                out.push_back(q.toVector2D());
        } else if (std::fabs(height - b) < onPlaneTol) {
            out.push_back(q.toVector2D());
        } else {
            // Neither end is within onPlaneTol here, so b - a cannot be zero. A neighbour may walk
            // the same edge from the other end and round differently; merging in buildGraph_
            // absorbs that.
            const QVector3D x = p + (q - p) * ((height - a) / (b - a));
            out.push_back(x.toVector2D());
        }
    }
}

void LayerSlicer::buildGraph_(const std::vector<SliceTri*>& tris, float height)
{
    if (!useGivenBox) {
        box.setEmpty();
        for (const SliceTri* t : tris) {
            for (const QVector3D& c : t->corners)
                box.extend(c.x(), c.y());
        }
    }
    points.clear();
    edges.clear();
    SliceLayerPntTree tree(box, tris.size() < 10000 ? 7 : 8, points);
    std::vector<std::unique_ptr<SliceLayerPnt>> items;
    std::vector<QVector2D> section;
    std::vector<int> indices;
    for (const SliceTri* t : tris) {
        // Nearly level triangles give no usable cut line. For a unit normal the limit is about
        // 0.09 degrees of tilt.
        if (std::fabs(t->normal.z()) > levelNormalZ)
            continue;
        sliceTri_(*t, height, section);
        if (section.size() < 2)
            continue;
        indices.clear();
        for (const QVector2D& p : section) {
            tree.queryPoint = p;
            tree.foundIndex = -1;
            tree.search(Box2f::fromPoint(p).expanded(mergeTol));
            int index = tree.foundIndex;
            if (index < 0) {
                // points and edges grow together, so edges[i] always belongs to points[i].
                index = int(points.size());
                points.push_back(p);
                edges.emplace_back();
                // The tree is given raw pointers, so each item has its own allocation and stays
                // put while the vector grows.
                items.push_back(std::make_unique<SliceLayerPnt>(index));
                tree.insert(items.back().get(), Box2f::fromPoint(p));
            }
            indices.push_back(index);
        }
        // Corners merged into one point make no joint: a triangle touching the plane with its
        // lowest corner gives the same index twice and adds nothing.
        for (size_t j = 0; j < indices.size(); ++j) {
            for (size_t k = j + 1; k < indices.size(); ++k) {
                if (indices[j] != indices[k])
                    SectionLoopLinker::addJoint(edges, indices[j], indices[k], t->normal);
            }
        }
    }
    // items is declared after tree and is destroyed first, so the tree is emptied while its items
    // still exist.
    tree.clear();
}

void LayerSlicer::linkContours_()
{
    std::vector<Path> open;
    SectionLoopLinker::linkContours(points, edges, contours, open);
    if (!open.empty())
        joinOpenPaths_(open);
}

void LayerSlicer::joinOpenPaths_(std::vector<Path>& open)
{
    // Small gaps are closed before wide ones get a chance to pair the wrong ends. The rounds stop
    // once the count suits the greedy join, which runs in any case and has practically no distance
    // limit.
    static const float tolerances[] = {0.2f, 1.0f, 3.0f, 8.0f, 20.0f};
    for (float tol : tolerances) {
        if (open.size() <= maxGreedyOpenPaths)
            break;
        joinOpenEnds_(open, tol);
    }
    SectionLoopLinker::joinGreedy(open, contours, 1e9f);
}

void LayerSlicer::joinOpenEnds_(std::vector<Path>& open, float tolerance)
{
    // Sized once, since the tree points into it. Path i owns items 2i (its start) and 2i + 1 (its
    // end), so path 3 has items 6 and 7; chainOpenEnds_ relies on this numbering.
    std::vector<SliceLayerOpenEndPnt> items(open.size() * 2);
    SliceLayerOpenEndPntTree tree(box, 7);
    for (size_t i = 0; i < open.size(); ++i) {
        for (int end = 0; end < 2; ++end) {
            SliceLayerOpenEndPnt& it = items[2 * i + size_t(end)];
            it.point = end ? open[i].back() : open[i].front();
            it.isEnd = end;
            it.selfIndex = int(2 * i) + end;
            it.path = int(i);
            // An end that matches itself has no partner.
            it.match = it.selfIndex;
            tree.insert(&it, Box2f::fromPoint(it.point));
        }
    }
    const float tol2 = tolerance * tolerance;
    for (SliceLayerOpenEndPnt& q : items) {
        tree.search(Box2f::fromPoint(q.point).expanded(tolerance));
        float best = tol2;
        for (QuadTreeDataBase* found : tree.searchResult()) {
            const auto* m = static_cast<SliceLayerOpenEndPnt*>(found);
            const QVector2D d = m->point - q.point;
            // Only a start and an end may pair, so paths are chained without reversing any. A
            // path's own two ends may pair too, which closes it.
            if (m->isEnd == q.isEnd || std::fabs(d.x()) > tolerance
                || std::fabs(d.y()) > tolerance)
                continue;
            const float d2 = d.lengthSquared();
            if (d2 < best) {
                best = d2;
                q.match = m->selfIndex;
            }
        }
    }
    tree.clear();
    chainOpenEnds_(open, items);
}

void LayerSlicer::chainOpenEnds_(std::vector<Path>& open, std::vector<SliceLayerOpenEndPnt>& items)
{
    std::vector<Path> next;
    std::vector<bool> used(items.size(), false);
    // The partner of end item `from` when the two ends chose each other.
    auto partner = [&](int from) {
        const int m = items[size_t(from)].match;
        return (m != from && items[size_t(m)].match == from) ? m : -1;
    };
    auto concat = [&](const std::deque<int>& chain) {
        Path out;
        for (int p : chain)
            out.insert(out.end(), open[size_t(p)].begin(), open[size_t(p)].end());
        return out;
    };
    // Visits path starts only; used is set for both ends of a path at once.
    for (size_t l = 0; l < items.size(); l += 2) {
        if (used[l])
            continue;
        used[l] = used[l + 1] = true;
        std::deque<int> chain{int(l / 2)};
        bool closed = false;
        // Grows the chain backwards from its first path, then forwards from its last. If item 1
        // (end of path 0) and item 2 (start of path 1) chose each other, the second loop appends
        // path 1 to path 0.
        for (int m = partner(int(l)); m >= 0; m = partner(2 * chain.front())) {
            // Must come before the used test: the chain's own ends are already marked, so a loop
            // would otherwise be taken for an open path.
            if (m == 2 * chain.back() + 1) {
                closed = true;
                break;
            }
            if (used[size_t(m)])
                break;
            chain.push_front(m / 2);
            used[size_t(m)] = used[size_t(m ^ 1)] = true;
        }
        for (int m = closed ? -1 : partner(2 * chain.back() + 1); m >= 0;
             m = partner(2 * chain.back() + 1)) {
            if (m == 2 * chain.front()) {
                closed = true;
                break;
            }
            if (used[size_t(m)])
                break;
            chain.push_back(m / 2);
            used[size_t(m)] = used[size_t(m ^ 1)] = true;
        }
        // Chains still open go back into open for the next, wider tolerance.
        if (closed)
            contours.push_back(concat(chain));
        else
            next.push_back(concat(chain));
    }
    open = std::move(next);
}

void LayerSlicer::cleanContours_()
{
    struct Record
    {
        size_t index;
        double area;
        Box2f box;
    };
    std::vector<Record> records;
    for (size_t i = 0; i < contours.size(); ++i)
        records.push_back({i, printerHelper::polygonArea(contours[i]), Box2f::fromPoints(contours[i])});
    // Sorting by area brings near duplicates together, as each contour is compared only with the
    // one just before it.
    std::stable_sort(records.begin(), records.end(),
                     [](const Record& a, const Record& b) { return a.area > b.area; });
    std::vector<bool> drop(contours.size(), false);
    for (size_t k = 1; k < records.size(); ++k) {
        const Record& a = records[k - 1];
        const Record& b = records[k];
        const double diff = std::fabs(a.area - b.area);
        // Both limits must hold: areas 100 and 99.5 pass, but 10 and 9.5 do not, since 0.5 exceeds
        // 2 percent of 10. A zero area in a never passes.
        if (diff < 1.0 && diff < 0.02 * std::fabs(a.area)
            && std::fabs(a.box.minX - b.box.minX) < 0.02f
            && std::fabs(a.box.minY - b.box.minY) < 0.02f
            && std::fabs(a.box.maxX - b.box.maxX) < 0.02f
            && std::fabs(a.box.maxY - b.box.maxY) < 0.02f)
            drop[b.index] = true;
    }

    // Remembers the float point behind each grid point, so corners that survive the combining get
    // their exact coordinates back. When several points share a grid point, the last one wins.
    std::unordered_map<uint64_t, QVector2D> source;
    std::vector<PolygonOffsetter::IntPath> intPaths;
    for (size_t i = 0; i < contours.size(); ++i) {
        if (drop[i])
            continue;
        PolygonOffsetter::IntPath ip;
        for (const QVector2D& p : contours[i]) {
            // Truncates toward zero: 1.2345 becomes 246, which alone would read back as 1.23.
            const Vec2i q(int32_t(double(p.x()) * intScale), int32_t(double(p.y()) * intScale));
            source[intKey(q)] = p;
            ip.push_back(q);
        }
        intPaths.push_back(std::move(ip));
    }
    offsetter->combineIntPaths(intPaths, 3, false, 0.05);
    std::vector<PolygonOffsetter::IntPath> result;
    offsetter->getIntResult(result);

    contours.clear();
    for (const auto& ip : result) {
        Path out;
        for (const Vec2i& q : ip) {
            auto it = source.find(intKey(q));
            out.push_back(it != source.end()
                              ? it->second
                              : QVector2D(float(q.x / intScale), float(q.y / intScale)));
        }
        // Repeats the first point to close the ring.
        if (!out.empty())
            out.push_back(out.front());
        contours.push_back(std::move(out));
    }
}
