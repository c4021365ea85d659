/*
 * Keeps support groups by model id in a list that owns them: groups are created on first request
 * and deleted on removal or with the list.
 */
#include "program/FuzzSupportList.h"

#include "support/SupportGroup.h"

FuzzSupportList::~FuzzSupportList()
{
    qDeleteAll(supportGroups);
}

SupportGroup* FuzzSupportList::findSupportGroup(int modelId) const
{
    for (SupportGroup* group : supportGroups)
        if (group->modelId == modelId)
            return group;
    return nullptr;
}

SupportGroup* FuzzSupportList::getSupportGroup(int modelId)
{
    if (SupportGroup* group = findSupportGroup(modelId))
        return group;
    auto* group = new SupportGroup(modelId);
    supportGroups.append(group);
    return group;
}

void FuzzSupportList::deleteSupportGroupsOf(int modelId)
{
    // takeAt moves the next group into place i, so i advances only when nothing was removed.
    for (int i = 0; i < supportGroups.size();) {
        if (supportGroups[i]->modelId == modelId)
            delete supportGroups.takeAt(i);
        else
            ++i;
    }
}
