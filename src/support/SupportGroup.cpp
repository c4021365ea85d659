#include "support/SupportGroup.h"

#include <QElapsedTimer>
#include <QMutexLocker>
#include <QThread>

#include <cmath>
#include <utility>

#include "support/SupportEngine.h"
#include "support/SupportPart.h"
#include "core/ViewStatePort.h"

SupportGroup::SupportGroup(int id) : modelId(id)
{
    name = QStringLiteral("supportGroup");
    engine = SupportEngine::create();
}

SupportGroup::~SupportGroup()
{
    clearParts();
    delete engine;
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
    if (ViewStatePort::instance()->firstFramePainted)
        clearPending = true;
    else
        clearParts();
}

void SupportGroup::waitForPendingClear(int limitMs)
{
    if (!clearPending)
        return;
    ViewStatePort* view = ViewStatePort::instance();
    emit view->updateRequestSig();
    QElapsedTimer waited;
    waited.start();
    while (clearPending && waited.elapsed() < limitMs)
        QThread::msleep(10);
    if (clearPending) {
        QMutexLocker frame(&ViewStatePort::renderMutex());
        clearParts();
    }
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

namespace {
enum LoadedPartType {
    tailTip = 2,
    topBall = 7,
    tailBall = 8,
    joint = 9,
    flatBar = 10,
    smallPillar = 12
};

bool withinOnEveryAxis(const QVector3D& a, const QVector3D& b, float distance)
{
    return std::fabs(a.x() - b.x()) <= distance && std::fabs(a.y() - b.y()) <= distance
           && std::fabs(a.z() - b.z()) <= distance;
}

// Older files numbered the balls and joints one lower. They are recognised
// by having no top ball and by joints that mostly sit on tail-tip starts.
bool usesOlderNumbering(const QList<SupportPart*>& parts)
{
    int joints = 0;
    int jointsOnTailTips = 0;
    for (const SupportPart* part : parts) {
        if (part->type == topBall)
            return false;
        if (part->type != joint)
            continue;
        ++joints;
        const QVector3D centre = (part->start + part->end) / 2.0f;
        for (const SupportPart* tip : parts) {
            if (tip->type == tailTip && withinOnEveryAxis(centre, tip->start, part->sizeStart)) {
                ++jointsOnTailTips;
                break;
            }
        }
    }
    return joints == 0 || jointsOnTailTips > joints / 2;
}
} // namespace

void SupportGroup::normalizeLoadedParts()
{
    for (SupportPart* part : qAsConst(parts)) {
        if (part->type == smallPillar && part->end.z() > part->start.z())
            std::swap(part->start, part->end);
    }
    if (!usesOlderNumbering(parts))
        return;
    for (SupportPart* part : qAsConst(parts)) {
        if (part->type == tailBall || part->type == joint || part->type == flatBar)
            --part->type;
    }
}
