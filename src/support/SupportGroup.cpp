/*
 * Keeps the support parts of one model as a flat list and carries out the bulk operations on it:
 * clearing, moving, copying, selecting and discarding previews. Placement goes through the engine,
 * and whatever was appended to the tail of the list is then handed either to the preview list or
 * to one undo record. The selection, the previews and the support editor hold plain pointers into
 * the same list, so parts are taken out of those before or together with their deletion. Methods
 * that lock the mutex release it before calling another that locks, because it is not recursive.
 */
#include "support/SupportGroup.h"

#include <QElapsedTimer>
#include <QMatrix4x4>
#include <QMutexLocker>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/MeshElement.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "core/PathContainment.h"
#include "core/SupportSetPort.h"
#include "core/SupportUndoRecord.h"
#include "core/ViewStatePort.h"
#include "core/printerHelper.h"
#include "support/SupportEngine.h"
#include "support/SupportPara.h"
#include "support/SupportPart.h"
#include "support/SupportPartType.h"
#include "support/UnsupportedPoints.h"

SupportGroup::SupportGroup(int id) : modelId(id)
{
    name = QStringLiteral("supportGroup");
    // Null while no factory is installed, which is why the methods below test engine before using
    // it.
    engine = SupportEngine::create();
    // Any parameter change stops a generation under way.
    connect(SupportPara::getInstance(), &SupportPara::supportParaChanged_Notify, this, &SupportGroup::cancel);
}

SupportGroup::~SupportGroup()
{
    clearParts();
    delete engine;
}

Model* SupportGroup::model() const
{
    // The model bound to the engine wins; the lookup by id serves a group whose engine is absent
    // or not yet bound.
    if (engine && engine->model)
        return engine->model;
    return ModelSet::getInstance()->getModelById(modelId);
}

// ------------------------------------------------------------------ lists

void SupportGroup::clearParts()
{
    QMutexLocker lock(&mutex);
    qDeleteAll(parts);
    parts.clear();
    // A preview that followed the mouse went with the rest: its addresses
    // may come back as new parts, which the next preview would then take.
    pendingAdded.clear();
    raftOutlines.clear();
    raftPolygons.clear();
    raftPolygonBoxes.clear();
    // Lowered last, after the lists are empty: waitForPendingClear polls this flag without the
    // mutex and takes false to mean the clear is finished.
    clearPending = false;
}

// The parts go with the next frame; the hub gizmo and the hover ring would
// keep their addresses, which a later part may take.
void SupportGroup::releaseEditorHandles_(const std::vector<SupportPart*>& leaving)
{
    SupportSetPort* editor = SupportSetPort::instance();
    auto among = [&leaving](const SupportPart* part) {
        return part && std::find(leaving.begin(), leaving.end(), part) != leaving.end();
    };
    if (among(editor->hubGizmoJoint()))
        editor->forgetHubGizmoJoint();
    if (among(editor->hoverHintPart()))
        editor->clearHoverHint();
}

void SupportGroup::clearSupports()
{
    // Supports picked with Control go too: their addresses may come back as
    // new parts, which a parameter change would then rebuild.
    std::vector<SupportPart*> all;
    {
        // Only a snapshot is taken under the lock. clearParts below locks the same mutex, so
        // holding it any longer would deadlock.
        QMutexLocker lock(&mutex);
        all.assign(parts.begin(), parts.end());
    }
    releaseEditorHandles_(all);
    SupportSetPort::instance()->removeFromEditSelection(modelId, all);
    // Once frames are painted the parts stay alive until the render pass clears them; before the
    // first frame they are deleted at once.
    if (ViewStatePort::instance()->firstFramePainted)
        clearPending = true;
    else
        clearParts();
    if (engine)
        engine->markStale();
    // The selection does not own its parts, so it must be emptied before a deferred clear frees
    // them.
    selection.clear();
    {
        // A job may be handing the group a new raft meanwhile.
        QMutexLocker lock(&mutex);
        raftBox.setEmpty();
    }
    // Without its supports the marks of the run mean nothing.
    UnsupportedPoints::getInstance()->set(modelId, {});
    emit statusBatChangeSig();
}

