#include "supportmode/SupportSet.h"

#include "support/SupportEngine.h"
#include "support/SupportGroup.h"
#include "support/SupportPart.h"

#include <QCoreApplication>
#include <QMutexLocker>

SupportSet* SupportSet::getInstance()
{
    static SupportSet* instance = new SupportSet();
    return instance;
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
        SupportGroup::copySupportsFrom(destination, source);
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

// Support editing records no steps yet, so there is nothing to step.
void SupportSet::undo() {}

void SupportSet::redo() {}
