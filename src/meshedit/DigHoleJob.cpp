#include "meshedit/DigHoleJob.h"

#include <QMetaObject>
#include <QMutexLocker>

#include <algorithm>

#include "core/GuiRenderLock.h"
#include "core/MeshIterator.h"
#include "core/MeshTopology.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "core/printerHelper.h"
#include "core/SimpleVertexBackup.h"
#include "core/SupportSetPort.h"
#include "geometry/ModelStruct.h"
#include "geometry/SelectionRefiner.h"
#include "geometry/TrisBoolOp.h"
#include "jobs/GuiThreadBake.h"
#include "meshedit/DigHoleOp.h"
#include "meshedit/InnerShellKeeper.h"
#include "meshedit/MeshSnapshot.h"
#include "scene/WindowOpHub.h"
#include "support/SupportGroup.h"
#include "support/SupportPart.h"
#include "support/SupportPartType.h"
#include "tools/OperationHelpers.h"

namespace {

// How long a failure stays in the progress line.
constexpr int messageDelayMs = 3000;
// Where the surface cut cannot close the hole and the kernel boolean cuts
// it instead, the triangles near the hole get edges no longer than this
// share of the hole size, so that the boolean never cuts a hole out of the
// inside of a single large triangle (which it triangulates badly).
constexpr float refineShare = 1.0f / 3.0f;
constexpr float shortestRefineEdge = 0.2f;
// The boolean's result is checked with corners welded only where they are
// equal, as the mesh is saved: a crack it leaves a micrometre wide is open.
constexpr float weldTolerance = 0.0f;

} // namespace

DigHoleJob::DigHoleJob(DigHoleOp* operation, const OperationRecord& rec)
    : MeshEditJob(operation, rec, QStringLiteral("digHoleJob")), keepHole_(operation->keepHole)
{
    params_.holePoint = QVector3D(float(rec.params[0]), float(rec.params[1]), float(rec.params[2]));
    params_.holeDir = DigHoleOp::recordDirection(rec).normalized();
    params_.size = operation->size;
    params_.maxDepth = operation->maxDepth;
    params_.farScale = operation->farScale;
    params_.rotation = operation->rotation;
    params_.perspective = operation->perspective;
    params_.segmentCount = operation->segmentCount;
    params_.type = operation->type;
    // The camera's up direction in scene coordinates orients sections with a given side count.
    params_.viewUp = WindowOpHub::getInstance()->viewRotateMatrix.inverted().mapVector(QVector3D(0, 1, 0));
    refreshModelList = true;
    layoutFollowUp = true;
}

DigHoleJob::~DigHoleJob()
{
    delete plug_;
}

QString DigHoleJob::missedText()
{
    return tr("Fail!The hole point is not on the model!");
}

QString DigHoleJob::failureText()
{
    return tr("Fail!Not hollowed out or too deep to dig!");
}

void DigHoleJob::exec()
{
    emit infoSig(tr("Digging holes..."));
    setProgress(0.01f);
    model_ = record.liveModel();
    if (!model_)
        return;
    before_ = std::make_shared<MeshSnapshot>();
    before_->take(model_);
    // The drilling works on the mesh as placed. The frames draw the model
    // while the bake rewrites it and read its placement without the model's
    // lock: the bake, and where the model then stands, are the GUI thread's.
    const bool live = changeOnGuiThread(model_, [this](Model* m) {
        const QVector3D clickedFrom = m->_m_position + QVector3D(0, 0, m->_m_lift);
        baked_ = m->applyTransform(false, nullptr, nullptr);
        position_ = m->_m_position;
        lift_ = m->_m_lift;
        // The hole point was taken from where the model stood when clicked;
        // the bake recentres the turned mesh and moves the model by as much.
        params_.holePoint += clickedFrom - (position_ + QVector3D(0, 0, lift_));
        return true;
    });
    if (!live || cancelRequested)
        return;
    InnerShellKeeper innerShell;
    innerShell.note(model_);
    setProgress(0.1f);
    changed_ = drill_();
    if (!changed_)
        return;
    innerShell.regroup(model_);
    setProgress(0.99f);
}

