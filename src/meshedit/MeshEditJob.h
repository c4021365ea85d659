#pragma once

#include <QPointer>

#include "jobs/Job.h"
#include "jobs/OperationRecord.h"
#include "meshedit/SceneEdit.h"

class LoadedFileListModel;
class MeshEditOperation;
class Model;

// Base of the mesh-edit jobs. exec runs on the worker thread and may only
// compute and edit the meshes of its models under their locks; finish runs
// in the done slot on the GUI thread and makes the visible changes (models
// in and out of the scene, panels), noting them in the run's SceneEdit.
class MeshEditJob : public Job
{
    Q_OBJECT
public:
    MeshEditJob(MeshEditOperation* op, const OperationRecord& record, const QString& jobName);

    // How the shared done behaviour ends this job.
    bool refreshModelList = false;
    bool layoutFollowUp = false;

public slots:
    // GUI thread, after exec: finish, hand the run back, then delete the job.
    void done_Slot(Job* dat);

protected:
    virtual void finish(SceneEdit& edit);

    // Takes a model a finished edit replaced out of the list's and the
    // scene's selection.
    static void deselect(LoadedFileListModel* list, Model* model);

    OperationRecord record;
    QPointer<MeshEditOperation> op;
    qint64 runKey;
};