void SupportGroup::waitForPendingClear(int limitMs)
{
    if (!clearPending)
        return;
    ViewStatePort* view = ViewStatePort::instance();
    // The clear is done by the render pass, so a frame is asked for first; an idle view might
    // otherwise not paint one during the wait.
    emit view->updateRequestSig();
    QElapsedTimer waited;
    waited.start();
    // Polls every 10 ms, so the default limit of 5000 ms allows about 500 rounds before the clear
    // is done here instead.
    while (clearPending && waited.elapsed() < limitMs)
        QThread::msleep(10);
    if (clearPending) {
        // The render mutex is taken first and the group's own mutex inside clearParts; keep that
        // order wherever both are needed.
        QMutexLocker frame(&ViewStatePort::renderMutex());
        clearParts();
    }
}

void SupportGroup::appendPart(SupportPart* part)
{
    QMutexLocker lock(&mutex);
    parts.append(part);
}

void SupportGroup::appendParts(const std::vector<SupportPart*>& list)
{
    QMutexLocker lock(&mutex);
    for (SupportPart* part : list)
        parts.append(part);
}

void SupportGroup::removePart(SupportPart* part, bool deletePart)
{
    QMutexLocker lock(&mutex);
    const int at = parts.indexOf(part);
    // A part that is not in this group is left alone, even when deletion was asked for.
    if (at < 0)
        return;
    if (deletePart)
        delete part;
    parts.removeAt(at);
}

void SupportGroup::removeParts(const std::vector<SupportPart*>& list, bool deleteParts)
{
    QMutexLocker lock(&mutex);
    // The set makes each membership test cheap, so a long list costs one pass over parts instead
    // of a search per entry.
    const QSet<SupportPart*> doomed(list.begin(), list.end());
    // Runs from the back so that removing an entry does not shift those still to be visited.
    for (int i = parts.size() - 1; i >= 0; --i) {
        if (!doomed.contains(parts[i]))
            continue;
        if (deleteParts)
            delete parts[i];
        parts.removeAt(i);
    }
}

// ------------------------------------------------------------- transforms

namespace {
void invalidate(SupportPart* part)
{
    // The cached boxes describe the old position, so they are voided along with the mesh whenever
    // vertices or end points move.
    part->setDirty(true);
    part->box2DValid = false;
    part->box3DValid = false;
}
} // namespace

void SupportGroup::transformParts(const QMatrix4x4& m, const QVector3D& origin)
{
    QMutexLocker lock(&mutex);
    // Subtracting the image of the zero point cancels the matrix's own translation, so origin
    // alone decides the shift. With a matrix that doubles and then moves x by 5, and origin x = 1,
    // a vertex at x = 2 maps to 9 and ends at 9 - 5 + 1 = 5.
    const QVector3D c = m.map(QVector3D(0, 0, 0));
    auto apply = [&](const QVector3D& v) { return m.map(v) - c + origin; };
    for (SupportPart* part : qAsConst(parts)) {
        for (MeshElement* element : qAsConst(part->mesh.elements))
            for (QVector3D& v : element->_m_vertexDat)
                v = apply(v);
        part->start = apply(part->start);
        part->end = apply(part->end);
        invalidate(part);
    }
}

void SupportGroup::rotateParts(double angle, const float origin[2])
{
    QMutexLocker lock(&mutex);
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    auto apply = [&](QVector3D& v) {
        // Both old coordinates are read before either is written, since the new y needs the old x.
        // A quarter turn with origin (10, 0) takes (1, 0) to (10, 1); z is untouched.
        const double x = v.x();
        const double y = v.y();
        v.setX(float(x * c - y * s + origin[0]));
        v.setY(float(x * s + y * c + origin[1]));
    };
    for (SupportPart* part : qAsConst(parts)) {
        for (MeshElement* element : qAsConst(part->mesh.elements))
            for (QVector3D& v : element->_m_vertexDat)
                apply(v);
        apply(part->start);
        apply(part->end);
        invalidate(part);
    }
}

