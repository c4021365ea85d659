#include "support/SupportGroup.h"

#include <QMutexLocker>

#include "support/SupportPart.h"
#include "view/WindowOpPara.h"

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

void SupportGroup::clearSupports()
{
    if (WindowOpPara::getInstance()->firstFramePainted)
        clearPending = true;
    else
        clearParts();
}

void SupportGroup::copySupportsFrom(SupportGroup* destination, SupportGroup* source)
{
    if (destination == source)
        return;
    QList<SupportPart*> snapshot;
    {
        QMutexLocker lock(&source->mutex);
        snapshot = source->parts;
        QList<SupportPart*> copies;
        for (SupportPart* part : qAsConst(snapshot)) {
            auto* copy = new SupportPart();
            copy->type = part->type;
            copy->start = part->start;
            copy->end = part->end;
            copy->sizeStart = part->sizeStart;
            copy->sizeEnd = part->sizeEnd;
            std::copy(std::begin(part->color), std::end(part->color), std::begin(copy->color));
            copy->mesh.copyFrom(part->mesh);
            copy->setDirty(true);
            copies.append(copy);
        }
        snapshot = copies;
    }
    QMutexLocker lock(&destination->mutex);
    destination->parts.append(snapshot);
}
