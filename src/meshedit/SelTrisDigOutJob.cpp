/*
 * Cuts the selected patches out of one model in two stages. exec() bakes the model, matches the
 * mask to its triangles, cuts them, builds one new model per piece and gives the source the
 * triangles that are left. finish() then records the mesh change and adds the pieces to the scene.
 * The stages share pieces_ and before_; an early return in exec() leaves pieces_ empty, which
 * finish() takes as no change.
 */
#include "meshedit/SelTrisDigOutJob.h"

#include "core/Model.h"
#include "core/ModelSet.h"
#include "core/ViewStatePort.h"
#include "geometry/PatchCutter.h"
#include "meshedit/MeshSnapshot.h"
#include "meshedit/SelTrisDigOutOp.h"
#include "scene/AreaSelectData.h"
#include "tools/OperationHelpers.h"

SelTrisDigOutJob::SelTrisDigOutJob(SelTrisDigOutOp* operation, const OperationRecord& rec, QVector<char> mask)
    : MeshEditJob(operation, rec, QStringLiteral("selTrisDigOutJob")),
      model_(rec.model),
      depth_(operation->depth),
      mask_(std::move(mask))
{
    refreshModelList = true;
    layoutFollowUp = true;
}

SelTrisDigOutJob::~SelTrisDigOutJob() = default;

void SelTrisDigOutJob::exec()
{
    if (!isLiveModel(model_))
        return;
    // The pieces are new models of the cut triangles, without the source's
    // pending turn and scale: the source is baked first, so that they are
    // cut from the shape the user sees.
    QVector3D position;
    float lift = 0.0f;
    std::shared_ptr<MeshSnapshot> before = bakeBeforeNewModels(model_, position, lift);
    if (!before)
        return;
    std::vector<PatchCutter::Triangle> triangles;
    std::vector<bool> selected;
    if (!takeSelectedTriangles(model_, mask_, triangles, selected))
        return; // the mesh changed since the selection was taken
    std::vector<std::vector<PatchCutter::Triangle>> pieces;
    std::vector<PatchCutter::Triangle> rest;
    PatchCutter::cut(triangles, selected, depth_, pieces, rest);
    // Returns before replaceWholeMesh(), so the source does not get rest as its mesh.
    if (pieces.empty())
        return;
    for (size_t n = 0; n < pieces.size(); ++n) {
        // For a source named cube the pieces are cube_digOut_0, cube_digOut_1 and so on; finish()
        // derives the display name from this.
        auto* piece = new Model(model_->_m_name + QStringLiteral("_digOut_") + QString::number(n));
        for (const auto& t : pieces[n])
            piece->_m_mesh.addTriangle(t[0], t[1], t[2]);
        piece->_m_position = position;
        piece->_m_lift = lift;
        piece->finishMeshUpdate(false, true);
        piece->saveLoadedSize();
        pieces_.push_back(piece);
    }
    before_ = replaceWholeMesh(model_, rest, std::move(before));
}

void SelTrisDigOutJob::finish(SceneEdit& edit)
{
    // The mask goes by triangle slot, so it no longer fits a mesh that exec() has replaced.
    AreaSelectData::getInstance()->reset();
    if (!isLiveModel(model_)) {
        qDeleteAll(pieces_); // never joined the scene
        return;
    }
    if (pieces_.empty())
        return;
    edit.addChange(model_, before_);
    ModelSet* scene = ModelSet::getInstance();
    for (Model* piece : pieces_) {
        // Id and name are taken only as the piece joins the scene, which may have changed since
        // exec() built it.
        piece->_m_id = scene->newModelId();
        piece->_m_displayName = scene->uniqueName(piece->_m_name);
        scene->addModel(piece);
        edit.noteAdded(piece);
    }
    emit ViewStatePort::instance()->updateRequestSig();
}
