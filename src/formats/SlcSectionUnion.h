#pragma once

#include "formats/SliceLayerSource.h"
#include "formats/SlcLayout.h"
#include "geometry/ContourNesting.h"

#include <QHash>
#include <QVector>
#include <polyclipping/clipper.hpp>

#include <cstdint>
#include <functional>
#include <vector>

// Unites the model, support and raft sections of one layer into the closed
// outlines of an SLC record. Supports are merged in batches of outlines
// whose boxes do not touch, then joined with the model sections, then with
// the rafts. Model vertices that survive keep their exact float values;
// others come back from Clipper's 0.002 mm grid. One object per worker.
class SlcSectionUnion
{
public:
    static constexpr double intScale = 500.0;

    using IntPath = QVector<ClipperLib::IntPoint>;
    using IntPaths = std::vector<IntPath>;

    // Closed boundaries (last vertex repeats the first), at least three
    // distinct vertices each.
    std::vector<SlcLayout::Boundary> unite(const SliceLayerSource::LayerSections& sections);

    // trunc(c x 500) in double precision.
    static int64_t toInt(float c);
    static IntPath toIntPath(const std::vector<QVector2D>& path);
    // union(subject, clip) with the even-odd rule on both sides; on failure
    // the subject paths followed by the clip paths.
    IntPaths unitePaths(const IntPaths& subject, const IntPaths& clip, const char* step);

private:
    struct PendingBox
    {
        int index;
        Box2f box;
    };

    void queueBoxes_(const std::vector<std::vector<QVector2D>>& paths, const std::vector<int>& indices);
    // Takes from the pending list every entry whose box touches no box
    // already taken, in list order.
    std::vector<int> nextBatch_();
    // Empties the pending list batch by batch; addPaths appends the integer
    // paths of one entry. The first batch goes into an empty result as it is.
    void uniteBatches_(const std::function<void(int, IntPaths&)>& addPaths, IntPaths& result, const char* step);
    void addSupports_(const std::vector<std::vector<QVector2D>>& supports, IntPaths& result);
    void addModels_(const std::vector<std::vector<QVector2D>>& models, IntPaths& result);
    void addRafts_(std::vector<std::vector<QVector2D>> rafts, IntPaths& result);
    SlcLayout::Boundary toBoundary_(const IntPath& path, const std::vector<std::vector<QVector2D>>& models) const;

    ClipperLib::Clipper clipper_;
    ContourNesting nesting_;
    std::vector<PendingBox> pending_;
    // Integer point key -> (model contour, point index).
    QHash<uint64_t, uint64_t> pointMap_;
};
