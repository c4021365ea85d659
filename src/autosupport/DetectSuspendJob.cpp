/*
 * Finds the parts of models that begin in mid-air and draws their outlines as debug lines. For
 * each model it collects the points where present tips touch, reruns the support-point
 * determination with them marked, and cuts a copy of the mesh at steps of 0.1. A contour with no
 * match in the layer below and no top side of material under it in the grid becomes a region. The
 * operation stays busy until the outcome is applied or the job is destroyed, whichever comes
 * first.
 */
#include "autosupport/DetectSuspendJob.h"

#include <QMutexLocker>

#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>

#include "autosupport/AddSupportCtx.h"
#include "autosupport/DetectSuspendOp.h"
#include "autosupport/DetermineSupPnt.h"
#include "autosupport/zqAddSupport.h"
#include "core/Box2f.h"
#include "core/DebugLineList.h"
#include "core/MeshIterator.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "core/PathContainment.h"
#include "core/PathUtils.h"
#include "core/SupportSetPort.h"
#include "core/ViewStatePort.h"
#include "core/printerHelper.h"
#include "geometry/PlaneSection.h"
#include "geometry/PolygonOffsetter.h"
#include "geometry/SectionSeg.h"
#include "geometry/TwoLayerMatchPaths.h"
#include "settings/CurrentMachinePara.h"
#include "support/SupportGroup.h"
#include "support/SupportPart.h"
#include "support/SupportPartType.h"
#include "tools/ToolsProxy.h"

namespace {

constexpr int markerColour = 0x00FF00;
constexpr int outlineColour = 0xFFFFFF;

// Tests a box, not a ball: with a tolerance of 1, a point off by 1 on all three axes passes
// although it is about 1.73 away.
bool withinEach(const QVector3D& a, const QVector3D& b, float tolerance)
{
    return std::fabs(a.x() - b.x()) <= tolerance && std::fabs(a.y() - b.y()) <= tolerance
        && std::fabs(a.z() - b.z()) <= tolerance;
}

QVector3D midpoint(const SupportPart* part) { return (part->start + part->end) / 2.0f; }

// The contact partner of a tip (a ball on its start) or of a small pillar (a
// joint on its start).
const SupportPart* partnerOf(const SupportPart* part, const QList<SupportPart*>& parts)
{
    const SupportPart* best = nullptr;
    if (part->type == TopTip) {
        float bestDistance = 0.0f;
        for (const SupportPart* p : parts) {
            // The tip's own start size sets how far off a ball may sit and still belong to it.
            if (p->type != TopBall || !withinEach(midpoint(p), part->start, p->sizeStart))
                continue;
            const float d = (midpoint(p) - part->start).length();
            // The nearest ball wins: with one at 0.3 and a later one at 0.1 the second is taken,
            // while at equal distance the earlier one stays.
            if (!best || d < bestDistance) {
                best = p;
                bestDistance = d;
            }
        }
    } else if (part->type == SmallPillar) {
        // A joint has to sit practically on the pillar's start, so the first one within 0.002 is
        // taken without comparing distances.
        for (const SupportPart* p : parts)
            if (p->type == Joint && withinEach(midpoint(p), part->start, 0.002f))
                return p;
    }
    return best;
}

// The cast drops the fraction: at a scale of 500, 1.2345 becomes 617 and comes back as 1.234, so
// the plane is resolved to 0.002.
ClipperLib::Path toIntPath(const std::vector<QVector2D>& path, double scale)
{
    ClipperLib::Path out;
    out.reserve(path.size());
    for (const QVector2D& p : path)
        out.push_back({ClipperLib::cInt(double(p.x()) * scale), ClipperLib::cInt(double(p.y()) * scale)});
    return out;
}

std::vector<QVector2D> fromIntPath(const ClipperLib::Path& path, double scale)
{
    std::vector<QVector2D> out;
    out.reserve(path.size());
    for (const ClipperLib::IntPoint& p : path)
        out.push_back(QVector2D(float(double(p.X) / scale), float(double(p.Y) / scale)));
    return out;
}

} // namespace

