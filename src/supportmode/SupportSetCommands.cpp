// Commands that change many supports or the whole support mode at once.
#include "support/UnsupportedPoints.h"
#include "supportmode/SupportSet.h"

#include "core/Model.h"
#include "core/ModelSet.h"
#include "jobs/JobSequence.h"
#include "scene/AreaSelectData.h"
#include "scene/AreaSelectPnts.h"
#include "scene/LoadedFileListModel.h"
#include "scene/ModelHintData.h"
#include "scene/MoveGizmoShow.h"
#include "scene/QmlSignalProxy.h"
#include "scene/WindowOpHub.h"
#include "settings/CommandRecorderPort.h"
#include "settings/MessagePort.h"
#include "support/SupportEngine.h"
#include "support/SupportGroup.h"
#include "support/SupportPara.h"
#include "support/SupportPart.h"
#include "support/SupportPartType.h"
#include "tools/SwitchToSupModeOp.h"
#include "tools/ToolsProxy.h"
#include "ui/SuspendDetectModel.h"

#include <QMutexLocker>
#include <QThread>

#include <algorithm>

namespace {

bool editable(const Model* model)
{
    return model && !model->_m_deleted && model->_m_selected && model->_m_visible;
}

} // namespace

void SupportSet::clearAll()
{
    CommandRecorderPort::instance()->record(QStringLiteral("removeAllSupport"), QString(), true);
    refreshAllGroups();
    const ModelSet* scene = ModelSet::getInstance();
    for (SupportGroup* group : groupsSnapshot()) {
        if (!editable(scene->getModelById(group->modelId)))
            continue;
        forgetEditHandlesIn_(group);
        group->clearSupports();
    }
    clearUndoRedoList();
    emit WindowOpHub::getInstance()->updateRequestSig();
}

int SupportSet::supportReplaceCheck()
{
    if (JobSequence::getInstance()->countJobs(QStringLiteral("supportGroup"), true) > 0)
        return -1;
    flushPendingRemovals();
    // Supports for an area keep the others.
    if (areaSelectionModel_())
        return 1;
    for (Model* model : ModelSet::getInstance()->models()) {
        if (!model || !model->_m_selected || !model->_m_visible)
            continue;
        SupportGroup* group = getSupportGroup(model->_m_id);
        QMutexLocker lock(&group->mutex);
        for (const SupportPart* part : group->parts)
            if (part->type != RaftPiece)
                return 0;
    }
    return 1;
}

bool SupportSet::anyModelChosen_() const
{
    if (areaSelectionModel_() || LoadedFileListModel::getInstance()->getSelectAll())
        return true;
    for (const Model* model : ModelSet::getInstance()->models())
        if (editable(model))
            return true;
    return false;
}

void SupportSet::tryToAutoSupport(bool addWhole_)
{
    // Without a chosen model the run would do nothing at all.
    if (!anyModelChosen_()) {
        MessagePort::instance()->showInfo(tr("Auto support"), tr("Please select a model first."), {}, nullptr);
        return;
    }
    const int check = supportReplaceCheck();
    if (check == 1)
        autoSupport(addWhole_);
    else if (check == 0)
        MessagePort::instance()->askDeleteSupport([this, addWhole_](void*) { autoSupport(addWhole_); }, nullptr);
}

void SupportSet::tryToClearAll()
{
    const int check = supportReplaceCheck();
    if (check == 1)
        clearAll();
    else if (check == 0)
        MessagePort::instance()->askDeleteSupport([this](void*) { clearAll(); }, nullptr);
}

void SupportSet::onZLiftChanged()
{
    const float lift = float(SupportPara::getInstance()->zLiftHeightInSupportMode);
    // A preview following the mouse was built down to the old plate and
    // holds nothing up.
    flushPendingRemovals();
    bool historyOnOldPlate = false;
    for (Model* model : ModelSet::getInstance()->models()) {
        if (!model || !model->_m_selected || !model->_m_visible)
            continue;
        // Its supports and raft were built down to the plate it stands
        // over: lifted further they would end in mid-air, lowered they would
        // reach through the plate. A model standing on supports keeps its
        // lift, as on leaving support mode; parts that go with the next
        // frame hold it no longer. A run under way builds down to the plate
        // it found as it started.
        if (SupportGroup* group = findSupportGroup(model->_m_id)) {
            if (group->engine && group->engine->busy)
                continue;
            QMutexLocker lock(&group->mutex);
            if (!group->clearPending && !group->parts.isEmpty())
                continue;
        }
        if (model->_m_lift == lift)
            continue;
        model->_m_lift = lift;
        historyOnOldPlate = historyOnOldPlate || undoListHolds_(model->_m_id);
    }
    // Supports that undo or redo would bring back end at the old plate, in
    // mid-air or below the new one: the steps go, as on leaving support mode.
    if (historyOnOldPlate)
        clearUndoRedoList();
    emit WindowOpHub::getInstance()->updateRequestSig();
}

