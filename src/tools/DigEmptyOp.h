#pragma once

#include <QHash>
#include <QPointer>
#include <QVector>

#include <memory>

#include "tools/ToolsBase.h"

class DigEmptyJob;
class DigEmptyKeptCoordinates;
class Model;

// "digEmpty": hollows the selected models to a shell of the chosen wall
// thickness, in one background job. Shell sides: 0 the wall lies inside the
// surface, 1 the model is replaced by its inner surface turned outward, 2 as
// 0 with the lowest 0.2 mm cut off and the bottom rebuilt flat.
class DigEmptyOp : public ToolsBase
{
    Q_OBJECT
public:
    enum Side { inner = 0, outer = 1, bottom = 2 };
    static constexpr op_type_t operationType = 23;
    static constexpr double minThickness = 0.1;
    static constexpr double maxThickness = 50.0;

    // The model's marks of an inner shell, which the automatic supports read
    // to leave the cavity alone.
    struct CavityMarks
    {
        bool hollowed = false;
        int innerShellFirst = -1;
        int innerShellLast = -1;

        static CavityMarks of(const Model& model);
        void writeInto(Model& model) const;
    };

    // What a run applied to one model, so that undo takes back that only.
    struct ModelEdit
    {
        int backups = 0;      // mesh backups pushed (cut and result)
        bool applied = false; // the inner surface was added
        // As they were before the run: an earlier hollow's cavity is still
        // there when this one fails or is undone.
        CavityMarks marksBefore;
        // The coordinates the undo writes back once the backups are undone.
        std::shared_ptr<const DigEmptyKeptCoordinates> kept;
    };

    DigEmptyOp();
    ~DigEmptyOp() override;

    // "params" with six comma-separated fields (thickness mm, precision %,
    // side, fill flag, fill density %, infill kind), or the two-field form
    // (type = side, value = thickness). Refuses values out of range.
    bool gatherOperation(OperationRecord& record, QString type, QString value) override;
    void redo(OperationRecord& record) override;
    void undo(OperationRecord& record) override;
    void forgetRecord(const OperationRecord& record, bool undone) override;

    // Called by the job on the GUI thread with what it did to each model.
    // A run undone while it was still queued or running is taken back here.
    void recordEdits(qint64 runId, const QVector<ModelEdit>& edits);

    // The cell model the tiled infill kinds repeat, loaded on first use from
    // the resource folder; empty when the file is missing.
    Model* infillCellModel();
    static QString infillCellModelName() { return QStringLiteral("infill_model_cut.stl"); }

    float precision = 0.5f;
    int infillKind = -1;
    bool fillFlag = false;
    float fillDensity = 0.0f;
    bool twoFieldForm = false;

private:
    bool parseSixFields_(const QString& value, double& thickness, int& side);
    void gatherSelection_(OperationRecord& record);
    void revert_(const OperationRecord& record, const QVector<ModelEdit>& edits);
    static void restorePlacement_(Model& model, const ModelEdit& edit, bool placed);

    // A run whose job has not reported yet.
    struct PendingRun
    {
        QPointer<DigEmptyJob> job;
        bool undone = false;
        OperationRecord record;
    };

    qint64 nextRunId_ = 1;
    // A step's latest run, by the id of its first run, which its record
    // keeps: the proxy hands redo a copy of the record, so a redo's own id
    // would not reach the undo that follows it.
    QHash<qint64, qint64> latestRun_;
    QHash<qint64, QVector<ModelEdit>> edits_;
    QHash<qint64, PendingRun> pending_;
    std::unique_ptr<Model> infillCellModel_;
};
