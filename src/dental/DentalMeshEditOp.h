#pragma once

#include <QHash>
#include <QSet>
#include <QVector>

#include <vector>

#include "layout/LayoutTarget.h"
#include "tools/ToolsBase.h"

class DentalMeshEditJob;
class Model;
struct SimpleVertexBackup;

// Base of the dental operations that edit their target models' meshes in a
// job and keep each model's undo on a backup list of the model's own (one
// list per operation, so a model carries each edit at most once). The target
// is the current model, or every model in the select-all state; with neither
// there is nothing to run. Each request gets a run key, so that undo takes
// the edit off exactly the models that run edited, also when the undo comes
// while the job is still queued.
class DentalMeshEditOp : public ToolsBase
{
public:
    using BackupList = QVector<SimpleVertexBackup*>;

    // Record slot that carries the run key.
    static constexpr int runKeySlot = 0;

    void redo(OperationRecord& record) override;
    void undo(OperationRecord& record) override;

    // GUI thread, from the job's done slot: the models the run edited.
    void finishRun(qint64 runKey, std::vector<LayoutTarget> edited);

    // The model's backup list of this operation; while it is not empty the
    // model carries the edit already.
    const BackupList& backupsOf(const Model* model) const;

protected:
    DentalMeshEditOp(const QString& name, BackupList Model::*backups);

    // Sets the record's target model and run key; false when nothing is meant.
    bool gatherTarget(OperationRecord& record);
    virtual DentalMeshEditJob* makeJob(const OperationRecord& record, qint64 runKey) = 0;

private:
    void restore_(const std::vector<LayoutTarget>& edited) const;

    BackupList Model::*backups_;
    qint64 nextRunKey_ = 1;
    QHash<qint64, std::vector<LayoutTarget>> edited_;
    QSet<qint64> pending_;
    QSet<qint64> undoneWhilePending_;
};
