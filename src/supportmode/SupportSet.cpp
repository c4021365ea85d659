#include "supportmode/SupportSet.h"

#include "support/SupportGroup.h"
#include "support/SupportPart.h"

#include <QMutexLocker>

SupportSet* SupportSet::getInstance()
{
    static SupportSet* instance = new SupportSet();
    return instance;
}

SupportGroup* SupportSet::findSupportGroup(int modelId) const
{
    for (SupportGroup* group : supportGroups)
        if (group->modelId == modelId)
            return group;
    return nullptr;
}

SupportGroup* SupportSet::getSupportGroup(int modelId)
{
    if (SupportGroup* group = findSupportGroup(modelId))
        return group;
    auto* group = new SupportGroup(modelId);
    supportGroups.append(group);
    return group;
}

void SupportSet::markModelDeleted(SupportGroup* group)
{
    if (group)
        group->modelDeleted = true;
}

void SupportSet::deleteSupportGroupsOf(int modelId)
{
    for (int i = 0; i < supportGroups.size();) {
        if (supportGroups[i]->modelId == modelId)
            delete supportGroups.takeAt(i);
        else
            ++i;
    }
}

void SupportSet::deleteSupportGroup(SupportGroup* group)
{
    supportGroups.removeAll(group);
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
