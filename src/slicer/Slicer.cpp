/*
 * Turns a slice request into a queued run: it judges the parameters, copies the scene, checks the
 * fit, then hands scene and settings to the main job. Bad parameters, a scene that does not fit or
 * a busy job end the request; in the second case the user is asked, and a yes calls
 * startSlice(true). The fit check bakes the very scene object that the job gets afterwards. The
 * constructor connects the job's progress to the view.
 */
#include "slicer/Slicer.h"

#include "settings/CommandRecorderPort.h"
#include "settings/MessagePort.h"
#include "core/CommonUtils.h"
#include "core/ElementMesh.h"
#include "slicer/SavingStatePort.h"
#include "jobs/JobSequence.h"
#include "settings/CurrentMachinePara.h"
#include "slicer/SlicerLog.h"
#include "slicer/SliceRunSettings.h"
#include "slicer/SliceScene.h"
#include "slicer/SlicerJob.h"
#include "core/ViewStatePort.h"

#include <algorithm>
#include <cfloat>

Slicer* Slicer::getInstance()
{
    static Slicer* instance = new Slicer;
    return instance;
}

Slicer* Slicer::existing_ = nullptr;

void Slicer::stopSpeedUpTimer()
{
    // The constructor sets existing_, so a call made before the first getInstance() finds null and
    // does nothing.
    if (existing_)
        existing_->speedUpTimer.stop();
}

Slicer::Slicer()
{
    existing_ = this;
    speedUpTimer.setSingleShot(true);
    // Fires once, 90 seconds after the latest start().
    speedUpTimer.setInterval(90000);
    SlicerJob* job = SlicerJob::getInstance();
    connect(job, &Job::doneSig, job, &SlicerJob::slicerDone_Slot);
    ViewStatePort* view = ViewStatePort::instance();
    connect(job, &Job::pogressSig, view, &ViewStatePort::setProgressValue);
    connect(job, &Job::infoSig, view, &ViewStatePort::setProgressText);
    connect(&speedUpTimer, &QTimer::timeout, this, &Slicer::questionForSlicerSpeedUp);
}

void Slicer::startSlice(bool bForce)
{
    if (!CurrentMachinePara::getInstance()->parameterRationalityJudge()) {
        qCWarning(slicerLog) << "Slicer::startSlice" << 139 << "inconsistent print parameters";
        return;
    }
    // The run reads only these copies, never the live scene or settings.
    const std::shared_ptr<SliceScene> scene = SliceScene::capture();
    // With bForce the fit is not checked, and the scene reaches the job still unbaked.
    if (!bForce && checkOutOfBounds(*scene))
        return;
    CommandRecorderPort::instance()->record("startSlice", QString(), true);
    SlicerJob* job = SlicerJob::getInstance();
    // Comes before setRunSettings(), so that a running job keeps the settings and scene it started
    // with.
    if (job->running || SavingStatePort::instance()->saving)
        return;
    job->setRunSettings(SliceRunSettings::capture(), scene);
    JobSequence* queue = JobSequence::getInstance();
    queue->cancelCurrentJob(QString());
    queue->addJob(job);
    if (ViewStatePort::instance()->firstFramePainted)
        speedUpTimer.start();
}

bool Slicer::sceneOutOfBounds(const float printable[4], float machineHeight)
{
    return sceneOutOfBounds(*SliceScene::capture(), printable, machineHeight);
}

bool Slicer::sceneOutOfBounds(SliceScene& scene, const float printable[4], float machineHeight)
{
    // The fit is that of the placed copies, as the run will slice them.
    scene.bake();
    // With these reversed extremes a scene without items makes every comparison at the end false
    // and so counts as inside.
    float minX = FLT_MAX, minY = FLT_MAX, maxX = -FLT_MAX, maxY = -FLT_MAX, maxZ = -FLT_MAX;
    for (const SliceScene::Item& item : scene.items) {
        // The model's box is taken as centred on its position: size 40 at x 80 reaches from 60 to
        // 100, which still fits a right limit of 100.
        const QVector3D c = item.position, size = item.boxSize;
        minX = std::min(minX, c.x() - size.x() / 2);
        maxX = std::max(maxX, c.x() + size.x() / 2);
        minY = std::min(minY, c.y() - size.y() / 2);
        maxY = std::max(maxY, c.y() + size.y() / 2);
        maxZ = std::max(maxZ, c.z() + item.lift + size.z() / 2);
        for (const SliceScene::Support& support : item.supports) {
            QVector3D lo, hi;
            support.mesh->boundingBox(&lo, &hi);
            // A reversed box, low above high, has no extent and must not widen the outline.
            if (lo.x() > hi.x())
                continue;
            minX = std::min(minX, c.x() + lo.x());
            maxX = std::max(maxX, c.x() + hi.x());
            minY = std::min(minY, c.y() + lo.y());
            maxY = std::max(maxY, c.y() + hi.y());
            // The supports' top is measured without the lift.
            maxZ = std::max(maxZ, c.z() + hi.z());
        }
    }
    return printable[0] > minX || maxX > printable[1] || printable[2] > minY || maxY > printable[3]
           || maxZ > machineHeight;
}

bool Slicer::checkOutOfBounds(SliceScene& scene)
{
    const CurrentMachinePara* m = CurrentMachinePara::getInstance();
    // Filling just the fields that printableRect() reads spares a full capture() with its walk
    // inputs.
    SliceRunSettings plate;
    plate.machineWidth = float(m->machineWidth);
    plate.machineDepth = float(m->machineDepth);
    plate.buildAreaOffsetEnable = m->bBuildAreaOffsetEnable;
    plate.buildAreaOffsetLeft = float(m->buildAreaOffsetLeft);
    plate.buildAreaOffsetRight = float(m->buildAreaOffsetRight);
    plate.buildAreaOffsetTop = float(m->buildAreaOffsetTop);
    plate.buildAreaOffsetBottom = float(m->buildAreaOffsetBottom);
    float rect[4];
    plate.printableRect(rect);
    if (!sceneOutOfBounds(scene, rect, float(m->machineHeight)))
        return false;
    // A yes starts again from a new capture, so the run gets the scene as it stands at the answer,
    // not the copy checked here.
    MessagePort::instance()->showYesNo(
        tr("Out Of Bounds"), tr("The model has exceeded the printing platform, do you want to continue?"),
        [](void*) { Slicer::getInstance()->startSlice(true); }, [](void*) {}, nullptr);
    return true;
}

void Slicer::questionForSlicerSpeedUp()
{
    ViewStatePort::instance()->setProgressText(
        makeLinkText(tr(" {Is the slicing time too long?}"), QStringLiteral("@CMD:SHOW_SLICER_OPTION")));
}
