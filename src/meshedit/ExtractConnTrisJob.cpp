#include "meshedit/ExtractConnTrisJob.h"

#include <QMutexLocker>

#include "core/MeshElement.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "core/ViewStatePort.h"
#include "geometry/TriangleAdjacency.h"
#include "meshedit/ExtractConnTrisOp.h"
#include "meshedit/InnerShellKeeper.h"
#include "meshedit/MeshEditLog.h"
#include "meshedit/MeshSnapshot.h"
#include "tools/OperationHelpers.h"

namespace {

constexpr int removedTriangle = int(MeshElement::removedFlag >> 28);

// The live triangles of the mesh and, per global slot, its place among them (-1: removed).
void readTriangles(ElementMesh& mesh, std::vector<TriangleAdjacency::Triangle>& out, std::vector<int>& placeOfSlot)
{
    const int slotCount = int(mesh.triangleCount());
    placeOfSlot.assign(size_t(slotCount), -1);
    for (int i = 0; i < slotCount; ++i) {
        TriangleAdjacency::Triangle t;
        QVector3D normal;
        int flags = 0;
        mesh.triangleAt(i, t.data(), &normal, &flags);
        if (flags == removedTriangle)
            continue;
        placeOfSlot[size_t(i)] = int(out.size());
        out.push_back(t);
    }
}

// The remaining triangles keep their model-space corners here, so the view
// may draw them in the old placement until settleEditedPlacement() runs: the
// placement and the box are read without the model's lock and may only
// change on the GUI thread. A hollow's cavity stays marked. Takes the
// model's lock.
void replaceMesh(Model* model, const std::vector<TriangleAdjacency::Triangle>& triangles,
                 const std::vector<bool>& keep)
{
    InnerShellKeeper cavity;
    cavity.note(model);
    {
        QMutexLocker lock(&model->_m_mutex);
        model->clearMesh();
        for (size_t t = 0; t < triangles.size(); ++t)
            if (keep[t])
                model->_m_mesh.addTriangle(triangles[t][0], triangles[t][1], triangles[t][2]);
        model->_m_mesh.finalizeVertices();
        model->setBufferDirty(true);
        model->resetSlicePreprocess(true);
    }
    cavity.regroup(model);
}

} // namespace

ExtractConnTrisJob::ExtractConnTrisJob(ExtractConnTrisOp* operation, const OperationRecord& rec, bool prepare)
    : MeshEditJob(operation, rec, QStringLiteral("extractConnTrisJob")), prepare_flag_(prepare), model_(rec.model)
{
    refreshModelList = true;
}

ExtractConnTrisJob::~ExtractConnTrisJob() = default;

void ExtractConnTrisJob::exec()
{
    if (!isLiveModel(model_))
        return;
    if (prepare_flag_)
        prepare_();
    else
        extract_();
}

void ExtractConnTrisJob::prepare_()
{
    emit infoSig(tr("Initial extracted connected triangles..."));
    setProgress(0.02f);
    std::vector<TriangleAdjacency::Triangle> triangles;
    std::vector<int> placeOfSlot;
    QMutexLocker lock(&model_->_m_mutex);
    readTriangles(model_->_m_mesh, triangles, placeOfSlot);
    TriangleAdjacency adjacency;
    adjacency.build(triangles);
    qCDebug(meshEditLog) << "sszz " << triangles.size();
    if (adjacency.liveCount() == int(triangles.size()))
        return;
    lock.unlock();
    before_ = std::make_shared<MeshSnapshot>();
    before_->take(model_);
    std::vector<bool> keep(triangles.size());
    for (size_t t = 0; t < triangles.size(); ++t)
        keep[t] = adjacency.marks()[t] != TriangleAdjacency::Duplicate;
    replaceMesh(model_, triangles, keep);
    changed_ = true;
}

void ExtractConnTrisJob::extract_()
{
    // The triangle the pointer was on when the step was asked for, when it
    // was on this model (-1 otherwise).
    const int slot = record.extraValue.integer;
    qCDebug(meshEditLog) << "extract from slot" << slot;
    if (slot < 0)
        return;
    // The piece is a new model without the source's pending turn and scale:
    // the source is baked first, so that the piece keeps the shape the user sees.
    QVector3D position;
    float lift = 0.0f;
    std::shared_ptr<MeshSnapshot> before = bakeBeforeNewModels(model_, position, lift);
    if (!before)
        return;
    std::vector<TriangleAdjacency::Triangle> triangles;
    std::vector<int> placeOfSlot;
    {
        QMutexLocker lock(&model_->_m_mutex);
        readTriangles(model_->_m_mesh, triangles, placeOfSlot);
    }
    if (size_t(slot) >= placeOfSlot.size())
        return;
    TriangleAdjacency adjacency;
    adjacency.build(triangles);
    const int start = placeOfSlot[size_t(slot)];
    qCDebug(meshEditLog) << "pick oriFaceIdx " << start;
    const std::vector<int> piece = adjacency.connectedFrom(start);
    qCDebug(meshEditLog) << "bfsList.size() " << piece.size();
    if (piece.empty() || int(piece.size()) == adjacency.liveCount())
        return;
    std::vector<bool> keep(triangles.size(), true);
    for (size_t t = 0; t < triangles.size(); ++t)
        keep[t] = adjacency.marks()[t] != TriangleAdjacency::Duplicate;
    extracted_ = new Model(model_->_m_name + QStringLiteral("_extract"));
    // Its own colour, not a highlight the source shows just now.
    extracted_->_m_colour = extracted_->_m_baseColour = model_->_m_baseColour;
    for (int t : piece) {
        keep[size_t(t)] = false;
        const auto& c = triangles[size_t(t)];
        extracted_->_m_mesh.addTriangle(c[0], c[1], c[2]);
    }
    // It stays where it was on the plate.
    extracted_->_m_position = position;
    extracted_->_m_lift = lift;
    extracted_->finishMeshUpdate(false, true);
    extracted_->saveLoadedSize();
    before_ = std::move(before);
    replaceMesh(model_, triangles, keep);
    changed_ = true;
}

void ExtractConnTrisJob::finish(SceneEdit& edit)
{
    if (!changed_ || !isLiveModel(model_)) {
        delete extracted_; // never joined the scene
        return;
    }
    // The rest is centred on its own box and stands on the plate again.
    settleEditedPlacement(model_, false);
    edit.addChange(model_, before_);
    if (extracted_) {
        ModelSet* scene = ModelSet::getInstance();
        extracted_->_m_id = scene->newModelId();
        scene->addModel(extracted_);
        edit.noteAdded(extracted_);
    }
    emit ViewStatePort::instance()->updateRequestSig();
}
