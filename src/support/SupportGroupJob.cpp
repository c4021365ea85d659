// The support group as the job that generates a model's supports, and the
// raft built alone when a model enters support mode without supports.
#include "support/SupportGroup.h"

#include <QMutexLocker>

#include <cmath>
#include <utility>

#include "core/Model.h"
#include "core/SupportSetPort.h"
#include "core/SupportUndoRecord.h"
#include "core/ViewStatePort.h"
#include "jobs/GuiThreadBake.h"
#include "settings/MessagePort.h"
#include "support/RaftBuilder.h"
#include "support/SupportEngine.h"
#include "support/SupportEnginePrepareJob.h"
#include "support/SupportPara.h"
#include "support/SupportPart.h"
#include "support/SupportPartType.h"

void SupportGroup::prepareAutoSupportRun(bool wholeModel)
{
    ViewStatePort* view = ViewStatePort::instance();
    // Requests repeat: the connections must not pile up with them.
    connect(this, &Job::doneSig, this, &SupportGroup::supportAddDone_Slot, Qt::UniqueConnection);
    connect(this, &Job::pogressSig, view, &ViewStatePort::setProgressValue, Qt::UniqueConnection);
    connect(this, &Job::infoSig, view, &ViewStatePort::setProgressText, Qt::UniqueConnection);
    if (engine)
        engine->wholeModel = wholeModel;
    // Taken before a previous run's hold goes, which might free models.
    ModelSetHold fresh;
    sceneHold_ = std::move(fresh);
}

void SupportGroup::exec()
{
    if (!engine)
        return;
    engine->busy = true;
    // The new supports must not mix with old ones a frame was to clear.
    waitForPendingClear();
    SupportSetPort::instance()->clearUndoRedoList();
    QSet<SupportPart*> before;
    {
        QMutexLocker lock(&mutex);
        before = QSet<SupportPart*>(parts.begin(), parts.end());
    }
    runAddedParts.clear();
    engine->refresh(modelId);
    if (!cancelRequested)
        engine->runAutoSupport();
    // A cancel that comes once the parts are built only stops the passes
    // after them; the parts stay and must go with the run's undo step.
    {
        QMutexLocker lock(&mutex);
        for (SupportPart* part : parts)
            if (!before.contains(part))
                runAddedParts.push_back(part);
    }
    engine->reportingJob = nullptr;
    engine->busy = false;
}

void SupportGroup::supportAddDone_Slot(Job* job)
{
    // Let go when the slot returns: the last hold's release may free a
    // deleted model, and with it this group.
    const std::optional<ModelSetHold> runHold = std::exchange(sceneHold_, std::nullopt);
    const bool cancelled = job && job->cancelRequested;
    if (cancelled) {
        job->cancelRequested = false;
        if (engine) {
            engine->prepared = false;
            engine->ready = false;
        }
        if (reportProgress)
            emit infoSig(QString());
    }
    SupportSetPort* editor = SupportSetPort::instance();
    // One undo step takes the whole run back.
    if (!runAddedParts.empty()) {
        SupportUndoRecord record;
        record.kind = SupportUndoRecord::partsAdded;
        record.modelId = modelId;
        record.parts.push_back(runAddedParts);
        record.automaticRun = true;
        runAddedParts.clear();
        editor->pushUndoRecord(record);
    }
    if (engine)
        editor->clearAreaSupportPoints(engine->model);
    reportPointsWithoutTip_();
    if (engine && !ViewStatePort::instance()->isSupportMode)
        engine->releaseWorkingData();
    editor->restoreRealTimeAdd();
    if (reportProgress && std::fabs(progress) >= 0.01f) {
        progress = 0.0f;
        emit pogressSig(0.0f);
    }
    emit statusBatChangeSig();
    // Queued last: preparing runs on the job thread and rebuilds the working
    // data this slot releases; queued earlier, both threads freed that data
    // at once, and a release after the preparing undid it.
    if (cancelled && engine)
        (new SupportEnginePrepareJob(modelId))->start();
}

void SupportGroup::reportPointsWithoutTip_()
{
    if (!engine || engine->pointsWithoutTip <= 0)
        return;
    const int count = engine->pointsWithoutTip;
    engine->pointsWithoutTip = 0;
    MessagePort::instance()->showInfo(
        tr("Auto support"),
        tr("%n support point(s) could not be given a support; they stay unsupported.", nullptr, count), {},
        nullptr);
}

// The window draws the model at its lift and the user may move it meanwhile,
// so the lift is raised, and the platform level read, where the window runs.
// The level is the group's from then on, also when the raise moved it.
float SupportGroup::raiseOverRaft_(Model* owner, float raftThickness)
{
    // A model removed meanwhile keeps the level last known.
    float platform = platformLevel;
    changeOnGuiThread(owner, [this, raftThickness, &platform](Model* m) {
        if (raftThickness > m->_m_lift)
            m->_m_lift = raftThickness;
        platform = -m->_m_position.z() - m->_m_lift;
        platformLevel = platform;
        return true;
    });
    return platform;
}

void SupportGroup::buildRaftOnly()
{
    {
        QMutexLocker lock(&mutex);
        if (!parts.isEmpty())
            return;
    }
    const SupportPara* para = SupportPara::getInstance();
    Model* owner = model();
    if (para->raftShape != QLatin1String("None") && owner) {
        {
            QMutexLocker lock(&mutex);
            for (int i = parts.size() - 1; i >= 0; --i) {
                if (parts[i]->type != RaftPiece)
                    continue;
                delete parts[i];
                parts.removeAt(i);
            }
        }
        const float platform = raiseOverRaft_(owner, float(para->raftThickness));
        RaftBuilder().build(owner, false, 10000, platform);
        collectRaftOutlines(platform);
    }
    emit ViewStatePort::instance()->updateRequestSig();
}
