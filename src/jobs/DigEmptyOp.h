#pragma once

#include <QHash>
#include <QVector>

#include "jobs/ToolsBase.h"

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

    // What a run applied to one model, so that undo takes back that only.
    struct ModelEdit
    {
        int backups = 0;      // mesh backups pushed (cut and result)
        bool applied = false; // the inner surface was added
    };

    DigEmptyOp();

    // "params" with six comma-separated fields (thickness mm, precision %,
    // side, fill flag, fill density %, infill kind), or the two-field form
    // (type = side, value = thickness). Refuses values out of range.
    bool gatherOperation(OperationRecord& record, QString type, QString value) override;
    void redo(OperationRecord& record) override;
    void undo(OperationRecord& record) override;

    // Called by the job on the GUI thread with what it did to each model.
    void recordEdits(qint64 runId, const QVector<ModelEdit>& edits);

    float precision = 0.5f;
    int infillKind = -1;
    bool fillFlag = false;
    float fillDensity = 0.0f;
    bool twoFieldForm = false;

private:
    bool parseSixFields_(const QString& value, double& thickness, int& side);
    void gatherSelection_(OperationRecord& record);

    qint64 nextRunId_ = 1;
    QHash<qint64, QVector<ModelEdit>> edits_;
};
