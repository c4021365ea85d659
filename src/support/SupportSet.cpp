/*
 * Finds support groups by a linear search on model id. getSupportGroup appends only after that
 * search fails, so ids stay unique as long as groups are added through it.
 */
#include "support/SupportSet.h"

#include "support/SupportGroup.h"

SupportSet* SupportSet::getInstance()
{
    // Never deleted, so the pointer stays valid until the process ends.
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

// Support editing records no steps yet, so there is nothing to step.
void SupportSet::undo() {}

void SupportSet::redo() {}
