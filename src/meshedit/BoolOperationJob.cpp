#include "meshedit/BoolOperationJob.h"

#include <QDebug>
#include <QMutexLocker>

#include "core/Model.h"
#include "core/ModelSet.h"
#include "core/SimpleVertexBackup.h"
#include "core/ViewStatePort.h"
#include "geometry/TrisBoolOp.h"
#include "meshedit/BoolOperationOp.h"
#include "meshedit/BoolResultPlacement.h"
#include "meshedit/MeshSnapshot.h"
#include "view/LoadedFileListModel.h"

BoolOperationJob::BoolOperationJob(BoolOperationOp* operation, const OperationRecord& rec)
    : MeshEditJob(operation, rec, QStringLiteral("boolOperationJob")),
      boolOp_(std::make_unique<TrisBoolOp>()),
      kind_(operation->kind),
      srcIndex_(operation->srcIndex),
      destIndex_(operation->destIndex),
      keepSources_(operation->keepSources != 0),
      keepPosition_(operation->keepPosition != 0)
{
    // Copied now, so that a later request cannot change a queued run.
    refreshModelList = true;
    layoutFollowUp = keepSources_;
}

BoolOperationJob::~BoolOperationJob() = default;

void BoolOperationJob::exec()
{
    const std::vector<Model*> models = ModelSet::getInstance()->models();
    const int n = int(models.size());
    if (srcIndex_ >= n || destIndex_ >= n) {
        qDebug().noquote() << "#!!!!Error LINE " << __LINE__ << " FILE " << __FILE__ << "  FUNC: "
                           << "BoolOperationJob::exec";
        return;
    }
    if (n <= 1)
        return;
    first_ = models[size_t(srcIndex_)];
    second_ = models[size_t(destIndex_)];
    if (first_ == second_ || first_ != record.model)
        return; // the scene changed since the request: nothing to combine
    firstBefore_ = std::make_shared<MeshSnapshot>();
    firstBefore_->take(first_);
    secondBefore_ = std::make_shared<MeshSnapshot>();
    secondBefore_->take(second_);
    result_ = keepSources_ ? new Model(*first_, true) : first_;
    // Baked here as the boolean would, so that the sources are taken as it
    // combines them.
    result_->applyTransform(false, nullptr, nullptr);
    second_->applyTransform(false, nullptr, nullptr);
    BoolResultPlacement placement;
    if (keepPosition_)
        placement.takeSources(result_, second_);
    boolOp_->run(result_, second_, kind_);
    if (keepPosition_ && !placement.restore(result_))
        qWarning("boolean: the result's place over the plate could not be found; it stays centred");
    QMutexLocker lock(&result_->_m_mutex);
    // Undo goes through the run's snapshots; the kernel's own record is not needed.
    clearBackupStack(&result_->_m_boolBackups);
    if (!keepPosition_) {
        result_->_m_position.setX(0.0f);
        result_->_m_position.setY(0.0f);
    }
    result_->resetSlicePreprocess(true);
    if (keepSources_)
        result_->saveLoadedSize();
    ran_ = true;
}

void BoolOperationJob::finish(SceneEdit& edit)
{
    if (!ran_)
        return;
    ModelSet* scene = ModelSet::getInstance();
    LoadedFileListModel* list = LoadedFileListModel::getInstance();
    if (keepSources_) {
        // Made on the worker: its id and name are checked against the scene as it is now.
        result_->_m_id = scene->newModelId();
        scene->addModel(result_);
        edit.added.push_back(result_);
        edit.addChange(second_, secondBefore_);
        deselect(list, first_);
        deselect(list, second_);
    } else {
        edit.addChange(first_, firstBefore_);
        edit.addChange(second_, secondBefore_);
        scene->removeModel(second_);
        edit.removed.push_back(second_);
        ViewStatePort* view = ViewStatePort::instance();
        if (view->currentModel == second_)
            view->currentModel = nullptr;
    }
    emit ViewStatePort::instance()->updateRequestSig();
}
