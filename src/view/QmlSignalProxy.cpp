/*
 * Holds values that QML and C++ share, announcing each set even when the value is unchanged, and
 * works out the active view.
 */
#include "view/QmlSignalProxy.h"

QmlSignalProxy* QmlSignalProxy::getInstance()
{
    static QmlSignalProxy* instance = new QmlSignalProxy();
    return instance;
}

void QmlSignalProxy::setJumpLayerShowDown(int value)
{
    jumpLayerShowDown = value;
    emit jumpLayerShowDown_Notify();
}

void QmlSignalProxy::setSomeToolsHideFlag(bool value)
{
    someToolsHideFlag = value;
    emit someToolsHideFlag_Notify();
}

void QmlSignalProxy::setShowLightPosAdjustSwitch(bool value)
{
    showLightPosAdjustSwitch = value;
    emit showLightPosAdjustSwitch_Notify();
}

void QmlSignalProxy::updateActiveView(const QPointF& position)
{
    // A size still at 0 counts the point as left or upper. With a first view of 400 by 300, (450,
    // 100) gives 3 and (100, 350) gives 2.
    const bool right = firstViewW > 0 && position.x() >= firstViewW;
    const bool lower = firstViewH > 0 && position.y() >= firstViewH;
    activeView = right ? (lower ? 4 : 3) : (lower ? 2 : 1);
}
