/*
 * Turns the sections of one layer into united outlines on an integer grid and back into float
 * boundaries. The result grows in a fixed order, supports, models, rafts, and each stage is joined
 * to what the earlier ones left. Supports and rafts go through a shared pending list that is
 * emptied in batches of outlines with separate boxes. A map from grid points to model vertices,
 * filled in the model stage, lets the last step give back the original floats. The map, the
 * pending list and the Clipper object are members, so one object can work on one layer at a time.
 */
#include "formats/SlcSectionUnion.h"

#include "core/PathUtils.h"
#include "core/printerHelper.h"
#include "formats/FormatsLog.h"

#include <cmath>

namespace {
// Added to each box in millimetres, five steps of the 0.002 mm grid, so that outlines lying almost
// against each other count as touching.
const double boxMargin = 0.01;

ClipperLib::Paths toClipper(const SlcSectionUnion::IntPaths& paths)
{
    ClipperLib::Paths out;
    out.reserve(paths.size());
    for (const SlcSectionUnion::IntPath& p : paths)
        out.emplace_back(p.begin(), p.end());
    return out;
}

SlcSectionUnion::IntPaths fromClipper(const ClipperLib::Paths& paths)
{
    SlcSectionUnion::IntPaths out;
    out.reserve(paths.size());
    for (const ClipperLib::Path& p : paths)
        out.push_back(SlcSectionUnion::IntPath(p.begin(), p.end()));
    return out;
}

void append(SlcSectionUnion::IntPaths& to, const SlcSectionUnion::IntPaths& from)
{
    to.insert(to.end(), from.begin(), from.end());
}
} // namespace

int64_t SlcSectionUnion::toInt(float c)
{
    // Cuts toward zero: 1.2345 mm gives 617.25 and so 617, which reads back as 1.234 mm; -1.2345
    // gives -617.
    return int64_t(std::trunc(double(c) * intScale));
}

SlcSectionUnion::IntPath SlcSectionUnion::toIntPath(const std::vector<QVector2D>& path)
{
    IntPath out;
    out.reserve(int(path.size()));
    for (const QVector2D& p : path)
        out.push_back(ClipperLib::IntPoint(toInt(p.x()), toInt(p.y())));
    return out;
}