void SupportGroup::copySupportsFrom(SupportGroup* other)
{
    if (!other || other == this)
        return;
    // Each group's records are read and written under its own lock, one
    // lock at a time: a job may be handing the other group a new raft.
    QList<SupportPart*> copies;
    RaftRecords raft;
    {
        QMutexLocker lock(&other->mutex);
        for (const SupportPart* part : qAsConst(other->parts)) {
            // The constructor takes only the type, end points and sizes; the remaining values are
            // carried over one by one, so a field added to SupportPart that a copy needs must be
            // added here too.
            auto* copy = new SupportPart(part->type, part->start, part->end, part->sizeStart, part->sizeEnd);
            copy->touchDepthStart = part->touchDepthStart;
            copy->touchDepthEnd = part->touchDepthEnd;
            copy->tiltAngle = part->tiltAngle;
            std::copy(std::begin(part->color), std::end(part->color), std::begin(copy->color));
            copy->mesh.appendElementsFrom(part->mesh);
            copy->setDirty(true);
            copies.append(copy);
        }
        // Read under the same lock as the parts, so the raft records match the raft pieces just
        // copied.
        raft = other->raftRecords_();
    }
    QMutexLocker lock(&mutex);
    parts.append(copies);
    // The copied raft pieces come with the records that say where the raft
    // lies: supports added to the copy then stand on its raft, and a raft
    // parameter changed later rebuilds it. A raft of the copy's own stays.
    if (raft.box.isEmpty() || !raftBox.isEmpty())
        return;
    raftBox = raft.box;
    raftThickness = raft.thickness;
    raftOutlines = std::move(raft.outlines);
    raftPolygons = std::move(raft.polygons);
    raftPolygonBoxes = std::move(raft.polygonBoxes);
}

SupportGroup::RaftRecords SupportGroup::raftRecords_() const
{
    // The values are matched by position, so their order must follow the fields of RaftRecords.
    return {raftBox, raftThickness, raftOutlines, raftPolygons, raftPolygonBoxes};
}

namespace {
bool withinOnEveryAxis(const QVector3D& a, const QVector3D& b, float distance)
{
    // A box test, not a true distance: an offset of 0.2 in both x and y passes at distance 0.25
    // although the points are about 0.28 apart.
    return std::fabs(a.x() - b.x()) <= distance && std::fabs(a.y() - b.y()) <= distance
           && std::fabs(a.z() - b.z()) <= distance;
}

// Older files numbered the balls, joints and bars one higher. They are
// recognised by having no top ball and by joints that mostly sit on
// tail-tip starts.
bool usesOlderNumbering(const QList<SupportPart*>& parts)
{
    int joints = 0;
    int jointsOnTailTips = 0;
    for (const SupportPart* part : parts) {
        if (part->type == TopBall)
            return false;
        if (part->type != Joint)
            continue;
        ++joints;
        const QVector3D centre = (part->start + part->end) / 2.0f;
        for (const SupportPart* tip : parts) {
            // The joint's own start size is the reach, so a tail tip counts when it begins within
            // that distance of the joint's centre on every axis.
            if (tip->type == TailTip && withinOnEveryAxis(centre, tip->start, part->sizeStart)) {
                ++jointsOnTailTips;
                break;
            }
        }
    }
    // More than half is needed, with integer division: 2 of 3 joints gives 2 > 1 and counts as
    // older, 1 of 2 gives 1 > 1 and does not. Without joints or a top ball the list counts as
    // older.
    return joints == 0 || jointsOnTailTips > joints / 2;
}
} // namespace

