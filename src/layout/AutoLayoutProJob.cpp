/*
 * Packs all shown models, selected or not, with the node-packing layout and applies the result on
 * the GUI thread. The constructor copies the operation's settings, exec bakes and collects the
 * models into parallel target and part lists, and saveDone_Slot walks targets and placements by
 * the same index.
 */
#include "layout/AutoLayoutProJob.h"

#include <QMutexLocker>

#include <cmath>

#include "core/Model.h"
#include "core/ModelSet.h"
#include "core/ViewStatePort.h"
#include "layout/AutoLayoutProOp.h"
#include "layout/LayoutFitNote.h"
#include "layout/LayoutLog.h"
#include "settings/CurrentMachinePara.h"
#include "support/ShownSelectedModels.h"

// The owner is read only here and no pointer to it is kept, so a request accepted while the job
// waits in the queue does not change this run.
AutoLayoutProJob::AutoLayoutProJob(const AutoLayoutProOp* owner)
{
    name = QStringLiteral("autoLayoutProJob");
    reportProgress = true;
    settings.packRectangles = owner->packRectangles;
    settings.anchor = owner->anchor;
    settings.plateMinX = owner->plateArea.minX;
    settings.plateMinY = owner->plateArea.minY;
    settings.plateMaxX = owner->plateArea.maxX;
    settings.plateMaxY = owner->plateArea.maxY;
    settings.machineDepth = float(CurrentMachinePara::getInstance()->machineDepth);
    settings.spacing = owner->spacing;
    settings.rotationStep = owner->rotationStep;
    settings.fixedRotation = owner->fixedRotation;
    settings.tryCount = owner->tryCount;
}

void AutoLayoutProJob::exec()
{
    qCDebug(layoutLog) << "auto layout pro";
    std::vector<LayoutPart> parts;
    const std::vector<Model*> models = ModelSet::getInstance()->models();
    const ShownSelectedModels flags = ShownSelectedModels::read(models);
    for (Model* model : models) {
        const LayoutTarget target(model);
        // Hidden models are left out altogether, so the packer does not know of the room they
        // take.
        if (!target.live() || !flags.shown(model))
            continue;
        target.bake();
        LayoutPart part = target.part();
        // A model dropped during the bake must enter neither list, or the indexes would no longer
        // match.
        if (!target.live())
            continue;
        targets.push_back(target);
        parts.push_back(std::move(part));
    }
    // laidOut stays false here, so the done slot only resets the progress and deletes the job.
    if (parts.empty())
        return;
    NodeLayoutPacker packer(settings);
    laidOut = packer.run(parts, placements);
    didNotFit = packer.didNotFitCount();
    qCDebug(layoutLog) << "put end !";
}

void AutoLayoutProJob::saveDone_Slot(Job* dat)
{
    if (laidOut) {
        for (size_t i = 0; i < targets.size() && i < placements.size(); ++i) {
            const LayoutPlacement& placement = placements[i];
            if (placement.status == LayoutPlacement::Untouched)
                continue;
            // Models that did not fit are turned and placed this way too, unlike in AutoLayoutJob,
            // which only shifts them.
            targets[i].turnAndPlace(placement.angle, placement.position);
        }
        emit ViewStatePort::instance()->updateRequestSig();
        LayoutFitNote::report(didNotFit > 0 ? tr("%n model(s) did not fit on the plate and were placed beside it.",
                                                  nullptr, didNotFit)
                                              : QString());
    }
    if (reportProgress && std::fabs(progress) >= 0.01f) {
        progress = 0.0f;
        emit pogressSig(0.0f);
    }
    dat->deleteLater();
}
