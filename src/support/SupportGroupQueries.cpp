// Hit tests and geometry queries of a support group: the cursor on the
// model, the editor's drag plane, segment hits, pillar branches, boxes and
// the raft foot outlines. Points are in the model's own frame: world minus
// the model position, and on z minus the support lift.
#include "support/SupportGroup.h"

#include <QMutexLocker>

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/DistanceQueries.h"
#include "core/MeshElement.h"
#include "core/Model.h"
#include "core/PathUtils.h"
#include "core/ScreenPicking.h"
#include "core/SupportSetPort.h"
#include "core/ViewStatePort.h"
#include "core/printerHelper.h"
#include "support/MeshSection.h"
#include "support/SupportEngine.h"
#include "support/SupportPara.h"
#include "support/SupportPart.h"
#include "support/SupportPartType.h"

namespace {
// The reference points into the part and is valid only as long as the part lives. At equal heights
// it is the end.
const QVector3D& upperOfPart(const SupportPart* p)
{
    return p->start.z() > p->end.z() ? p->start : p->end;
}
} // namespace

// Gives the picked point in the model's frame, snapped to the hovered triangle where possible. It
// returns false while the engine is not ready, so callers have to ask again on a later cursor
// move.
bool SupportGroup::cursorSurfacePoint(QVector3D& point, QVector3D& normal)
{
    Model* owner = model();
    if (!owner)
        return false;
    // A lift of exactly zero counts as not yet raised. It has to be set before the conversion
    // below, which subtracts it.
    if (owner->_m_lift == 0.0f)
        owner->_m_lift = float(SupportPara::getInstance()->zLiftHeightInSupportMode);
    // The job queue prepares the engine: no surface point until it is done.
    if (engine && engine->isPreparationQueued())
        return false;
    SupportSetPort* editor = SupportSetPort::instance();
    if (engine && !engine->isPrepared()) {
        // The first call with an unprepared engine does the preparation here and gives no point.
        // The undo list and the editing state are set up along with it.
        engine->preprocess(modelId, nullptr);
        editor->initUndoRedoList();
        editor->prepareModelForEditing(modelId);
        return false;
    }
    const ViewStatePort* view = ViewStatePort::instance();
    point = view->pickPoint - owner->_m_position;
    // A pick at height 25 with the model at 0 and a lift of 5 becomes 20.
    point.setZ(point.z() - owner->_m_lift);
    normal = view->pickNormal;
    QVector3D projection, triangleNormal;
    if (snapToHoveredTriangle(point, projection, triangleNormal)) {
        point = projection;
        normal = triangleNormal;
    }
    return true;
}

// Takes the triangle under the cursor, from a support part or from the model, and projects the
// point onto its plane. The outputs are written only on success, so the caller can go on with the
// raw pick.
bool SupportGroup::snapToHoveredTriangle(const QVector3D& point, QVector3D& projection, QVector3D& normal) const
{
    const ViewStatePort* view = ViewStatePort::instance();
    QVector3D tri[3];
    if (view->hoveredFaceIndex < 0) {
        // The cursor is on a support part: snap onto its face unless it is
        // one of the parts being edited.
        const int index = view->hoveredSupportIndex;
        // Checks the range before indexing, as the hover index may not fit the group's present
        // parts. Snapping to an edited part would make it follow itself.
        if (index < 0 || index >= parts.size() || selection.contains(parts[index]))
            return false;
        if (!parts[index]->triangleVertices(view->hoveredSupportFace, tri))
            return false;
    } else {
        const Model* hovered = view->hoveredModel;
        if (!hovered || hovered->_m_deleted || (view->isHoverModel && hovered->_m_id != modelId))
            return false;
        std::copy(view->hoveredTriangle, view->hoveredTriangle + 3, tri);
    }
    // The normal's direction follows the order of the corners.
    const QVector3D n = QVector3D::normal(tri[0], tri[1], tri[2]);
    QVector3D onPlane;
    printerHelper::distancePointToPlane(point, tri[0], n, onPlane);
    // A projection that falls outside the triangle is refused, so the point never jumps to a spot
    // on the plane beyond the face.
    if (!printerHelper::pointInTriangleStrict(onPlane, tri, n))
        return false;
    projection = onPlane;
    normal = n;
    return true;
}

