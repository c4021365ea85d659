#pragma once

#include <QStringList>

#include <vector>

#include "core/ModelSetHold.h"
#include "jobs/Job.h"
#include "layout/HullLayoutPacker.h"
#include "layout/LayoutPlacement.h"
#include "layout/LayoutTarget.h"

// One run of "autoLayout_pro": on the worker thread it collects the visible
// models (selected ones move, unselected ones standing on the plate are
// obstacles), bakes their pending transforms and packs them with the
// hull-packing layout; the models are turned and moved on the GUI thread
// when the job is done, each under its lock and only while the scene still
// holds it.
class AutoLayoutJob : public Job
{
    Q_OBJECT
public:
    // Settings and printer values are taken now, on the GUI thread.
    explicit AutoLayoutJob(const QStringList& params);

    void exec() override;

    QStringList params;
    HullLayoutPacker::Settings settings;

    std::vector<LayoutTarget> targets;
    std::vector<LayoutPlacement> placements;
    bool laidOut = false;
    int didNotFit = 0;

public slots:
    // GUI thread: applies the result, resets the progress and deletes the job.
    void autoLayoutJobDone_Slot(Job* dat);

private:
    void readSettings_();

    // Made on the GUI thread with the job: no model the run reads is freed
    // before the job goes.
    ModelSetHold sceneHold_;
};
