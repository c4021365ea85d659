#pragma once

#include <QHash>

#include "meshedit/SceneEdit.h"
#include "tools/ToolsBase.h"

class AreaSelectData;
class Job;

// Base of the mesh-edit operations whose work runs as a job on the worker
// thread. Each request gets a run key (kept in the record); the job's done
// slot hands the run's scene changes back here, on the GUI thread. Undo takes
// exactly that run back, also when it arrives while the job is still queued
// (the run is then reverted as soon as it is done), and a redo from the
// history puts the stored result back instead of computing it again. A run
// that changed nothing (a failure, a miss, a cancel) marks its record
// invalid, so that undo and redo pass over it. What a run keeps (mesh
// copies, models taken out of the scene) lives as long as its record is in
// the history; a run without a record keeps nothing.
class MeshEditOperation : public ToolsBase
{
    Q_OBJECT
public:
    explicit MeshEditOperation(const QString& name);

    // Record slot that carries the run key.
    static constexpr int runKeySlot = 5;

    void undo(OperationRecord& record) override;
    void forgetRecord(const OperationRecord& record, bool undone) override;

    // Done slot side: the run of that key is over with these changes.
    void closeRun(qint64 key, SceneEdit edit);

    // Whether a run is still queued or running (for tests and the panel).
    bool hasPendingRuns() const;
    // Runs kept for the history (for tests and benchmarks).
    int keptRunCount() const { return runs_.size(); }

    // Progress, info text and the follow-ups every done slot shares.
    static void finishJob(Job* job, bool refreshModelList, bool layoutFollowUp);

protected:
    // True inside a new request's redo, false for a redo from the history.
    static bool isFirstRun();
    // Starts a run: gives the record its key. GUI thread.
    qint64 openRun(OperationRecord& record);
    // Redo from the history: puts the run's stored result back.
    void replayRun(const OperationRecord& record);
    // Connects the job to its done slot and the progress display, and queues it.
    void queueJob(Job* job);
    // The redo of an operation on the selected triangles. From the history it
    // replays the run and gives null; for a new request it gives the area
    // selection, its mask naming the selected slots of the mesh (the
    // highlighted triangles back in their elements), or null when the
    // record's model is gone or is no longer the selected one.
    AreaSelectData* selectionOfNewRun(OperationRecord& record);

private:
    struct Run
    {
        bool pending = true;
        bool undone = false;
        // No record will ever undo or redo it: it is let go once it is done.
        bool forgotten = false;
        SceneEdit edit;
    };
    // Frees what the run keeps; the scene stays as the run's side says.
    void letGo_(QHash<qint64, Run>::iterator run);

    QHash<qint64, Run> runs_;
    qint64 nextKey_ = 1;
};