// The offsetter gets the same 500 that the scale member holds, by which sliceAt multiplies its
// points before handing them over; the two have to change together.
DetectSuspendJob::DetectSuspendJob(DetectSuspendOp* operation)
    : op(operation), offsetter(new PolygonOffsetter(500.0, false)), matcher(new TwoLayerMatchPaths)
{
    name = QStringLiteral("detectSuspendJob");
}

// Also when the queue drops the job unrun: the next request must not be
// refused for ever.
DetectSuspendJob::~DetectSuspendJob()
{
    releaseOperation_();
}

// Once only: a later detection may already hold the operation when this
// job object goes.
void DetectSuspendJob::releaseOperation_()
{
    if (op)
        op->busy = false;
    op = nullptr;
}

void DetectSuspendJob::exec()
{
    // Lines of the previous run go first. The dirty mark is set after a cancelled run as well,
    // since the old lines are gone by then.
    DebugLineList::getInstance()->clear();
    detectAll();
    DebugLineList::getInstance()->dirty = true;
}

void DetectSuspendJob::detectAll()
{
    regions.clear();
    for (Model* target : ModelSet::getInstance()->models()) {
        if (cancelRequested)
            return;
        // A narrowed run whose list of names is empty passes over every model.
        if (target->_m_deleted || (narrowedToNames && !examinedNames.contains(target->_m_displayName)))
            continue;
        model = target;
        {
            // The user may move the model meanwhile; the GUI thread does so
            // under the render mutex.
            QMutexLocker frame(&ViewStatePort::renderMutex());
            // Read once per model, so its lines share one placement even if it is moved during the
            // run. With position z 2 and lift 5, a region at height 10 is drawn at 17.
            modelOffset = target->_m_position + QVector3D(0.0f, 0.0f, target->_m_lift);
        }
        SupportGroup* group = SupportSetPort::instance()->findSupportGroup(target->_m_id);
        setProgress(0.05f);
        auto* engine = group ? dynamic_cast<zqAddSupport*>(group->engine) : nullptr;
        // A model without supports or without a determination is passed over, and the run goes on
        // with the next.
        if (!engine || !engine->context().determination)
            continue;
        determination = engine->context().determination.get();
        // Done before the model's mutex is taken, because it locks the group's mutex; this way the
        // job does not hold the two together.
        const std::vector<QVector3D> contacts = existingTipContacts_(target);
        setProgress(0.1f);
        // An undo may put back the model's mesh from the GUI thread; it
        // waits until this model's rays and layers are done.
        QMutexLocker lock(&target->_m_mutex);
        refreshDetermination_(target, *determination, contacts);
        if (cancelRequested)
            return;
        scanLayers(target, *determination);
    }
}

std::vector<QVector3D> DetectSuspendJob::existingTipContacts_(Model* target) const
{
    std::vector<QVector3D> contacts;
    SupportGroup* group = SupportSetPort::instance()->findSupportGroup(target->_m_id);
    if (!group)
        return contacts;
    QList<SupportPart*> parts;
    {
        QMutexLocker lock(&group->mutex);
        parts = group->parts;
    }
    for (const SupportPart* part : qAsConst(parts)) {
        if (part->type != TopTip && part->type != SmallPillar)
            continue;
        QVector3D candidate = part->start;
        float radius = part->sizeStart;
        if (const SupportPart* partner = partnerOf(part, parts)) {
            // Moves the start outwards by the partner's size, away from the part's end. A start at
            // height 10, an end at 8 and a ball of size 0.4 give a candidate at 10.4, from which
            // the hit is sought towards the midpoint at 9.
            const QVector3D along = (part->start - part->end).normalized();
            candidate += partner->sizeStart * along;
            radius = partner->sizeStart;
        }
        QVector3D hit;
        float distance = 0.0f;
        // A part that meets no model surface adds no contact, so nothing counts as supported by
        // it.
        if (group->findModelHit(candidate, midpoint(part), radius, hit, distance))
            contacts.push_back(hit);
    }
    return contacts;
}

