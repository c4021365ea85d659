// "add-layer": supports along the model's cross-section at the cursor
// height, spaced by a walk over the contour samples.
#include "support/SupportGroup.h"

#include <QMutexLocker>

#include <algorithm>
#include <cmath>

#include "core/Model.h"
#include "core/PathUtils.h"
#include "core/SliceTri.h"
#include "core/SupportSetPort.h"
#include "core/SupportUndoRecord.h"
#include "core/ViewStatePort.h"
#include "geometry/LayerSlicer.h"
#include "geometry/QuadTreeBase.h"
#include "support/LayerSupportSamp.h"
#include "support/SupportPara.h"

namespace {

constexpr qint16 sampleTreeDepth = 7;
constexpr float minSampleSpacing = 0.2f;

// Sample points along every edge of the section graph (each edge once),
// each with the direction the slicer kept for that edge.
std::vector<LayerSupportSamp*> sampleSection(const LayerSlicer& slicer, float spacing)
{
    std::vector<LayerSupportSamp*> samples;
    const std::vector<QVector2D>& points = slicer.getPoints();
    const auto& edges = slicer.getEdges();
    std::vector<QVector2D> along;
    for (size_t i = 0; i < edges.size() && i < points.size(); ++i) {
        for (const SliceLayerEdge& edge : edges[i]) {
            // An edge is taken from its lower-numbered point only: one between 3 and 7 is sampled
            // at 3 and skipped at 7. The first half also drops a negative index before it is cast
            // to size_t.
            if (edge.pnt <= int(i) || size_t(edge.pnt) >= points.size())
                continue;
            along.clear();
            printerHelper::sampleSegment2f(points[i], points[size_t(edge.pnt)], spacing, along);
            for (const QVector2D& p : along)
                samples.push_back(new LayerSupportSamp(p, edge.normal, int(samples.size())));
        }
    }
    return samples;
}

// The unused sample next to current: those within touch (each axis and
// by distance) are skipped for good, and the nearest of the rest within
// reach is the next one; null when none is.
LayerSupportSamp* nextSample(QuadTreeBase& tree, const LayerSupportSamp* current, float touch, float reach)
{
    const QVector2D c = current->point;
    tree.search(Box2f::fromExtents(c.x() - reach, c.x() + reach, c.y() - reach, c.y() + reach));
    LayerSupportSamp* best = nullptr;
    float bestDistance2 = reach * reach;
    for (QuadTreeDataBase* item : tree.searchResult()) {
        auto* sample = static_cast<LayerSupportSamp*>(item);
        if (sample->used)
            continue;
        const float dx = std::fabs(sample->point.x() - c.x()), dy = std::fabs(sample->point.y() - c.y());
        if (dx > reach || dy > reach)
            continue;
        const float distance2 = dx * dx + dy * dy;
        // Too close to the current support to carry one itself. Marking it used keeps it out for
        // the rest of the walk, also when the walk comes past from another side.
        if (dx <= touch && dy <= touch && distance2 < touch * touch) {
            sample->used = true;
            continue;
        }
        if (distance2 < bestDistance2) {
            bestDistance2 = distance2;
            best = sample;
        }
    }
    return best;
}

} // namespace

void SupportGroup::previewLayerSupports(bool preview)
{
    Model* owner = model();
    if (!owner)
        return;
    const ViewStatePort* view = ViewStatePort::instance();
    // Brings the picked point into the model's own frame: the position is taken off first, then
    // the lift from z alone.
    QVector3D p = view->pickPoint - owner->_m_position;
    p.setZ(p.z() - owner->_m_lift);
    const float z = p.z();

    std::vector<SliceTri*> crossing;
    {
        QMutexLocker lock(&owner->_m_mutex);
        owner->getTrisAtHeight(z, 0, crossing);
    }
    LayerSlicer slicer;
    LayerSlicerPara slicing;
    slicing.deleteTris = true;
    slicer.slice(crossing, z, 0, slicing);
    size_t contourPoints = 0;
    std::vector<QVector2D> allPoints;
    for (const LayerSlicer::Path& contour : slicer.contours) {
        contourPoints += contour.size();
        allPoints.insert(allPoints.end(), contour.begin(), contour.end());
    }
    if (contourPoints < 3)
        return;

    const SupportPara* para = SupportPara::getInstance();
    // Half the tip diameter, but no less than 0.2: a diameter of 0.6 gives 0.3, and one of 0.3
    // gives 0.2 instead of 0.15.
    const float spacing = std::max(0.5f * float(para->supportTipUpDiameter), minSampleSpacing);
    std::vector<LayerSupportSamp*> samples = sampleSection(slicer, spacing);
    if (samples.empty())
        return;
    QuadTreeBase tree(Box2f::fromPoints(allPoints), sampleTreeDepth);
    for (LayerSupportSamp* sample : samples)
        tree.insert(sample, Box2f::fromExtents(sample->point.x(), sample->point.x(), sample->point.y(),
                                               sample->point.y()));

    // The walk begins at the sample nearest to the cursor, measured as the sum of the x and y
    // offsets.
    LayerSupportSamp* current = samples.front();
    float nearest = std::fabs(current->point.x() - p.x()) + std::fabs(current->point.y() - p.y());
    for (LayerSupportSamp* sample : samples) {
        const float d = std::fabs(sample->point.x() - p.x()) + std::fabs(sample->point.y() - p.y());
        if (d < nearest) {
            nearest = d;
            current = sample;
        }
    }
    const float touch = float(para->touchTipDistance);
    // Reaches two sample steps beyond the touch distance, so that a sample just outside it is
    // still found: with spacing 0.3 and touch 2 the radius is 2.6.
    const float reach = 2.0f * spacing + touch;
    const size_t pendingBefore = pendingAdded.size();
    size_t firstUnused = 0;
    while (current) {
        // Set before the search, which would otherwise return the sample itself as the nearest
        // when touch is 0, and the loop would never end.
        current->used = true;
        addSingleSupport(QVector3D(current->point, z), current->direction, true);
        LayerSupportSamp* next = nextSample(tree, current, touch, reach);
        // A contour walked to its end: go on at the first sample left.
        while (!next && firstUnused < samples.size()) {
            // firstUnused only moves forward, as a used sample does not become free again. When it
            // reaches the end, next stays null and the walk is over.
            if (!samples[firstUnused]->used)
                next = samples[firstUnused];
            else
                ++firstUnused;
        }
        current = next;
    }
    // The tree holds pointers to the samples, so it is emptied before they are deleted.
    tree.clear();
    qDeleteAll(samples);

    // For a preview the new supports stay in pendingAdded and no undo record is made.
    if (preview || pendingAdded.size() == pendingBefore)
        return;
    SupportUndoRecord record;
    record.kind = SupportUndoRecord::partsAdded;
    record.modelId = modelId;
    // Everything this call added becomes one undo record. The record copies its share of
    // pendingAdded before the list is cut back to its earlier length, so supports pending from
    // before stay there.
    record.parts.push_back(std::vector<SupportPart*>(pendingAdded.begin() + long(pendingBefore), pendingAdded.end()));
    pendingAdded.resize(pendingBefore);
    SupportSetPort::instance()->pushUndoRecord(record);
    emit statusBatChangeSig();
}
