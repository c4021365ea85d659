#pragma once

#include <QMap>
#include <QMatrix4x4>
#include <QSet>
#include <QString>
#include <QVector3D>

#include <vector>

#include "core/Model.h"
#include "layout/LayoutTarget.h"
#include "tools/ToolsBase.h"

// "autoLayout": arranges every model of the scene on the plate with the side
// and centre layout, in one background job. The layout panel asks for
// "X-Side", "Y-Side" or "Centered"; the program itself runs "Default" after
// loads and many other operations, unrecorded, so that new models find a
// place next to those already placed. Undo puts every model of the run back
// where that run found it.
class AutoLayoutFreeOp : public ToolsBase
{
    Q_OBJECT
public:
    static constexpr op_type_t operationType = 18;
    // Where the record keeps its run's key.
    static constexpr int runKeySlot = 0;

    static AutoLayoutFreeOp* getInstance();

    // Accepts only the type "method"; the value is the method's name.
    bool gatherOperation(OperationRecord& record, QString type, QString value) override;
    void redo(OperationRecord& record) override;
    void undo(OperationRecord& record) override;

    // One model's place before a run.
    struct ModelPlace
    {
        LayoutTarget target;
        QVector3D position;
        std::vector<RotationStep> rotationSteps;
    };

    // Called on the GUI thread when the run's job is done: false when the
    // run was undone meanwhile, and then it must change nothing.
    bool finishRun(qint64 runKey);
    // The places of the run's models as the run found them, for its undo.
    void keepPlaces(qint64 runKey, std::vector<ModelPlace> places);

    // Value of the last accepted request.
    QString methodText;

private:
    AutoLayoutFreeOp();

    // Undo keeps this many runs at most; the oldest go first.
    static constexpr int maxKeptRuns = 1000;

    qint64 nextRunKey_ = 1;
    QSet<qint64> pending_;
    QSet<qint64> undoneWhilePending_;
    QMap<qint64, std::vector<ModelPlace>> places_;
};