void DetectSuspendJob::refreshDetermination_(Model* target, DetermineSupPnt& det,
                                             const std::vector<QVector3D>& contacts)
{
    DetermineSupPntData& d = det.data();
    // Held over all the stages, which run in the same order as in
    // AutoSupportAccess::determineAroundContacts. Cancelling is not tested between them here;
    // detectAll does so on return.
    DetermineSupPntData::WriteScope lock(d);
    d.reusePrevious = false;
    d.model = target;
    d.params = SupPntParams::current();
    det.reset(true, false);
    det.clearGrid();
    det.prepareGrid();
    setProgress(0.15f);
    det.castRays(this, 15, 65);
    det.markSandwichedGaps();
    setProgress(0.675f);
    setProgress(0.7f);
    // Marks are flags on crossings, and clearGrid has emptied those, so this has to follow the
    // casting of rays.
    for (const QVector3D& contact : contacts)
        det.markExistingSupport(contact);
    det.findLineMinima();
    setProgress(0.725f);
    det.runLowPointSearch(this, 75, 95);
    det.markEdgePatches();
    det.selectSupportPoints();
    det.buildSampleTree();
    setProgress(0.975f);
    det.buildPointList();
    det.reset(false, false);
}

int DetectSuspendJob::layerCount_(float zLow, float zHigh)
{
    // Written as a negation so that a NaN height also yields no layers, as does a box turned
    // upside down.
    if (!(zLow <= zHigh))
        return 0;
    // An integer layer index keeps the walk from drifting, and the printer's
    // height bounds it whatever the box says.
    const double machineHeight = CurrentMachinePara::getInstance()->machineHeight;
    const double limit = machineHeight > 0.0 ? machineHeight : fallbackHeightLimit;
    const double span = std::min(double(zHigh) - double(zLow), limit);
    // The small addend keeps a quotient that falls just short of a whole number from losing a
    // layer: 2.9999999 counts as 3, and with the bottom layer that makes 4. A box 2000 high on a
    // printer of 200 is held to 2001 layers.
    return int(std::floor(span / layerStep + 1e-6)) + 1;
}

void DetectSuspendJob::scanLayers(Model* target, DetermineSupPnt& det)
{
    model = target;
    const float zLow = target->_m_boxMin.z();
    const float zHigh = target->_m_boxMax.z();
    const int layers = layerCount_(zLow, zHigh);
    if (layers == 0)
        return;
    // The caller holds the model's lock.
    section_.reset(new ElementMesh);
    section_->copyFrom(target->_m_mesh);
    section_->preProcessSlicer(2, 0.01);
    Contours previous;
    Contours current;
    for (int layer = 0; layer < layers; ++layer) {
        if (cancelRequested)
            return;
        const float z = float(double(zLow) + layer * layerStep);
        sliceAt(z, current);
        matcher->match(true, previous, current, false, Box2f());
        for (size_t k = 0; k < current.size(); ++k) {
            std::vector<QVector2D>& contour = current[k];
            const double area = printerHelper::polygonArea(contour);
            if (area <= 0.0)
                continue;
            // Entry k of the second match list belongs to contour k of the current layer. An index
            // beyond the list counts as unmatched. On the first layer there is nothing below to
            // match, so the grid test decides.
            if (k < matcher->matches[1].size() && !matcher->matches[1][k].empty())
                continue;
            if (restsOnMaterial_(contour, z, det))
                continue;
            std::vector<QVector2D> outline = drawOutline_(contour, z);
            if (!outline.empty()) {
                // The region takes its copy of the outline before the move below empties it.
                regions.push_back({target->_m_id, z, area, outline});
                // The widened outline stands in for the cut contour, so the next layer is matched
                // against the region as drawn.
                contour = std::move(outline);
            }
        }
        // The current layer becomes the one below. The old vector is reused, which works because
        // sliceAt clears it first.
        std::swap(previous, current);
    }
}

