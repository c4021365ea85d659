#pragma once

#include <QList>

#include "core/support/BoxMesh.h"
#include "support/SupportGroup.h"
#include "supportmode/SupportSet.h"

// For the tests of models that carry supports, which link the layers above
// the core: an empty scene without support groups too.
inline void clearSceneAndSupports()
{
    clearScene();
    QList<SupportGroup*>& groups = SupportSet::getInstance()->supportGroups;
    qDeleteAll(groups);
    groups.clear();
}