// Measures the drag in the vertical plane through the anchor that faces the viewer, so the result
// can change height as well. dragPillar uses a horizontal plane instead and moves sideways only.
// The anchor is read, not moved.
bool SupportGroup::dragPlaneDelta(QVector3D& delta, QVector3D& hit) const
{
    const ViewStatePort* view = ViewStatePort::instance();
    const double w = view->viewportWidth;
    const double h = view->viewportHeight;
    if (!(w > 0.0) || !(h > 0.0))
        return false;
    const double r = view->devicePixelRatio;
    const double x = 2.0 * r * view->mousePos.x() / w - 1.0;
    const double y = 2.0 * (h - r * view->mousePos.y() - 1.0) / h - 1.0;
    QVector3D nearPoint, farPoint;
    screenToRay(x, y, &nearPoint, &farPoint);
    // A ray along x or y gives no usable vertical plane.
    if (std::fabs(nearPoint.x() - farPoint.x()) < 0.01f || std::fabs(nearPoint.y() - farPoint.y()) < 0.01f)
        return false;
    // Dropping z makes the plane upright. The check above ensures that a horizontal part remains
    // to be normalised.
    QVector3D planeNormal = nearPoint - farPoint;
    planeNormal.setZ(0.0f);
    planeNormal.normalize();
    QVector3D crossing;
    if (!printerHelper::linePlaneIntersection(nearPoint, farPoint, dragAnchor, planeNormal, crossing, 1e-5f))
        return false;
    hit = crossing;
    delta = crossing - dragAnchor;
    return true;
}

// The distance has two meanings. For a crossing of the segment it is the length from the start
// point to the hit; for a mere near miss it is how deep the surface reaches into the radius. On
// false neither output is written.
bool SupportGroup::findModelHit(const QVector3D& from, const QVector3D& to, float radius, QVector3D& hit,
                                float& distance) const
{
    Model* owner = engine ? engine->model : nullptr;
    if (!owner)
        return false;
    std::vector<std::pair<QVector3D, QVector3D>> hits;
    owner->segmentHits(from, to, &hits, 0.002);
    if (!hits.empty()) {
        // Of several crossings, the one closest to the far end wins, measured by the sum of the
        // axis differences.
        size_t best = 0;
        for (size_t i = 1; i < hits.size(); ++i)
            if (printerHelper::manhattanDistance3f(hits[i].first, to)
                < printerHelper::manhattanDistance3f(hits[best].first, to))
                best = i;
        hit = hits[best].first;
        distance = from.distanceToPoint(hit);
        return true;
    }
    QVector3D nearest, nearestNormal;
    if (!owner->nearestSurfacePoint(from, radius, &nearest, &nearestNormal))
        return false;
    hit = nearest;
    // With a radius of 2 and the surface 0.5 away, this gives 1.5.
    distance = radius - from.distanceToPoint(hit);
    return true;
}

// Returns 0 when no joint is centred on the pillar's end, 1 when tail tips also end there, and 2
// for a joint alone. gatherPillarBranches records branches through such a pillar only for 2.
int SupportGroup::jointKindAtPillarEnd(const SupportPart* pillar) const
{
    bool joint = false;
    for (const SupportPart* q : parts)
        if (q->type == Joint && printerHelper::nearlyEqual3f((q->start + q->end) / 2.0f, pillar->end, tolerance))
            joint = true;
    if (!joint)
        return 0;
    for (const SupportPart* q : parts)
        if (q->type == TailTip && printerHelper::nearlyEqual3f(q->end, pillar->end, tolerance))
            return 1;
    return 2;
}

// The four lists must grow together, as dragPillar reads them by one shared index. The level is
// the height at which the branch meets the central pillar.
void SupportGroup::recordBranch_(const QVector3D& farEnd, float radius, float level, std::vector<TipOnPillar> tips)
{
    branchEnds.push_back(farEnd);
    branchRadii.push_back(radius);
    branchLevels.push_back(level);
    branchTips.push_back(std::move(tips));
}

