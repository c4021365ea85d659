/*
 * Chains three parts end to end, each starting where the one above stops, with the render mutex
 * held until the last is added.
 */
#include "PlainSupport.h"

#include <QMutexLocker>

#include "core/Model.h"
#include "core/ViewStatePort.h"
#include "support/SupportGroup.h"
#include "support/SupportPara.h"
#include "support/SupportPartType.h"

void addPlainSupport(SupportGroup* group, const QVector3D& underside)
{
    QMutexLocker render(&ViewStatePort::renderMutex());
    const Model* owner = group->model();
    // Set before baseTop and floor read platformLevel; a group without a model keeps the level it
    // already has.
    if (owner)
        group->platformLevel = -owner->_m_position.z() - owner->_m_lift;
    const SupportPara* para = SupportPara::getInstance();
    const QVector3D tipEnd = underside - QVector3D(0, 0, float(para->supportTipLength));
    const QVector3D baseTop(underside.x(), underside.y(), group->platformLevel + float(para->supportBottomThickness));
    const QVector3D floor(underside.x(), underside.y(), group->platformLevel);
    group->addPart(TopTip, underside, tipEnd);
    group->addPart(Pillar, tipEnd, baseTop);
    group->addPart(Base, baseTop, floor);
}
