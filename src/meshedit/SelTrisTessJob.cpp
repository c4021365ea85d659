#include "meshedit/SelTrisTessJob.h"

#include <QMutexLocker>

#include "core/MeshElement.h"
#include "core/Model.h"
#include "core/SimpleVertexBackup.h"
#include "core/ViewStatePort.h"
#include "geometry/SelectionRefiner.h"
#include "meshedit/MeshSnapshot.h"
#include "meshedit/SelTrisTessOp.h"
#include "tools/OperationHelpers.h"
#include "view/AreaSelectData.h"

SelTrisTessJob::SelTrisTessJob(SelTrisTessOp* operation, const OperationRecord& rec, QVector<char> mask)
    : MeshEditJob(operation, rec, QStringLiteral("selTrisTessJob")),
      model_(rec.model),
      length_(operation->edgeLength),
      mask_(std::move(mask))
{
}

SelTrisTessJob::~SelTrisTessJob() = default;

void SelTrisTessJob::exec()
{
    if (!isLiveModel(model_))
        return;
    constexpr int removed = int(MeshElement::removedFlag >> 28);
    std::vector<SelectionRefiner::Triangle> triangles;
    std::vector<bool> selected;
    {
        QMutexLocker lock(&model_->_m_mutex);
        const int slotCount = int(model_->_m_mesh.triangleCount());
        if (slotCount != mask_.size())
            return; // the mesh changed since the selection was taken
        for (int i = 0; i < slotCount; ++i) {
            SelectionRefiner::Triangle t;
            QVector3D normal;
            int flags = 0;
            model_->_m_mesh.triangleAt(i, t.data(), &normal, &flags);
            if (flags == removed)
                continue;
            triangles.push_back(t);
            selected.push_back(mask_[i] != 0);
        }
    }
    const std::vector<SelectionRefiner::Triangle> refined = SelectionRefiner::refine(triangles, selected, length_);
    before_ = std::make_shared<MeshSnapshot>();
    before_->take(model_);
    QMutexLocker lock(&model_->_m_mutex);
    clearBackupStack(&model_->_m_areaSelectBackups);
    model_->clearMesh();
    for (const auto& t : refined)
        model_->_m_mesh.addTriangle(t[0], t[1], t[2]);
    model_->_m_mesh.finalizeVertices();
    model_->resetSlicePreprocess(true);
    model_->setBufferDirty(true);
    changed_ = true;
}

void SelTrisTessJob::finish(SceneEdit& edit)
{
    AreaSelectData::getInstance()->reset();
    if (changed_ && isLiveModel(model_))
        edit.addChange(model_, before_);
    emit ViewStatePort::instance()->updateRequestSig();
}
