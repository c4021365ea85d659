/*
 * Checks an "autoLayoutPro" request, turns it and the current settings into packer values, and
 * queues a job that works with them. gatherOperation keeps these values in the operation's own
 * fields rather than in the record, and redo hands them to a new job, so a run uses the values of
 * the last accepted request.
 */
#include "layout/AutoLayoutProOp.h"

#include <QStringList>

#include "core/ViewStatePort.h"
#include "jobs/JobSequence.h"
#include "layout/AutoLayoutProJob.h"
#include "layout/LayoutLog.h"
#include "settings/CurrentMachinePara.h"
#include "settings/GlobalParaPort.h"

AutoLayoutProOp* AutoLayoutProOp::getInstance()
{
    static AutoLayoutProOp* instance = new AutoLayoutProOp();
    return instance;
}

AutoLayoutProOp::AutoLayoutProOp() : ToolsBase(QStringLiteral("autoLayoutPro")) {}

bool AutoLayoutProOp::gatherOperation(OperationRecord&, QString type, QString value)
{
    if (type != QLatin1String("params"))
        return false;
    const QStringList fields = value.split(QLatin1Char(','));
    if (fields.size() < 2) {
        qCWarning(layoutLog) << "autoLayoutPro: the value needs the rectangle flag and the anchor:" << value;
        return false;
    }
    const CurrentMachinePara* machine = CurrentMachinePara::getInstance();
    const GlobalParaPort* global = GlobalParaPort::instance();
    const float w = float(machine->machineWidth), d = float(machine->machineDepth);
    Box2f area;
    if (global->getBLayoutPlatformPlacement()) {
        // One margin, the left offset, holds for all four sides: depth 100 with margin 10 runs
        // from -40 to 40.
        const float m = global->getLayoutPlatformOffsetLeft();
        area.minX = m - w / 2, area.minY = m - d / 2, area.maxX = w / 2 - m, area.maxY = d / 2 - m;
    } else {
        area.minX = global->getLayoutPlatformOffsetLeft() - w / 2;
        area.minY = global->getLayoutPlatformOffsetBottom() - d / 2;
        area.maxX = w / 2 - global->getLayoutPlatformOffsetRight();
        area.maxY = d / 2 - global->getLayoutPlatformOffsetTop();
    }
    // Margins as wide as the plate leave nothing to lay out on.
    if (!(area.minX < area.maxX) || !(area.minY < area.maxY)) {
        qCWarning(layoutLog) << "autoLayoutPro: the layout margins leave no room on the plate";
        return false;
    }
    // Fields are written only from here on, after the last check, so a refused request leaves the
    // earlier values whole.
    packRectangles = fields.at(0).toInt(nullptr, 10) != 0;
    const int a = fields.at(1).toInt(nullptr, 10);
    // Only 0 and 1 pass through; other numbers, negative ones included, become 2, while text that
    // is no number reads as 0.
    anchor = a == 0 || a == 1 ? a : 2;
    plateArea = area;
    const float s = global->getLayoutSpacing();
    // Spacing never falls below 0.5: a setting of 0.2 gives 0.5, and 3 stays 3.
    spacing = s > 0.5f ? s : 0.5f;
    fixedRotation = global->getBLayoutFixRotationAngle();
    // Degrees become radians, so 45 gives about 0.785; without fixed rotation the step is 0.
    rotationStep = fixedRotation ? float(double(global->getLayoutFixRotationAngle()) * 3.141592653589793 / 180.0) : 0.0f;
    // Strategy 0 means a single try; otherwise the configured count holds, but at least 1.
    tryCount = global->getLayoutStrategy() != 0 ? std::max(1, global->getLayoutTryCnt()) : 1;
    return true;
}

void AutoLayoutProOp::redo(OperationRecord&)
{
    // The constructor copies the settings at once, before the job is queued.
    auto* job = new AutoLayoutProJob(this);
    ViewStatePort* view = ViewStatePort::instance();
    connect(job, &Job::doneSig, job, &AutoLayoutProJob::saveDone_Slot);
    connect(job, &Job::pogressSig, view, &ViewStatePort::setProgressValue);
    connect(job, &Job::infoSig, view, &ViewStatePort::setProgressText);
    // Queued last, so that the done and progress signals already have their receivers when the job
    // runs.
    JobSequence::getInstance()->addJob(job);
}

// No earlier places are kept for a run, so undo leaves the models where they are.
void AutoLayoutProOp::undo(OperationRecord&) {}
