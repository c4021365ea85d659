#include "support/SupportGroup.h"

#include <QMutexLocker>

#include "support/SupportPart.h"

SupportGroup::SupportGroup(int id) : modelId(id)
{
    name = QStringLiteral("supportGroup");
}

SupportGroup::~SupportGroup()
{
    clearParts();
}

void SupportGroup::clearParts()
{
    QMutexLocker lock(&mutex);
    qDeleteAll(parts);
    parts.clear();
    raftOutlines.clear();
    clearPending = false;
}
