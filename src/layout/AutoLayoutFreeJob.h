#pragma once

#include <QPointer>
#include <QString>

#include <vector>

#include "core/ModelSetHold.h"
#include "jobs/Job.h"
#include "layout/LayoutPlacement.h"
#include "layout/LayoutTarget.h"
#include "layout/SideLayoutPacker.h"

class AutoLayoutFreeOp;

// One run of "autoLayout": on the worker thread it bakes every live model's
// pending transform and packs the models with the side and centre layout;
// the new places are written on the GUI thread when the job is done, each
// model under its lock and only while the scene still holds it.
class AutoLayoutFreeJob : public Job
{
    Q_OBJECT
public:
    // The printer's values are taken now, on the GUI thread.
    AutoLayoutFreeJob(AutoLayoutFreeOp* op, const QString& methodText, qint64 runKey, bool keepPlaces);

    void exec() override;

    QString methodText;
    SideLayoutPacker::Settings settings;

    // Results of exec, read by the done slot.
    std::vector<LayoutTarget> targets;
    std::vector<LayoutPlacement> placements;
    bool laidOut = false;
    int didNotFit = 0;

public slots:
    // GUI thread: applies the result, resets the progress and deletes the job.
    void saveDone_Slot(Job* dat);

private:
    void applyPlacements_();

    QPointer<AutoLayoutFreeOp> op_;
    qint64 runKey_;
    bool keepPlaces_;
    // Made on the GUI thread with the job: no model the run reads is freed
    // before the job goes.
    ModelSetHold sceneHold_;
};