void SupportGroup::normalizeLoadedParts()
{
    for (SupportPart* part : qAsConst(parts)) {
        // Later tests such as pointOnPillar read start as the upper end, so the same order is set
        // up here for small pillars.
        if (part->type == SmallPillar && part->end.z() > part->start.z())
            std::swap(part->start, part->end);
    }
    if (!usesOlderNumbering(parts))
        return;
    for (SupportPart* part : qAsConst(parts)) {
        // One test per part, so a part is lowered by at most one step whatever number it then has.
        if (part->type == TailBall || part->type == Joint || part->type == FlatBarMinus)
            --part->type;
    }
}

void SupportGroup::addSingleSupport(const QVector3D& point, const QVector3D& direction, bool preview)
{
    if (!engine)
        return;
    int before;
    {
        // The count marks where new parts will begin. The lock is let go before the engine runs,
        // because appending to the group locks it again.
        QMutexLocker lock(&mutex);
        before = parts.size();
    }
    engine->placeSingleSupport(point, direction, true, false, preview);
    keepAddedParts_(before, preview);
}

void SupportGroup::keepAddedParts_(int before, bool preview)
{
    std::vector<SupportPart*> added;
    {
        QMutexLocker lock(&mutex);
        // Relies on new parts being at the tail. With before = 10 and 13 parts now, it collects
        // indices 12, 11 and 10, newest first.
        for (int i = parts.size() - 1; i >= before; --i)
            added.push_back(parts[i]);
    }
    if (added.empty())
        return;
    // A preview gets no undo record; its parts wait in pendingAdded until they are dealt with.
    if (preview) {
        pendingAdded.insert(pendingAdded.end(), added.begin(), added.end());
        return;
    }
    SupportUndoRecord record;
    record.kind = SupportUndoRecord::partsAdded;
    record.modelId = modelId;
    record.parts.push_back(added);
    SupportSetPort::instance()->pushUndoRecord(record);
}

// ---------------------------------------------------------------- selection

void SupportGroup::removePartsOf(const QVector<SupportPart*>& list, bool remove, bool deleteParts)
{
    // Takes no lock, as the caller holds it. The list is copied into a set first, and with remove
    // false the walk changes nothing.
    const QSet<SupportPart*> listed(list.begin(), list.end());
    for (int i = parts.size() - 1; i >= 0; --i) {
        if (!listed.contains(parts[i]) || !remove)
            continue;
        if (deleteParts)
            delete parts[i];
        parts.removeAt(i);
    }
}

void SupportGroup::removeSelection(bool deleteParts)
{
    {
        QMutexLocker lock(&mutex);
        removePartsOf(selection, true, deleteParts);
        // Cleared under the same lock as the removal, so no holder of the mutex finds a selection
        // pointing at parts already gone.
        selection.clear();
    }
    // Emitted after the lock is released: a directly connected slot that locks the group would
    // otherwise deadlock.
    emit statusBatChangeSig();
}

void SupportGroup::clearSelection()
{
    QMutexLocker lock(&mutex);
    // Goes through all parts, not just the selection, so highlights left on unselected parts
    // disappear as well.
    for (SupportPart* part : qAsConst(parts))
        part->clearHighlight();
    selection.clear();
}

void SupportGroup::dropFromSelection(const QVector<SupportPart*>& range)
{
    QMutexLocker lock(&mutex);
    for (int i = selection.size() - 1; i >= 0; --i) {
        if (!range.contains(selection[i]))
            continue;
        selection[i]->clearHighlight();
        selection.removeAt(i);
    }
}

void SupportGroup::unhighlightSelection(bool forget)
{
    QMutexLocker lock(&mutex);
    for (SupportPart* part : qAsConst(selection))
        part->clearHighlight();
    // Without forget the parts stay selected and merely lose their highlight.
    if (forget && !selection.isEmpty())
        selection.clear();
}

// ------------------------------------------------------------------ previews

