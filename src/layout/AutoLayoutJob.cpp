/*
 * Lays out the selected models around the unselected ones that stand on the plate. The constructor
 * turns the request fields and the current settings into packer settings, exec collects and packs
 * the shown models on the worker thread, and the done slot moves them on the GUI thread. targets
 * and placements are matched by index, so a model enters both the target and the part list or
 * neither. laidOut tells the done slot whether there are places to apply or only a message to
 * show.
 */
#include "layout/AutoLayoutJob.h"

#include <QMutexLocker>

#include <cmath>

#include "core/Model.h"
#include "core/ModelSet.h"
#include "core/ViewStatePort.h"
#include "layout/LayoutFitNote.h"
#include "layout/LayoutLog.h"
#include "layout/LayoutRandom.h"
#include "settings/CurrentMachinePara.h"
#include "settings/GlobalParaPort.h"
#include "support/ShownSelectedModels.h"

AutoLayoutJob::AutoLayoutJob(const QStringList& values) : params(values)
{
    name = QStringLiteral("autoLayoutJob");
    reportProgress = true;
    readSettings_();
}

void AutoLayoutJob::readSettings_()
{
    settings.boxMode = params.value(0).toInt(nullptr, 10) != 0;
    // The request's alignment numbers differ from the packer's: 0 becomes 2, 1 becomes 0, 2
    // becomes 1 and the rest become 3. The request "1,2" therefore gives boxMode true and
    // alignMode 1.
    switch (params.value(1).toInt(nullptr, 10)) {
    case 0:
        settings.alignMode = 2;
        break;
    case 1:
        settings.alignMode = 0;
        break;
    case 2:
        settings.alignMode = 1;
        break;
    default:
        settings.alignMode = 3;
        break;
    }
    const CurrentMachinePara* machine = CurrentMachinePara::getInstance();
    const GlobalParaPort* global = GlobalParaPort::instance();
    const float w = float(machine->machineWidth), d = float(machine->machineDepth);
    settings.machineWidth = w;
    settings.machineDepth = d;
    if (global->getBLayoutPlatformPlacement()) {
        // Here the left offset serves as the margin on all four sides. The plate is centred on the
        // origin, so a width of 200 with a margin of 10 runs from -90 to 90.
        const float m = global->getLayoutPlatformOffsetLeft();
        settings.plateMinX = m - w / 2, settings.plateMinY = m - d / 2;
        settings.plateMaxX = w / 2 - m, settings.plateMaxY = d / 2 - m;
    } else {
        // Each side has its own margin: width 200 with left 5 and right 15 runs from -95 to 85.
        settings.plateMinX = global->getLayoutPlatformOffsetLeft() - w / 2;
        settings.plateMinY = global->getLayoutPlatformOffsetBottom() - d / 2;
        settings.plateMaxX = w / 2 - global->getLayoutPlatformOffsetRight();
        settings.plateMaxY = d / 2 - global->getLayoutPlatformOffsetTop();
    }
    settings.spacing = global->getLayoutSpacing();
    settings.fixedAngle = global->getBLayoutFixRotationAngle();
    settings.fixedAngleStep = global->getLayoutFixRotationAngle();
}

void AutoLayoutJob::exec()
{
    qCDebug(layoutLog) << "autolayout_pro";
    std::vector<LayoutPart> parts;
    const float x0 = settings.plateMinX, y0 = settings.plateMinY, x1 = settings.plateMaxX, y1 = settings.plateMaxY;
    const std::vector<Model*> models = ModelSet::getInstance()->models();
    const ShownSelectedModels flags = ShownSelectedModels::read(models);
    for (Model* model : models) {
        const LayoutTarget target(model);
        if (!target.live() || !flags.shown(model))
            continue;
        target.bake();
        LayoutPart part = target.part();
        // Checked again because the model may have left the scene during the bake; its part is
        // then dropped before it reaches the lists.
        if (!target.live())
            continue;
        part.fixed = !flags.selected(model);
        if (part.fixed) {
            // Unselected models take part only where they stand on the plate.
            const QVector2D centre = part.position + (part.boxMin + part.boxMax) * 0.5f;
            // The box is relative to the position: at x 80 with a box from -10 to 30 the centre is
            // at 90. A centre exactly on the edge still counts as on the plate. A model outside is
            // neither moved nor an obstacle.
            if (centre.x() < x0 || centre.x() > x1 || centre.y() < y0 || centre.y() > y1)
                continue;
        }
        targets.push_back(target);
        parts.push_back(std::move(part));
    }
    // Every run parks from the same seed: the same scene is laid out the
    // same way each time, what does not fit included.
    LayoutRandom random;
    HullLayoutPacker packer(settings, random, this);
    laidOut = packer.run(parts, placements);
    didNotFit = packer.didNotFitCount();
    // The done slot tells the user the same, since laidOut stays false.
    if (!laidOut)
        qCWarning(layoutLog) << "autoLayout_pro: the layout margins leave no room on the plate";
}

void AutoLayoutJob::autoLayoutJobDone_Slot(Job* dat)
{
    if (laidOut) {
        for (size_t i = 0; i < targets.size() && i < placements.size(); ++i) {
            const LayoutPlacement& placement = placements[i];
            if (placement.status == LayoutPlacement::Untouched)
                continue;
            if (placement.status == LayoutPlacement::Placed) {
                // Only placed models take the packer's angle; parked ones keep their rotation and
                // height below.
                targets[i].turnAndPlace(placement.angle, placement.position);
                continue;
            }
            // Parked: only moved, neither turned nor recentred.
            if (Model* model = targets[i].live()) {
                // The render mutex is taken before the model's, the same order as in
                // AutoLayoutFreeJob; taking them the other way round in one place could deadlock.
                QMutexLocker frame(&ViewStatePort::renderMutex());
                QMutexLocker lock(&model->_m_mutex);
                model->_m_position.setX(placement.position.x());
                model->_m_position.setY(placement.position.y());
            }
        }
        emit ViewStatePort::instance()->updateRequestSig();
        LayoutFitNote::report(didNotFit > 0 ? tr("%n model(s) did not fit on the plate and were placed beside it.",
                                                  nullptr, didNotFit)
                                              : QString());
    } else {
        // AutoLayoutOp::redo connects this signal to the view's progress text.
        emit infoSig(tr("The layout margins leave no room on the plate."));
    }
    // Progress that is still near 0 needs no reset signal.
    if (reportProgress && std::fabs(progress) >= 0.01f) {
        progress = 0.0f;
        emit pogressSig(0.0f);
    }
    dat->deleteLater();
}