// Sorts the pillars that touch the central one for a later dragPillar. What it records can be
// rebuilt from its far end, and what it links is braced again. The old records are cleared even
// when central is null, so no stale branch is used.
void SupportGroup::gatherPillarBranches(SupportPart* central, QVector<SupportPart*>& selected,
                                        std::vector<SupportPart*>& out)
{
    out.clear();
    branchEnds.clear();
    branchRadii.clear();
    branchLevels.clear();
    linkedParts.clear();
    movedTips.clear();
    branchTips.clear();
    if (!central)
        return;
    const float T = tolerance;
    auto manhattan2 = [](const QVector3D& a, const QVector3D& b) {
        return std::fabs(a.x() - b.x()) + std::fabs(a.y() - b.y());
    };
    auto tipsOf = [&](SupportPart* p) {
        std::vector<TipOnPillar> tips;
        // The list stays empty for a pillar without tips, so an entry is still recorded and the
        // indices stay aligned.
        if (hasTipEndingAt(p))
            tipsOnPillar(p, tips);
        return tips;
    };
    // A branch ending on a vertical pillar is recorded only when that
    // pillar's foot is a plain joint; otherwise it moves with what it is
    // linked to.
    auto recordOrLink = [&](SupportPart* p, bool farIsEnd) {
        // The far end is the one away from the central pillar, and it stays fixed in a drag. The
        // level comes from the opposite, near end.
        const QVector3D& farEnd = farIsEnd ? p->end : p->start;
        const float radius = farIsEnd ? p->sizeEnd : p->sizeStart;
        const float level = farIsEnd ? p->start.z() : p->end.z();
        if (SupportPart* through = verticalPillarThrough(p, farIsEnd)) {
            if (jointKindAtPillarEnd(through) == 2)
                recordBranch_(farEnd, radius, level, {});
            else
                linkedParts.insert(p);
        } else {
            recordBranch_(farEnd, radius, level, tipsOf(p));
        }
    };
    for (SupportPart* p : qAsConst(parts)) {
        if (p == central || p->type != Pillar)
            continue;
        if (manhattan2(p->start, p->end) > T) {
            // A pillar whose upper end sits at the central pillar's foot belongs below it and is
            // no branch.
            if (printerHelper::nearlyEqual3f(upperOfPart(p), central->end, T))
                continue;
            // The start lies on the central axis, within its height give or take the tolerance.
            // With the axis at x = 0 from 40 to 0, a pillar from (0, 0, 25) to (5, 0, 10) hangs,
            // with far end (5, 0, 10) and level 25.
            const bool hangs = manhattan2(p->start, central->end) < T && central->end.z() - T < p->start.z()
                               && p->start.z() < central->start.z() + T;
            // The mirrored case: the lower end rests on the central axis and the start is the far
            // end.
            const bool leans = manhattan2(p->end, central->end) < T && p->end.z() > central->end.z() - T
                               && p->end.z() < central->start.z() + T;
            if (hangs) {
                out.push_back(p);
                recordOrLink(p, true);
            } else if (leans) {
                // Leaning pillars go to the caller's selection, hanging ones to out. The selection
                // is added to, not cleared.
                selected.append(p);
                recordOrLink(p, false);
            }
        } else if (printerHelper::nearlyEqual3f(p->end, central->start, T)) {
            out.push_back(p);
            // A vertical pillar standing on top of the central one is recorded by its upper end,
            // so a sideways drag rebuilds it as a slanted pillar.
            recordBranch_(p->start, p->sizeStart, p->end.z(), {});
        }
    }
}

// The box is emptied first, so a group without parts yields an empty box and nothing left over
// from an earlier call.
void SupportGroup::footprintBox2D(Box2f& box)
{
    box.setEmpty();
    QMutexLocker lock(&mutex);
    for (SupportPart* part : qAsConst(parts))
        box.unite(part->boundingBox2D());
}

void SupportGroup::boundingBox3D(QVector3D& min, QVector3D& max)
{
    Box3f box;
    {
        // The lock covers only the walk over the parts; the corners are copied from the local box
        // afterwards.
        QMutexLocker lock(&mutex);
        for (SupportPart* part : qAsConst(parts))
            box.unite(part->boundingBox());
    }
    min = QVector3D(box.minX, box.minY, box.minZ);
    max = QVector3D(box.maxX, box.maxY, box.maxZ);
}