bool DigHoleJob::drill_()
{
    cutter_.build(params_);
    MeshTopology topology;
    std::vector<std::unique_ptr<DigHoleTriTreeData>> records;
    {
        QMutexLocker lock(&model_->_m_mutex);
        cutter_.collectNearby(&model_->_m_mesh, topology, records);
    }
    if (cancelRequested)
        return false;
    // A replayed or stale point beside the model: said plainly, nothing changes.
    if (records.empty()) {
        errorText = missedText();
        return false;
    }
    std::vector<DigHoleTriTreeData*> nearby;
    for (const auto& r : records)
        nearby.push_back(r.get());
    if (!cutter_.findEntryAndExit(nearby)) {
        errorText = failureText();
        return false;
    }
    DigHoleSurfaceCut cut(cutter_, topology, nearby);
    const DigHoleSurfaceCut::Result result = cut.run([this](float progress) {
        if (cancelRequested)
            return false;
        setProgress(progress);
        return true;
    });
    if (result == DigHoleSurfaceCut::Stopped || cancelRequested)
        return false;
    // A side of the cutter that finds no crossing in the surface patch
    // around its axis (a cavity wall whose facets turn away from the hole,
    // as a hollowed scan's often do) need not mean the hole misses the
    // cavity: the boolean checks each long edge on its own, and refuses
    // the hole where one does miss.
    if (result == DigHoleSurfaceCut::Missed || cut.leavesOpenSeams())
        return drillWithBoolean_(nearby);
    if (keepHole_)
        makePlugModel_(cut);
    applyToModel_(cut, topology);
    return true;
}

bool DigHoleJob::drillWithBoolean_(const std::vector<DigHoleTriTreeData*>& nearby)
{
    cutter_.firstHits = cutter_.farRing;
    cutter_.lastHits = cutter_.nearRing;
    if (!cutter_.longEdgesPierceShell(nearby)) {
        errorText = failureText();
        return false;
    }
    // The boolean moves the model it cuts and recentres its mesh, while the
    // frames draw the model: it cuts a copy of its own instead, and the
    // model takes the result's corners only at the end.
    std::unique_ptr<Model> work = workingCopy_();
    refineNearHole_(work.get());
    const WeldedShape shapeBefore = weldedShape_(work.get());
    // The boolean mis-joins the cut where placed coordinates are negative, so
    // the copy and the cutter are moved together into the positive octant
    // while it runs. It puts the result back on the plate (z) by itself.
    const QVector3D shift = positiveShift_(*work);
    work->_m_position += shift;
    const QVector3D backOverThePlate(-shift.x(), -shift.y(), 0);
    std::unique_ptr<Model> cutterModel = makeCutterModel_(*work, cutter_.cutDepth());
    if (keepHole_) {
        plug_ = new Model(*work, true);
        plug_->_m_name = model_->_m_name + QStringLiteral("_plug");
        if (TrisBoolOp().run(plug_, cutterModel.get(), TrisBoolOp::Intersection) != TrisBoolOp::Outcome::Combined)
            return refuseDrilling_();
        plug_->_m_position += backOverThePlate;
        clearBackupStack(&plug_->_m_boolBackups);
    }
    setProgress(0.95f);
    if (TrisBoolOp().run(work.get(), cutterModel.get(), TrisBoolOp::Difference) != TrisBoolOp::Outcome::Combined)
        return refuseDrilling_();
    // Where the cutter crosses a loose open sheet of a scan, the boolean
    // cuts the sheet and leaves new open edges, or it closes a dent that
    // never reaches the cavity: such a result is no drain hole.
    const WeldedShape shapeAfter = weldedShape_(work.get());
    const bool opensAnEdge = !std::includes(shapeBefore.unsharedEdges.begin(), shapeBefore.unsharedEdges.end(),
                                            shapeAfter.unsharedEdges.begin(), shapeAfter.unsharedEdges.end());
    if (opensAnEdge || shapeAfter.shells >= shapeBefore.shells)
        return refuseDrilling_();
    takeResult_(*work);
    return true;
}

std::unique_ptr<Model> DigHoleJob::workingCopy_() const
{
    auto work = std::make_unique<Model>(*model_, false);
    QMutexLocker lock(&model_->_m_mutex);
    work->_m_mesh.copyFrom(model_->_m_mesh);
    lock.unlock();
    work->_m_position = position_;
    work->_m_lift = lift_;
    work->updateBoundingBox();
    return work;
}

