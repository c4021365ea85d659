#include "supportmode/SupportSet.h"

#include "core/DiagnosticLines.h"
#include "core/Model.h"
#include "support/SupportEngine.h"
#include "support/SupportGroup.h"
#include "support/SupportPart.h"
#include "support/SupportTemplates.h"
#include "tools/ToolsProxy.h"
#include "view/QmlSignalProxy.h"

#include <QCoreApplication>
#include <QMutexLocker>

#include <iterator>

SupportSet* SupportSet::getInstance()
{
    static SupportSet* instance = new SupportSet();
    return instance;
}

SupportSet::SupportSet() = default;

// Made on first use, not with the controller: the controller may first be
// asked for while the scene's list is locked, and every template is a model
// that takes an id from that list. The job thread builds parts as well.
const Model* SupportSet::supportTemplate(const QString& shape) const
{
    std::call_once(templatesMade_, [this] { partTemplates = SupportTemplates::create(); });
    return partTemplates.value(shape, nullptr);
}

SupportGroup* SupportSet::findLocked_(int modelId) const
{
    for (SupportGroup* group : supportGroups)
        if (group->modelId == modelId)
            return group;
    return nullptr;
}

SupportGroup* SupportSet::findSupportGroup(int modelId) const
{
    QMutexLocker lock(&groupListMutex);
    return findLocked_(modelId);
}

// A group made on a job thread is handed to the GUI thread at once: its
// signals are answered there and it is deleted there.
SupportGroup* SupportSet::getSupportGroup(int modelId)
{
    QMutexLocker lock(&groupListMutex);
    if (SupportGroup* group = findLocked_(modelId))
        return group;
    auto* group = new SupportGroup(modelId);
    QCoreApplication* application = QCoreApplication::instance();
    if (application && group->thread() != application->thread()) {
        group->moveToThread(application->thread());
        if (auto* engine = dynamic_cast<QObject*>(group->engine))
            engine->moveToThread(application->thread());
    }
    supportGroups.append(group);
    // The status bar's totals follow every change of the group's parts.
    connect(group, &SupportGroup::statusBatChangeSig, QmlSignalProxy::getInstance(),
            &QmlSignalProxy::statusBarAllChange);
    return group;
}

void SupportSet::markModelDeleted(SupportGroup* group)
{
    if (group)
        group->modelDeleted = true;
}

QList<SupportGroup*> SupportSet::takeGroupsOf_(int modelId)
{
    QMutexLocker lock(&groupListMutex);
    QList<SupportGroup*> taken;
    for (int i = 0; i < supportGroups.size();) {
        if (supportGroups[i]->modelId == modelId)
            taken.append(supportGroups.takeAt(i));
        else
            ++i;
    }
    return taken;
}

void SupportSet::deleteSupportGroupsOf(int modelId)
{
    qDeleteAll(takeGroupsOf_(modelId));
}

void SupportSet::retireSupportGroupsOf(int modelId)
{
    for (SupportGroup* group : takeGroupsOf_(modelId))
        group->deleteLater();
}

void SupportSet::deleteSupportGroup(SupportGroup* group)
{
    {
        QMutexLocker lock(&groupListMutex);
        supportGroups.removeAll(group);
    }
    delete group;
}

void SupportSet::copySupports(SupportGroup* destination, SupportGroup* source)
{
    if (destination && source)
        destination->copySupportsFrom(source);
}

void SupportSet::clearIfPending(SupportGroup* group)
{
    if (group && group->clearPending)
        group->clearParts();
}

void SupportSet::editParts(SupportGroup* group, const PartEdit& edit)
{
    if (!group)
        return;
    QMutexLocker lock(&group->mutex);
    for (SupportPart* part : group->parts) {
        edit(part->mesh.elements, part->start, part->end);
        part->setDirty(true);
        part->box2DValid = part->box3DValid = false;
    }
}

void SupportSet::visitPartMeshes(SupportGroup* group, const std::function<void(const ElementMesh&)>& visit)
{
    if (!group)
        return;
    QMutexLocker lock(&group->mutex);
    for (const SupportPart* part : group->parts)
        visit(part->mesh);
}

// Support editing records no steps it could take back yet, so there is
// nothing to step.
void SupportSet::undo() {}

void SupportSet::redo() {}

void SupportSet::prepareModelForEditing(int modelId)
{
    ToolsProxy::getInstance()->doOperation(QStringLiteral("switchToSupMode"), QString(), QString::number(modelId),
                                           false);
}

void SupportSet::restoreRealTimeAdd()
{
    mbRealTimeAddSup = savedRealTimeAdd;
}

// --------------------------------------------------------------- undo list

void SupportSet::releaseRecord_(SupportUndoRecord& record)
{
    if (record.kind != SupportUndoRecord::partsTakenOut)
        return;
    for (std::vector<SupportPart*>& list : record.parts)
        for (SupportPart* part : list)
            delete part;
    record.parts.clear();
}

void SupportSet::eraseFrom_(size_t index)
{
    while (undoRecords.size() > index) {
        releaseRecord_(undoRecords.back());
        undoRecords.pop_back();
    }
    undoCursor = std::min(undoCursor, undoRecords.size());
}

void SupportSet::pushUndoRecord(const SupportUndoRecord& record)
{
    if (undoGroup != record.modelId) {
        clearUndoRedoList();
        undoGroup = record.modelId;
    }
    eraseFrom_(undoCursor);
    // A drag step on the parts the last step took out already is that step.
    if (record.mergeable && record.kind == SupportUndoRecord::partsTakenOut && !undoRecords.empty()) {
        const SupportUndoRecord& last = undoRecords.back();
        if (last.kind == record.kind && last.parts == record.parts)
            return;
    }
    undoRecords.push_back(record);
    while (undoRecords.size() > undoLimit) {
        releaseRecord_(undoRecords.front());
        undoRecords.pop_front();
    }
    undoCursor = undoRecords.size();
}

void SupportSet::clearUndoRedoList()
{
    eraseFrom_(0);
    undoCursor = 0;
}

void SupportSet::discardRecordsAfterCursor()
{
    eraseFrom_(undoCursor);
}

void SupportSet::stepUndoCursorBack()
{
    if (undoCursor > 0)
        --undoCursor;
}

void SupportSet::initUndoRedoList()
{
    if (!undoRecords.empty())
        VOLMIRAX_ERROR_LINE(__func__);
    undoCursor = 0;
    undoGroup = -1;
}