void SupportGroup::collectRaftOutlines()
{
    const Model* owner = model();
    // This is the platform's height in the model's frame: position 2 and lift 5 give -7. Without a
    // model the value does not matter, since the overload then stores an empty list.
    collectRaftOutlines(owner ? -owner->_m_position.z() - owner->_m_lift : 0.0f);
}

// The pieces are read and the outlines handed over under the lock: a frame
// may clear the group's parts and records meanwhile.
void SupportGroup::collectRaftOutlines(float platformLevel)
{
    std::vector<RaftOutline> outlines;
    // The cut lies slightly above the platform so that it passes through the raft pieces and not
    // along their undersides.
    if (model())
        outlines = raftFootOutlines_(platformLevel + 0.01f);
    // raftFootOutlines_ takes the same lock for its reading and has released it by now. Without a
    // model the move clears the old outlines.
    QMutexLocker lock(&mutex);
    raftOutlines = std::move(outlines);
}

// Copies the raft triangles near the platform into a mesh of its own under the lock, then slices
// that copy with the lock released, so the slow part does not hold up other users of the group.
std::vector<RaftOutline> SupportGroup::raftFootOutlines_(float level)
{
    ElementMesh foot;
    {
        QMutexLocker lock(&mutex);
        for (const SupportPart* part : qAsConst(parts)) {
            if (part->type != RaftPiece)
                continue;
            for (const MeshElement* element : part->mesh.elements) {
                for (int t = 0; t < element->triangleSlots(); ++t) {
                    QVector3D corners[3];
                    int flag = 0;
                    element->triangle(t, corners, nullptr, &flag);
                    if (flag == 1)
                        continue;
                    // A triangle lying wholly above the cut cannot contribute to the section. One
                    // that merely touches the level is kept.
                    if (std::min({corners[0].z(), corners[1].z(), corners[2].z()}) <= level)
                        foot.addTriangle(corners[0], corners[1], corners[2]);
                }
            }
        }
    }
    std::vector<RaftOutline> outlines;
    if (foot.triangleCount() == 0)
        return outlines;
    // The copy has to be finished and prepared in this order before it can be cut.
    foot.finishBuilding();
    foot.preProcessSlicer(2, 0.01);
    MeshSection section;
    section.section(foot, level, false);
    for (std::vector<QVector2D>& polygon : section.outlines) {
        // Where overlapping pieces meet, the section leaves loops that
        // enclose nothing; taken as holes they would cut feet out of the raft.
        const double area = printerHelper::polygonArea(polygon);
        if (std::fabs(area) < 1e-6)
            continue;
        RaftOutline outline;
        // The sign of the area tells outlines from holes: positive is an outer edge, negative a
        // hole.
        outline.outer = area > 0.0;
        // The bounds must be taken before the polygon is moved away in the next statement.
        outline.bounds = Box2f::fromPoints(polygon);
        outline.polygon = std::move(polygon);
        outlines.push_back(std::move(outline));
    }
    return outlines;
}

// The contacts follow the order of the parts, but their positions do not match part indices
// because other types are skipped.
void SupportGroup::collectTipContacts(QVector<ModelContact>& out) const
{
    out.clear();
    for (const SupportPart* part : parts)
        if (part->type == TopTip || part->type == SmallPillar)
            out.append(part->contact);
}

// The engine supplies the record when there is one; otherwise it is filled from the stored raft
// box and thickness. The caller owns the array.
std::unique_ptr<float[]> SupportGroup::projectParamBlock(int& size)
{
    if (engine)
        return engine->raftFootprintRecord(modelId, size);
    // The array is allocated by its number of floats, while size reports bytes.
    std::unique_ptr<float[]> record(new float[SupportEngine::raftRecordFloats]);
    record[0] = raftBox.minX;
    record[1] = raftBox.maxX;
    record[2] = raftBox.minY;
    record[3] = raftBox.maxY;
    record[4] = raftThickness;
    size = SupportEngine::raftRecordBytes;
    return record;
}
