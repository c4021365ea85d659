#include "meshedit/DigHoleJob.h"

#include <QMetaObject>
#include <QMutexLocker>

#include <algorithm>

#include "core/MeshTopology.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "core/SupportSetPort.h"
#include "meshedit/DigHoleOp.h"
#include "meshedit/MeshSnapshot.h"
#include "support/SupportGroup.h"
#include "support/SupportPart.h"
#include "support/SupportPartType.h"
#include "tools/OperationHelpers.h"
#include "view/WindowOpPara.h"

namespace {

// How long a failure stays in the progress line.
constexpr int messageDelayMs = 3000;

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
    params_.viewUp = WindowOpPara::getInstance()->viewRotateMatrix.inverted().mapVector(QVector3D(0, 1, 0));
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
    model_->applyTransform(false, nullptr, nullptr);
    if (cancelRequested)
        return;
    setProgress(0.1f);
    changed_ = drill_();
    if (changed_)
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
    if (result == DigHoleSurfaceCut::Missed)
        errorText = failureText();
    if (result != DigHoleSurfaceCut::Done || cancelRequested)
        return false;
    if (keepHole_)
        makePlugModel_(cut);
    applyToModel_(cut, topology);
    return true;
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
    model_->finishMeshUpdate(false, true);
    model_->resetSlicePreprocess(true);
}

void DigHoleJob::makePlugModel_(const DigHoleSurfaceCut& cut)
{
    plug_ = new Model(model_->_m_name + QStringLiteral("_plug"));
    for (const DigHoleTriangle& t : cut.plugTriangles)
        plug_->_m_mesh.addTriangle(t.corners[0], t.corners[1], t.corners[2]);
    // Where it was drilled out; the follow-up layout places it on the plate.
    QMutexLocker lock(&model_->_m_mutex);
    plug_->_m_position = model_->_m_position;
    plug_->_m_lift = model_->_m_lift;
    lock.unlock();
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

void DigHoleJob::finish(SceneEdit& edit)
{
    if (!changed_ || !isLiveModel(model_)) {
        if (!errorText.isEmpty()) {
            // After the done slot has shown the text.
            WindowOpPara* view = WindowOpPara::getInstance();
            QMetaObject::invokeMethod(
                view, [view] { view->setProgressText(QStringLiteral("@@:delay:%1").arg(messageDelayMs)); },
                Qt::QueuedConnection);
        }
        return;
    }
    edit.addChange(model_, before_);
    if (plug_) {
        ModelSet* scene = ModelSet::getInstance();
        plug_->_m_id = scene->newModelId();
        plug_->_m_displayName = scene->uniqueName(model_->_m_displayName + QStringLiteral("_plug"));
        plug_->_m_colour = plug_->_m_baseColour = model_->_m_baseColour;
        plug_->_m_selected = plug_->_m_listSelected = false;
        plug_->saveLoadedSize();
        scene->addModel(plug_);
        edit.added.push_back(plug_);
        plug_ = nullptr;
    }
    removeHitSupports_(edit);
    emit WindowOpPara::getInstance()->updateRequestSig();
}