bool DetectSuspendJob::restsOnMaterial_(const std::vector<QVector2D>& contour, float z, const DetermineSupPnt& det)
{
    const SupPntGrid* grid = det.grid();
    // Without a grid nothing can be shown to carry the contour, so it counts as suspended.
    if (!grid || grid->countX <= 0 || grid->countY <= 0)
        return false;
    Box2f box;
    printerHelper::polygonBoundingBox(contour, box);
    // The box is turned into a range of cells, clamped to the grid. With an origin of -10 and
    // cells of 0.5, a left edge at -8.8 gives 2.4 and so column 2. A box beyond the far edge gives
    // an empty range and the answer false.
    const int i0 = std::max(0, int((box.minX - grid->originX) / grid->cellSizeX));
    const int i1 = std::min(grid->countX - 1, int((box.maxX - grid->originX) / grid->cellSizeX));
    const int j0 = std::max(0, int((box.minY - grid->originY) / grid->cellSizeY));
    const int j1 = std::min(grid->countY - 1, int((box.maxY - grid->originY) / grid->cellSizeY));
    // The probe lies one layer down and 0.01 deeper: a contour at height 5 is probed at 4.89.
    const float zs = float(double(z - float(layerStep)) - 0.01);
    for (int i = i0; i <= i1; ++i) {
        for (int j = j0; j <= j1; ++j) {
            const QVector2D c(float((i + 0.5) * grid->cellSizeX) + grid->originX,
                              float((j + 0.5) * grid->cellSizeY) + grid->originY);
            // Only cell centres inside the contour are probed, so a contour that covers no centre
            // ends with false.
            if (!printerHelper::pointInPolygon2f(c, contour))
                continue;
            DebugLineList::getInstance()->addSegment(QVector3D(c, zs), QVector3D(c, zs - float(layerStep)),
                                                     modelOffset, markerColour);
            int cell = -1;
            int index = -1;
            // Cell and index are used only once the lookup has succeeded, so the -1 values never
            // index the grid. One top side is enough to carry the whole contour.
            if (det.locateCrossing(QVector3D(c, zs), cell, index)
                && grid->cells[size_t(cell)].crossings[size_t(index)].kind == Topside)
                return true;
        }
    }
    return false;
}

std::vector<QVector2D> DetectSuspendJob::drawOutline_(const std::vector<QVector2D>& contour, float z)
{
    // With square joins Clipper uses neither the miter limit nor the arc tolerance given here.
    ClipperLib::ClipperOffset offset(2.0, 0.25);
    offset.AddPath(toIntPath(contour, scale), ClipperLib::jtSquare, ClipperLib::etClosedPolygon);
    ClipperLib::Paths solution;
    // The widening is in scaled units: 0.02 times 500 is 10.
    offset.Execute(solution, 0.02 * scale);
    std::vector<QVector2D> last;
    // Each path of the solution is drawn and the last is returned. An empty solution gives an
    // empty outline, for which scanLayers records no region.
    for (const ClipperLib::Path& path : solution) {
        last = fromIntPath(path, scale);
        DebugLineList::getInstance()->addContours(last, modelOffset + QVector3D(0.0f, 0.0f, z), outlineColour);
    }
    return last;
}

void DetectSuspendJob::sliceAt(float z, Contours& out)
{
    // Cleared before the early returns, so a height that cuts nothing yields an empty layer and
    // not the contours of another.
    out.clear();
    QVector<SectionSeg> segs;
    if (!section_)
        return;
    {
        MeshIterator it(section_.get());
        QVector3D tri[3];
        while (it.nextTriangleOnPlane(double(z), tri))
            PlaneSection::sliceTriangle(tri, z, segs);
    }
    if (segs.isEmpty())
        return;
    Contours paths;
    PlaneSection::segsToStdPaths(segs, paths, QVector2D(), true);
    std::vector<PolygonOffsetter::IntPath> intPaths;
    for (const std::vector<QVector2D>& path : paths) {
        PolygonOffsetter::IntPath p;
        p.reserve(path.size());
        for (const QVector2D& v : path)
            p.push_back(Vec2i(int(double(v.x()) * scale), int(double(v.y()) * scale)));
        intPaths.push_back(std::move(p));
    }
    offsetter->combineIntPaths(intPaths, 3, false, 0.05);
    offsetter->getResult(out);
}

void DetectSuspendJob::applyOutcome()
{
    // The detection is over once its outcome is taken: a request made from
    // here on runs, even before this job object is gone.
    releaseOperation_();
    // The operation is released after a failed run too; only the layout request depends on there
    // being no error.
    if (errorText.isEmpty())
        ToolsProxy::getInstance()->doOperation(QStringLiteral("autoLayout"), QStringLiteral("method"),
                                               QStringLiteral("Default"), false);
}
