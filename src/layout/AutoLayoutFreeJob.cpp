/*
 * Packs the live models of the scene on the worker thread and writes the new places back on the
 * GUI thread. exec fills targets and placements as parallel lists, and saveDone_Slot asks the
 * operation whether the run is still wanted before it applies them. When the run is recorded, the
 * places found before the move go back to the operation under the run's key, where its undo takes
 * them.
 */
#include "layout/AutoLayoutFreeJob.h"

#include <QDebug>
#include <QMutexLocker>

#include <cmath>

#include "core/Model.h"
#include "core/ModelSet.h"
#include "core/ViewStatePort.h"
#include "layout/AutoLayoutFreeOp.h"
#include "layout/LayoutFitNote.h"
#include "layout/LayoutRandom.h"
#include "settings/CurrentMachinePara.h"

AutoLayoutFreeJob::AutoLayoutFreeJob(AutoLayoutFreeOp* op, const QString& method, qint64 runKey, bool keepPlaces)
    : methodText(method), op_(op), runKey_(runKey), keepPlaces_(keepPlaces)
{
    name = QStringLiteral("autoLayoutFreeJob");
    reportProgress = true;
    const CurrentMachinePara* machine = CurrentMachinePara::getInstance();
    settings.method = SideLayoutPacker::parseMethod(methodText);
    settings.plateWidth = float(machine->machineWidth);
    settings.plateDepth = float(machine->machineDepth);
    settings.minDistance = machine->autoLayoutMinDistance;
}

void AutoLayoutFreeJob::exec()
{
    for (Model* model : ModelSet::getInstance()->models()) {
        const LayoutTarget target(model);
        if (target.live())
            targets.push_back(target);
    }
    std::vector<LayoutPart> parts;
    std::vector<LayoutTarget> kept;
    for (const LayoutTarget& target : targets) {
        // Baking comes before part(), so the packer sees the shape with its pending transform
        // applied. The scene may drop the model meanwhile, hence the second live check.
        target.bake();
        if (!target.live())
            continue;
        kept.push_back(target);
        parts.push_back(target.part());
    }
    // Leaves out the dropped models, so that targets[i], parts[i] and placements[i] speak of the
    // same model.
    targets.swap(kept);
    // Every run parks from the same seed: the same scene is laid out the
    // same way each time, what does not fit included.
    LayoutRandom random;
    SideLayoutPacker packer(settings, random);
    laidOut = packer.run(parts, placements);
    didNotFit = packer.didNotFitCount();
}

void AutoLayoutFreeJob::saveDone_Slot(Job* dat)
{
    // Asked before laidOut is looked at: finishRun also takes the key out of the pending set,
    // which has to happen for a failed run too. If the operation is gone, the result is still
    // applied.
    const bool wanted = !op_ || op_->finishRun(runKey_);
    if (wanted && laidOut) {
        applyPlacements_();
        emit ViewStatePort::instance()->updateRequestSig();
        LayoutFitNote::report(didNotFit > 0 ? tr("%n model(s) did not fit on the plate and were placed beside it.",
                                                  nullptr, didNotFit)
                                              : QString());
    }
    if (reportProgress && std::fabs(progress) >= 0.01f) {
        progress = 0.0f;
        emit pogressSig(0.0f);
    }
    // Deferred, because this slot is still running on the job.
    dat->deleteLater();
}

void AutoLayoutFreeJob::applyPlacements_()
{
    std::vector<AutoLayoutFreeOp::ModelPlace> places;
    {
        // The render pass may be drawing the models being moved.
        QMutexLocker frame(&ViewStatePort::renderMutex());
        for (size_t i = 0; i < targets.size() && i < placements.size(); ++i) {
            Model* model = targets[i].live();
            if (!model)
                continue;
            QMutexLocker lock(&model->_m_mutex);
            // Kept before anything is written and before the Untouched test, so undo also restores
            // models this run left alone.
            if (keepPlaces_)
                places.push_back({targets[i], model->_m_position, model->_m_rotationSteps});
            const LayoutPlacement& placement = placements[i];
            if (placement.status == LayoutPlacement::Untouched)
                continue;
            model->_m_position.setX(placement.position.x());
            model->_m_position.setY(placement.position.y());
            // The angle only decides whether to turn: each value but 0 adds the same step of 180.
            if (placement.angle != 0.0f)
                model->addRotationStep(2, 180.0f);
        }
    }
    // finishRun has already cleared the pending key, so a later undo goes straight to these
    // places.
    if (keepPlaces_ && op_)
        op_->keepPlaces(runKey_, std::move(places));
}
