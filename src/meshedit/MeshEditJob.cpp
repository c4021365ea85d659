#include "meshedit/MeshEditJob.h"

#include "core/Model.h"
#include "meshedit/MeshEditOperation.h"
#include "view/LoadedFileListModel.h"
#include "tools/OperationHelpers.h"

MeshEditJob::MeshEditJob(MeshEditOperation* operation, const OperationRecord& rec, const QString& jobName)
    : record(rec), op(operation), runKey(qint64(rec.params[MeshEditOperation::runKeySlot]))
{
    name = jobName;
}

void MeshEditJob::finish(SceneEdit&) {}

void MeshEditJob::done_Slot(Job* dat)
{
    SceneEdit edit;
    finish(edit);
    if (!edit.empty())
        refreshViewAfterTransform(); // the status line and panels follow the new meshes
    if (op)
        op->closeRun(runKey, std::move(edit));
    MeshEditOperation::finishJob(this, refreshModelList, layoutFollowUp);
    dat->deleteLater();
}

void MeshEditJob::deselect(LoadedFileListModel* list, Model* model)
{
    list->selectModel(model, false);
    model->_m_selected = model->_m_listSelected = false;
}