bool SupportSet::undoListHolds_(int modelId) const
{
    std::lock_guard<std::recursive_mutex> lock(undoMutex);
    return std::any_of(undoRecords.begin(), undoRecords.end(),
                       [modelId](const SupportUndoRecord& record) { return record.modelId == modelId; });
}

void SupportSet::refreshAreaPoints_Slot()
{
    if (state == QLatin1String("delete") || state == QLatin1String("edit"))
        takeAreaPickedParts_();
    int modelId = -1;
    int count = 0;
    {
        QMutexLocker lock(&ViewStatePort::renderMutex());
        const AreaSelectData* selection = AreaSelectData::getInstance();
        const auto& points = selection->pointSets[selection->pointBuffer];
        if (selection->currentModel && !points.empty()) {
            modelId = selection->currentModel->_m_id;
            count = int(points.size());
        }
    }
    if (modelId == areaPointModelId && count == areaPointCount)
        return;
    areaPointModelId = modelId;
    areaPointCount = count;
    emit areaPointCount_Notify();
    QmlSignalProxy::getInstance()->statusBarAllChange();
}

void SupportSet::clearAreaPoints_()
{
    AreaSelectPnts::getInstance()->clear();
    QMetaObject::invokeMethod(this, &SupportSet::refreshAreaPoints_Slot, Qt::QueuedConnection);
}

void SupportSet::onModelLoaded(Model* model)
{
    WindowOpHub* view = WindowOpHub::getInstance();
    if (model && view->isSupportMode && view->uiMode != QLatin1String("preview"))
        model->_m_lift = float(SupportPara::getInstance()->zLiftHeightInSupportMode);
    emit view->updateRequestSig();
}

void SupportSet::autoSupport(bool addWhole_)
{
    JobSequence* queue = JobSequence::getInstance();
    if (queue->countJobs(QStringLiteral("supportGroup"), true) > 0)
        return;
    // With an area selection only its model gets a run, which supports the
    // area and keeps every other support; otherwise every run starts from
    // nothing.
    std::vector<Model*> models;
    if (Model* area = areaSelectionModel_()) {
        models.push_back(area);
    } else {
        clearAll();
        models = ModelSet::getInstance()->models();
    }
    if (models.empty())
        return;
    savedRealTimeAdd = mbRealTimeAddSup;
    mbRealTimeAddSup = false;
    CommandRecorderPort::instance()->record(addWhole_ ? QStringLiteral("autoSupportAll")
                                                      : QStringLiteral("autoSupportPlatform"),
                                            QString(), true);
    const bool everyModel = LoadedFileListModel::getInstance()->getSelectAll();
    for (Model* model : models) {
        // Deleted models get no run, even with every model chosen.
        if (!model || model->_m_deleted || (!everyModel && !editable(model)))
            continue;
        SupportGroup* group = getSupportGroup(model->_m_id);
        group->prepareAutoSupportRun(addWhole_);
        queue->addJob(group);
    }
}

void SupportSet::buildRafts()
{
    if (SupportPara::getInstance()->raftShape == QLatin1String("None"))
        return;
    // Real-time adding would race the rebuild; the job's end restores it.
    savedRealTimeAdd = mbRealTimeAddSup;
    mbRealTimeAddSup = false;
    ToolsProxy::getInstance()->doOperation(QStringLiteral("updateRaftShape"), QString(), QString(), true);
}

void SupportSet::routeParaChange_(const QString& key, const QString& value)
{
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(
            this, [this, key, value] { handleParaChange_(key, value, false); }, Qt::QueuedConnection);
        return;
    }
    handleParaChange_(key, value, !pressLoadsSizes_);
}

void SupportSet::onSupportParaChanged(QString key, QString value)
{
    handleParaChange_(key, value, true);
}

void SupportSet::handleParaChange_(const QString& key, const QString& value, bool mayEdit)
{
    static const char* const ignoredWhileAdding[] = {"supportDensity", "supportLengthMin", "supportWeight",
                                                     "autoSupportAngle", "supportTipUpDiameter",
                                                     "supportMiddleDiameter"};
    if (state == QLatin1String("add"))
        for (const char* name : ignoredWhileAdding)
            if (key.contains(QLatin1String(name)))
                return;
    // Another weight preset: the remembered tip values are of the old one.
    if (key.contains(QLatin1String("supportWeight"))) {
        tipParamsSaved = false;
        return;
    }
    if (key.contains(QLatin1String("raftShape"))) {
        savedRealTimeAdd = mbRealTimeAddSup;
        mbRealTimeAddSup = false;
        ToolsProxy::getInstance()->doOperation(QStringLiteral("updateRaftShape"), QString(), QString(), true);
        return;
    }
    if (state != QLatin1String("edit") || !mayEdit)
        return;
    // The picked supports of every shown, selected model take the value.
    const ModelSet* scene = ModelSet::getInstance();
    for (SupportGroup* group : groupsSnapshot()) {
        const Model* model = scene->getModelById(group->modelId);
        if (!model || !model->_m_selected || !model->_m_visible)
            continue;
        if (group->selection.isEmpty() && !editSelection.contains(group->modelId))
            continue;
        group->applyEditedPara(key, value);
    }
}