void SupportGroup::abandonPendingEdit(bool stepUndo)
{
    SupportSetPort* editor = SupportSetPort::instance();
    editor->highlightParts.clear();
    editor->bridgeMode = false;
    // Works on the addresses of the two members so that each is reset to null after its part is
    // deleted.
    for (SupportPart** pending : {&pendingBridgeA, &pendingBridgeB}) {
        if (*pending)
            removePart(*pending, true);
        *pending = nullptr;
    }
    // The joint belongs to an existing support, so it only loses its highlight, unlike the two
    // pending parts.
    if (bridgeJoint)
        bridgeJoint->clearHighlight();
    bridgeJoint = nullptr;
    const ViewStatePort* view = ViewStatePort::instance();
    // Undo steps back only while the cursor is over the model being edited. This has to be tested
    // before currentModelId is reset below.
    if (stepUndo && view->isHoverModel && view->hoveredModel && view->hoveredModel->_m_id == editor->currentModelId) {
        editor->stepUndoCursorBack();
        editor->discardRecordsAfterCursor();
    }
    editor->currentModelId = -1;
}

bool SupportGroup::abandonTreePreview()
{
    SupportSetPort* editor = SupportSetPort::instance();
    editor->highlightParts.clear();
    editor->treeContinuation = false;
    bool removed = false;
    // Taken by reference so that the slot itself becomes null and a second call cannot delete the
    // part again.
    for (SupportPart*& part : treePreview) {
        if (!part)
            continue;
        removePart(part, true);
        part = nullptr;
        removed = true;
    }
    editor->currentModelId = -1;
    return !removed;
}

// ------------------------------------------------------------------ queries

bool SupportGroup::containsAllParts(const QVector<SupportPart*>& list) const
{
    // An empty list counts as contained.
    for (SupportPart* part : list)
        if (!parts.contains(part))
            return false;
    return true;
}

bool SupportGroup::reachesPlatform() const
{
    if (!engine || !engine->model)
        return true;
    const float lowest = engine->model->_m_boxMin.z();
    for (const SupportPart* part : parts) {
        if (part->type == PillarFoot || part->type == Base || part->type == RaftPiece)
            return true;
        // A pillar ending below the model's lowest point cannot be resting on it. With the lowest
        // point at 5, an end at 0 counts and an end at 7 does not.
        if (part->type == Pillar && part->end.z() < lowest)
            return true;
    }
    return false;
}

bool SupportGroup::isVerticalPillar(const SupportPart* part) const
{
    // Only x and y are compared, each within tolerance, so length and direction along z play no
    // part.
    return part->type == Pillar && std::fabs(part->start.x() - part->end.x()) <= tolerance
           && std::fabs(part->start.y() - part->end.y()) <= tolerance;
}

bool SupportGroup::pointOnPillar(const QVector3D& p, const SupportPart* pillar) const
{
    // Expects start to be the upper end and compares x and y with start alone, so it is meaningful
    // for vertical pillars; pointOnVerticalPillar checks that first.
    return std::fabs(pillar->start.x() - p.x()) <= tolerance && std::fabs(pillar->start.y() - p.y()) <= tolerance
           && pillar->end.z() <= p.z() && p.z() <= pillar->start.z();
}

bool SupportGroup::pointOnVerticalPillar(const QVector3D& p) const
{
    for (const SupportPart* part : parts)
        if (isVerticalPillar(part) && pointOnPillar(p, part))
            return true;
    return false;
}

bool SupportGroup::pointInRaftOutline(const QVector2D& p) const
{
    bool insideOuter = false;
    for (const RaftOutline& outline : raftOutlines) {
        // The bounds are tested first to spare the costlier polygon test for points clearly
        // outside.
        const bool inside = p.x() >= outline.bounds.minX && p.x() <= outline.bounds.maxX
                            && p.y() >= outline.bounds.minY && p.y() <= outline.bounds.maxY
                            && printerHelper::pointInPolygon2f(p, outline.polygon);
        if (!inside)
            continue;
        // A hole decides at once, while an outer hit is only remembered, so the order of the
        // outlines does not matter. For an outer square from 0 to 10 with a hole from 4 to 6, (2,
        // 2) gives true, (5, 5) and (12, 2) give false.
        if (!outline.outer)
            return false;
        insideOuter = true;
    }
    return insideOuter;
}