SlcSectionUnion::IntPaths SlcSectionUnion::unitePaths(const IntPaths& subject, const IntPaths& clip,
                                                      const char* step)
{
    // The Clipper object is reused, so paths of an earlier call must be gone before new ones are
    // added; otherwise they would take part in this union.
    clipper_.Clear();
    ClipperLib::Paths solution;
    bool ok = false;
    try {
        clipper_.AddPaths(toClipper(subject), ClipperLib::ptSubject, true);
        clipper_.AddPaths(toClipper(clip), ClipperLib::ptClip, true);
        ok = clipper_.Execute(ClipperLib::ctUnion, solution, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
    } catch (const ClipperLib::clipperException& e) {
        qCWarning(formatsLog) << "SLC outline union failed:" << e.what();
    }
    clipper_.Clear();
    if (ok)
        return fromClipper(solution);
    qCWarning(formatsLog) << "SLC outline union failed in the" << step << "step; the outlines are kept as they are";
    IntPaths both = subject;
    append(both, clip);
    return both;
}

void SlcSectionUnion::queueBoxes_(const std::vector<std::vector<QVector2D>>& paths, const std::vector<int>& indices)
{
    if (!pending_.empty()) {
        qCWarning(formatsLog) << "SLC outline union: stale pending outlines dropped";
        pending_.clear();
    }
    for (int i : indices)
        pending_.push_back({i, Box2f::fromPoints(paths[size_t(i)]).expanded(boxMargin)});
}

// The first entry meets an empty taken list and so gets in, which means each call shortens a
// non-empty list and the loop in uniteBatches_ ends. If A touches B and B touches C but A does not
// touch C, the first batch is A and C, the second B.
std::vector<int> SlcSectionUnion::nextBatch_()
{
    std::vector<int> batch;
    std::vector<Box2f> taken;
    std::vector<PendingBox> rest;
    for (const PendingBox& entry : pending_) {
        bool touches = false;
        for (const Box2f& box : taken)
            if (box.intersects(entry.box)) {
                touches = true;
                break;
            }
        if (touches) {
            rest.push_back(entry);
        } else {
            batch.push_back(entry.index);
            taken.push_back(entry.box);
        }
    }
    pending_.swap(rest);
    return batch;
}

void SlcSectionUnion::uniteBatches_(const std::function<void(int, IntPaths&)>& addPaths, IntPaths& result,
                                    const char* step)
{
    while (!pending_.empty()) {
        IntPaths batch;
        for (int i : nextBatch_())
            addPaths(i, batch);
        // Outlines of one batch do not overlap, so the first needs no union. The batches matter
        // because of the even-odd rule: two overlapping outlines on the same side would cancel out
        // where they overlap.
        if (result.empty())
            append(result, batch);
        else
            result = unitePaths(result, batch, step);
    }
}

void SlcSectionUnion::addSupports_(const std::vector<std::vector<QVector2D>>& supports, IntPaths& result)
{
    std::vector<int> all(supports.size());
    for (size_t i = 0; i < all.size(); ++i)
        all[i] = int(i);
    queueBoxes_(supports, all);
    uniteBatches_(
        [&](int i, IntPaths& batch) {
            IntPath path = toIntPath(supports[size_t(i)]);
            printerHelper::removeClosePointsInt64(path, 1);
            batch.push_back(std::move(path));
        },
        result, "support");
}

// Keeps the earlier result apart while the model contours are collected, then joins the two.
// Without an earlier result the contours go on without a union.
void SlcSectionUnion::addModels_(const std::vector<std::vector<QVector2D>>& models, IntPaths& result)
{
    const IntPaths previous = std::move(result);
    result.clear();
    for (size_t c = 0; c < models.size(); ++c) {
        IntPath path = toIntPath(models[c]);
        // Must run before close points are removed, because k has to be the index in the original
        // contour that toBoundary_ reads. When two vertices fall on the same grid point, the later
        // one replaces the earlier in the map.
        for (int k = 0; k < path.size(); ++k)
            pointMap_.insert(printerHelper::packIntPairUnsigned(int(path[k].X), int(path[k].Y)),
                             printerHelper::packIntPairUnsigned(int(c), k));
        printerHelper::removeClosePointsInt64(path, 1);
        result.push_back(std::move(path));
    }
    if (!previous.empty())
        result = unitePaths(result, previous, "model");
}

void SlcSectionUnion::addRafts_(std::vector<std::vector<QVector2D>> rafts, IntPaths& result)
{
    const IntPaths before = std::move(result);
    result.clear();
    nesting_.build(rafts, false, false, {});
    // Material outlines (even depth) carry their holes with them.
    std::vector<int> outers;
    for (size_t i = 0; i < rafts.size(); ++i)
        if (nesting_.positive[i])
            outers.push_back(int(i));
    queueBoxes_(rafts, outers);
    uniteBatches_(
        [&](int i, IntPaths& batch) {
            // An outer goes in together with its direct holes, so that the even-odd rule cuts them
            // out. Children that are material themselves are left out here, as they have their own
            // entry in the pending list.
            std::vector<int> parts{i};
            for (int child : nesting_.children[size_t(i)])
                if (!nesting_.positive[size_t(child)])
                    parts.push_back(child);
            for (int part : parts) {
                IntPath path = toIntPath(rafts[size_t(part)]);
                printerHelper::removeClosePointsInt64(path, 1);
                batch.push_back(std::move(path));
            }
        },
        result, "raft");
    if (!before.empty())
        result = unitePaths(before, result, "raft join");
}

// Looks up each grid point in pointMap_ and takes the stored model vertex if there is one. Other
// points, such as new crossings, are scaled back: 617 becomes 1.234. A support or raft point on
// the same grid point as a model vertex also gets the model's value.
SlcLayout::Boundary SlcSectionUnion::toBoundary_(const IntPath& path,
                                                 const std::vector<std::vector<QVector2D>>& models) const
{
    SlcLayout::Boundary out;
    out.reserve(size_t(path.size()) + 1);
    for (const ClipperLib::IntPoint& p : path) {
        const auto found = pointMap_.constFind(printerHelper::packIntPairUnsigned(int(p.X), int(p.Y)));
        if (found != pointMap_.constEnd()) {
            int contour = 0, index = 0;
            printerHelper::unpackIntPair(int64_t(found.value()), contour, index);
            out.push_back(models[size_t(contour)][size_t(index)]);
        } else {
            out.emplace_back(float(double(p.X) / intScale), float(double(p.Y) / intScale));
        }
    }
    // Clipper leaves out the closing point, while an SLC boundary has to end on its first vertex.
    if (!out.empty() && out.back() != out.front())
        out.push_back(out.front());
    return out;
}

std::vector<SlcLayout::Boundary> SlcSectionUnion::unite(const SliceLayerSource::LayerSections& sections)
{
    // The map holds indices into one layer's models, so entries of the previous layer would point
    // into the wrong contours.
    pointMap_.clear();
    IntPaths result;
    addSupports_(sections.supports, result);
    if (!sections.models.empty())
        addModels_(sections.models, result);
    if (!sections.rafts.empty())
        addRafts_(sections.rafts, result);
    std::vector<SlcLayout::Boundary> boundaries;
    for (IntPath& path : result) {
        printerHelper::removeClosePointsInt64(path, 0);
        // Fewer than three points enclose no area, so such a remainder gets no boundary.
        if (path.size() >= 3)
            boundaries.push_back(toBoundary_(path, sections.models));
    }
    return boundaries;
}