void DigHoleJob::takeResult_(Model& work)
{
    // The boolean stood the result on the plate: the same height, in the
    // model's own frame, is this far from where the model stands now. The
    // frames go on drawing it there until finish() recentres it.
    work._m_mesh.translate(QVector3D(0, 0, work._m_position.z() - position_.z()));
    QMutexLocker lock(&model_->_m_mutex);
    model_->_m_mesh.copyFrom(work._m_mesh);
    model_->resetSlicePreprocess(true);
    model_->setBufferDirty(true);
}

bool DigHoleJob::refuseDrilling_()
{
    delete plug_;
    plug_ = nullptr;
    errorText = failureText();
    return false;
}

QVector3D DigHoleJob::positiveShift_(const Model& work)
{
    const QVector3D lowest = work._m_position + QVector3D(0, 0, work._m_lift) + work._m_boxMin;
    QVector3D shift;
    for (int k = 0; k < 3; ++k)
        shift[k] = lowest[k] < 1.0f ? 1.0f - lowest[k] : 0.0f;
    return shift;
}

DigHoleJob::WeldedShape DigHoleJob::weldedShape_(Model* model)
{
    ModelStruct welded(weldTolerance);
    welded.model = model;
    welded.build();
    welded.labelComponents();
    WeldedShape shape;
    shape.shells = welded.componentCount;
    auto pointOf = [&welded](int32_t vertex) {
        const QVector3D& p = welded.vertices[size_t(vertex)];
        return std::array<float, 3>{p.x(), p.y(), p.z()};
    };
    // The key holds the edge's two vertices; the ends go in by position, so
    // that another welding's numbering gives the same pair.
    for (const auto& edge : welded.edges)
        if (edge.second->tris.size() != 2)
            shape.unsharedEdges.insert(
                std::minmax(pointOf(int32_t(edge.first >> 32)), pointOf(int32_t(edge.first & 0xffffffffu))));
    return shape;
}

void DigHoleJob::refineNearHole_(Model* work) const
{
    std::vector<SelectionRefiner::Triangle> triangles;
    std::vector<bool> near;
    MeshIterator it(&work->_m_mesh);
    SelectionRefiner::Triangle t;
    const float bound = std::max(shortestRefineEdge, params_.size * refineShare);
    bool needed = false;
    while (it.nextLiveTriangle(t.data())) {
        Box3f box;
        printerHelper::triangleBoundingBox(t[0], t[1], t[2], box);
        const bool inBox = box.intersects(cutter_.box);
        for (int i = 0; inBox && !needed && i < 3; ++i)
            needed = (t[size_t(i)] - t[size_t((i + 1) % 3)]).length() > bound;
        triangles.push_back(t);
        near.push_back(inBox);
    }
    if (!needed)
        return;
    const std::vector<SelectionRefiner::Triangle> refined = SelectionRefiner::refine(triangles, near, bound);
    work->clearMesh();
    for (const SelectionRefiner::Triangle& r : refined)
        work->_m_mesh.addTriangle(r[0], r[1], r[2]);
    // No recentring: the cutter is built in the mesh's coordinates as they are.
    work->_m_mesh.finalizeVertices();
    work->updateBoundingBox();
}

std::unique_ptr<Model> DigHoleJob::makeCutterModel_(const Model& work, double depth) const
{
    auto cutter = std::make_unique<Model>(QString());
    cutter->_m_position = work._m_position;
    cutter->_m_lift = work._m_lift;
    const DigHoleCutter::TriangleList solid = cutter_.solid(depth);
    for (size_t i = 0; i + 2 < solid.size(); i += 3)
        cutter->_m_mesh.addTriangle(solid[i], solid[i + 1], solid[i + 2]);
    cutter->_m_mesh.finalizeVertices();
    cutter->updateBoundingBox();
    return cutter;
}


void DigHoleJob::applyToModel_(const DigHoleSurfaceCut& cut, const MeshTopology& topology)
{
    QMutexLocker lock(&model_->_m_mutex);
    ElementMesh& mesh = model_->_m_mesh;
    mesh.switchToNewElement();
    for (const auto& patch : cut.patches)
        for (DigHoleTriTreeData* t : patch)
            if (t->state == DigHoleTriTreeData::RemoveWhole || t->state == DigHoleTriTreeData::Crossed) {
                t->state = DigHoleTriTreeData::Removed;
                mesh.removeTriangle(topology.triangles[size_t(t->index)].source);
            }
    for (const DigHoleTriangle& t : cut.newTriangles)
        mesh.addTriangle(t.corners[0], t.corners[1], t.corners[2]);
    // Model-space corners at the old placement, which the frames go on
    // drawing until finish() recentres the mesh on the GUI thread.
    mesh.finalizeVertices();
    model_->setBufferDirty(true);
    model_->resetSlicePreprocess(true);
}

