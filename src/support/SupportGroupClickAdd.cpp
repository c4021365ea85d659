// Adding one support where the user clicked the model.
#include "support/SupportGroup.h"

#include <QMutexLocker>

#include "core/Model.h"
#include "support/SupportEngine.h"
#include "support/SupportPara.h"
#include "support/SupportPartType.h"

void SupportGroup::clickAdd(bool preview)
{
    if (busy)
        return;
    QVector3D point, normal;
    if (!cursorSurfacePoint(point, normal))
        return;
    int before;
    {
        QMutexLocker lock(&mutex);
        before = parts.size();
    }
    const QVector3D down(0, 0, -1);
    if (engine)
        engine->placeSingleSupport(point, down, true, false, preview);
    bool placed;
    {
        QMutexLocker lock(&mutex);
        placed = parts.size() > before;
    }
    // An engine that cannot place supports still leaves the user a plain
    // vertical one.
    if (!placed)
        addVerticalSupport_(point);
    keepAddedParts_(before, preview);
    if (!preview)
        emit statusBatChangeSig();
}

void SupportGroup::addVerticalSupport_(const QVector3D& point)
{
    const Model* owner = model();
    if (!owner)
        return;
    platformLevel = -owner->_m_position.z() - owner->_m_lift;
    const SupportPara* para = SupportPara::getInstance();
    const float tipLength = float(para->supportTipLength);
    const float baseThickness = float(para->supportBottomThickness);
    const QVector3D tipEnd = point - QVector3D(0, 0, tipLength);
    const QVector3D baseTop(point.x(), point.y(), platformLevel + baseThickness);
    const QVector3D floor(point.x(), point.y(), platformLevel);
    // Too close to the platform for a tip, a pillar and a base.
    if (!(tipEnd.z() > baseTop.z()))
        return;
    addPart(TopTip, point, tipEnd);
    addPart(Pillar, tipEnd, baseTop);
    addPart(Base, baseTop, floor);
}

void SupportGroup::reinsertParts(const std::vector<SupportPart*>& list)
{
    appendParts(list);
    emit statusBatChangeSig();
}
