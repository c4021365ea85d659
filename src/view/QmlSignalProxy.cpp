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