void DigHoleJob::makePlugModel_(const DigHoleSurfaceCut& cut)
{
    plug_ = new Model(model_->_m_name + QStringLiteral("_plug"));
    for (const DigHoleTriangle& t : cut.plugTriangles)
        plug_->_m_mesh.addTriangle(t.corners[0], t.corners[1], t.corners[2]);
    // Where it was drilled out; the follow-up layout places it on the plate.
    plug_->_m_position = position_;
    plug_->_m_lift = lift_;
    plug_->finishMeshUpdate(false, true);
}

namespace {

// The extent a support part is tested by, by its kind.
Box3f partBox(const SupportPart& part)
{
    Box3f box = Box3f::fromTwoPoints(part.start, part.end, false);
    switch (part.type) {
    case TopBall:
    case TailBall:
        box = Box3f::fromPoint(0.5f * (part.start + part.end));
        box.expand(part.sizeStart);
        break;
    case SmallPillar:
        box.expand(part.sizeStart);
        break;
    default:
        // Tips by their ends; other kinds by their own ends too, not by
        // whatever was tested before them.
        break;
    }
    return box;
}

} // namespace

void DigHoleJob::removeHitSupports_(SceneEdit& edit) const
{
    SupportGroup* group = SupportSetPort::instance()->findSupportGroup(model_->_m_id);
    if (!group)
        return;
    Box3f hole;
    hole.setEmpty();
    for (int j = 0; j < cutter_.segmentCount; ++j) {
        hole.extend(cutter_.firstHits[size_t(j)]);
        hole.extend(cutter_.lastHits[size_t(j)]);
    }
    hole.expand(0.1);
    SceneEdit::SupportRemoval removal;
    removal.modelId = model_->_m_id;
    std::vector<SupportPart*> doomed;
    {
        QMutexLocker lock(&group->mutex);
        QVector<SupportPart*> hit;
        for (SupportPart* part : qAsConst(group->parts))
            if (partBox(*part).intersects(hole))
                hit.append(part);
        if (hit.isEmpty())
            return;
        QVector<SupportPart*> joined, released;
        group->collectConnectedParts(hit, joined);
        group->releaseConnectedParts(hit, released);
        for (int i = 0; i < group->parts.size(); ++i) {
            SupportPart* part = group->parts[i];
            if (hit.contains(part) || joined.contains(part)) {
                removal.parts.push_back({i, part});
                doomed.push_back(part);
            }
        }
    }
    group->removeParts(doomed, false);
    emit group->statusBatChangeSig();
    edit.supportRemovals.push_back(std::move(removal));
}

void DigHoleJob::putBackUndrilled_()
{
    // A hole refused or stopped leaves the model as it was, its turn and
    // scale not baked.
    if (!baked_ || !isLiveModel(model_))
        return;
    GuiRenderLock frame;
    before_->restoreInto(model_);
}

void DigHoleJob::finish(SceneEdit& edit)
{
    if (!changed_ || !isLiveModel(model_)) {
        putBackUndrilled_();
        if (!errorText.isEmpty()) {
            // After the done slot has shown the text.
            WindowOpHub* view = WindowOpHub::getInstance();
            QMetaObject::invokeMethod(
                view, [view] { view->setProgressText(QStringLiteral("@@:delay:%1").arg(messageDelayMs)); },
                Qt::QueuedConnection);
        }
        return;
    }
    settleEditedPlacement(model_, true);
    edit.addChange(model_, before_);
    if (plug_) {
        ModelSet* scene = ModelSet::getInstance();
        plug_->_m_id = scene->newModelId();
        plug_->_m_displayName = scene->uniqueName(model_->_m_displayName + QStringLiteral("_plug"));
        plug_->_m_colour = plug_->_m_baseColour = model_->_m_baseColour;
        plug_->_m_selected = plug_->_m_listSelected = false;
        plug_->saveLoadedSize();
        scene->addModel(plug_);
        edit.noteAdded(plug_);
        plug_ = nullptr;
    }
    removeHitSupports_(edit);
    emit WindowOpHub::getInstance()->updateRequestSig();
}