std::vector<SupportPart*> SupportSet::multiSelectionOf(int modelId) const
{
    const auto entry = editSelection.constFind(modelId);
    if (entry == editSelection.constEnd())
        return {};
    return std::vector<SupportPart*>(entry->constBegin(), entry->constEnd());
}

void SupportSet::resetSliceTables_()
{
    if (JobSequence::getInstance()->countJobs(QStringLiteral("supportGroup"), true) > 0)
        return;
    const auto* switchOp =
        qobject_cast<SwitchToSupModeOp*>(ToolsProxy::getInstance()->getTool(QStringLiteral("switchToSupMode")));
    if (switchOp && switchOp->busy)
        return;
    // The lift changes where every model stands: its slice tables are void.
    for (Model* model : ModelSet::getInstance()->models())
        if (model && !model->_m_deleted)
            model->resetSlicePreprocess(true);
}

void SupportSet::switchSupportMode_Slot(bool enable)
{
    resetEditTarget();
    flushPendingRemovals();
    resetSliceTables_();
    WindowOpHub* view = WindowOpHub::getInstance();
    if (!enable) {
        leaveSupportMode_();
        return;
    }
    const QStringList broken = brokenTemplates_();
    if (!broken.isEmpty()) {
        const QString reason = tr("The support shapes %1 could not be loaded; support mode is not available.")
                                   .arg(broken.join(QStringLiteral(", ")));
        MessagePort::instance()->showError(tr("Support mode"), reason);
        emit supportModeRefusedSig(reason);
        view->setSupportMode(false);
        return;
    }
    {
        // The window queues its presses whatever the mode; those of the
        // model view before this were never the editor's to act on.
        QMutexLocker lock(&mouseQueueMutex);
        mouseQueue.clear();
    }
    initUndoRedoList();
    // Its job lifts the models and prepares their support engines.
    ToolsProxy::getInstance()->doOperation(QStringLiteral("switchToSupMode"), QString(), QString(), false);
    ToolsProxy::getInstance()->setToolsActive(QStringLiteral("transform"), true);
    emit view->updateRequestSig();
}

void SupportSet::leaveSupportMode_()
{
    JobSequence* queue = JobSequence::getInstance();
    queue->removeJobs(QStringLiteral("switchToSupModeJob"), true);
    queue->removeJobs(QStringLiteral("realTimeSupPntsJob"), true);
    clearEditSelection();
    refreshAllGroups();
    MoveGizmoShow::getInstance()->hide();
    clearAreaPoints_();
    // A switch job still running prepares the engines itself.
    const auto* switchOp =
        qobject_cast<SwitchToSupModeOp*>(ToolsProxy::getInstance()->getTool(QStringLiteral("switchToSupMode")));
    const bool switchRunning = switchOp && switchOp->busy;
    for (Model* model : ModelSet::getInstance()->models()) {
        if (!model)
            continue;
        SupportGroup* group = getSupportGroup(model->_m_id);
        clearUndoRedoList();
        bool empty;
        {
            QMutexLocker lock(&group->mutex);
            empty = group->parts.isEmpty();
        }
        const bool running = group->engine && group->engine->busy;
        // A model standing on supports keeps its lift.
        if (model->_m_lift != 0.0f && empty && !running)
            model->_m_lift = 0.0f;
        // A prepare job still pending frees and rebuilds the working data on
        // the job thread; it forgets its preparation instead.
        if (group->engine && !switchRunning && !group->engine->voidQueuedPreparation())
            group->engine->onSupportModeSwitched();
    }
    // The suspended areas were found on the lifted models.
    SuspendDetectModel::getInstance()->clear();
    ModelHintData::getInstance()->clearAll(false);
    emit WindowOpHub::getInstance()->updateRequestSig();
}

int SupportSet::getUnsupportedPointCount() const
{
    return UnsupportedPoints::getInstance()->count();
}

void SupportSet::showUnsupportedPoint(int index)
{
    const std::vector<QVector3D> points = UnsupportedPoints::getInstance()->all();
    if (points.empty())
        return;
    const int n = int(points.size());
    WindowOpHub::getInstance()->lookAt(points[size_t(((index % n) + n) % n)]);
}
