#include "meshedit/SelTrisDigOutJob.h"

#include <QMutexLocker>

#include "core/MeshElement.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "core/SimpleVertexBackup.h"
#include "core/ViewStatePort.h"
#include "geometry/PatchCutter.h"
#include "meshedit/MeshSnapshot.h"
#include "meshedit/SelTrisDigOutOp.h"
#include "tools/OperationHelpers.h"
#include "view/AreaSelectData.h"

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
    constexpr int removed = int(MeshElement::removedFlag >> 28);
    std::vector<PatchCutter::Triangle> triangles;
    std::vector<bool> selected;
    {
        QMutexLocker lock(&model_->_m_mutex);
        const int slotCount = int(model_->_m_mesh.triangleCount());
        if (slotCount != mask_.size())
            return; // the mesh changed since the selection was taken
        for (int i = 0; i < slotCount; ++i) {
            PatchCutter::Triangle t;
            QVector3D normal;
            int flags = 0;
            model_->_m_mesh.triangleAt(i, t.data(), &normal, &flags);
            if (flags == removed)
                continue;
            triangles.push_back(t);
            selected.push_back(mask_[i] != 0);
        }
    }
    std::vector<std::vector<PatchCutter::Triangle>> pieces;
    std::vector<PatchCutter::Triangle> rest;
    PatchCutter::cut(triangles, selected, depth_, pieces, rest);
    if (pieces.empty())
        return;
    for (size_t n = 0; n < pieces.size(); ++n) {
        auto* piece = new Model(model_->_m_name + QStringLiteral("_digOut_") + QString::number(n));
        for (const auto& t : pieces[n])
            piece->_m_mesh.addTriangle(t[0], t[1], t[2]);
        piece->_m_position = model_->_m_position;
        piece->_m_lift = model_->_m_lift;
        piece->finishMeshUpdate(false, true);
        piece->saveLoadedSize();
        pieces_.push_back(piece);
    }
    before_ = std::make_shared<MeshSnapshot>();
    before_->take(model_);
    QMutexLocker lock(&model_->_m_mutex);
    clearBackupStack(&model_->_m_areaSelectBackups);
    model_->clearMesh();
    for (const auto& t : rest)
        model_->_m_mesh.addTriangle(t[0], t[1], t[2]);
    model_->_m_mesh.finalizeVertices();
    model_->resetSlicePreprocess(true);
    model_->setBufferDirty(true);
}

void SelTrisDigOutJob::finish(SceneEdit& edit)
{
    AreaSelectData::getInstance()->reset();
    if (pieces_.empty() || !isLiveModel(model_))
        return;
    edit.addChange(model_, before_);
    ModelSet* scene = ModelSet::getInstance();
    for (Model* piece : pieces_) {
        piece->_m_id = scene->newModelId();
        piece->_m_displayName = scene->uniqueName(piece->_m_name);
        scene->addModel(piece);
        edit.added.push_back(piece);
    }
    emit ViewStatePort::instance()->updateRequestSig();
}
