#pragma once

#include <QPointer>
#include <QVector3D>
#include <QVector>

#include <array>
#include <memory>
#include <vector>

#include "core/ModelSetHold.h"
#include "jobs/Job.h"
#include "jobs/OperationRecord.h"
#include "meshedit/SceneEdit.h"

class LoadedFileListModel;
class MeshEditOperation;
class MeshSnapshot;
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

    using Triangle = std::array<QVector3D, 3>;
    // The model's live triangles and, for each, whether the selection mask
    // (one entry a triangle slot, taken with the selection) holds it; read
    // under the model's lock. False when the mesh changed since the mask was
    // taken.
    static bool takeSelectedTriangles(Model* model, const QVector<char>& mask, std::vector<Triangle>& triangles,
                                      std::vector<bool>& selected);
    // Gives the model these triangles as its whole mesh, dropping its
    // area-selection backups and keeping a hollow's cavity marked; returns the mesh it had, for the undo step, or
    // `before` where the caller took that earlier (ahead of a bake).
    static std::shared_ptr<MeshSnapshot> replaceWholeMesh(Model* model, const std::vector<Triangle>& triangles,
                                                          std::shared_ptr<MeshSnapshot> before = {});

    // Bakes the model's pending turn and scale on the GUI thread, where the
    // window reads the placement, before new models are made of its
    // triangles (the bake keeps every triangle in its slot, so a selection
    // or a pick still names the same ones); gives the placement they start
    // from, and the mesh the model had, for the undo step. Null when the
    // model left the scene.
    static std::shared_ptr<MeshSnapshot> bakeBeforeNewModels(Model* model, QVector3D& position, float& lift);

    OperationRecord record;
    QPointer<MeshEditOperation> op;
    qint64 runKey;

private:
    // Made with the job on the GUI thread: a model the user deletes while
    // the run works on it stays allocated until the job is gone, and the
    // finish sees it deleted and leaves it be.
    ModelSetHold sceneHold_;
};
