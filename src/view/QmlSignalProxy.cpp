#include "view/QmlSignalProxy.h"

QmlSignalProxy* QmlSignalProxy::getInstance()
{
    static QmlSignalProxy* instance = new QmlSignalProxy();
    return instance;
}

void QmlSignalProxy::setFourViewsFlag(bool value)
{
    fourViewsFlag = value;
    emit fourViewsFlag_Notify();
}

void QmlSignalProxy::setSaveSelectModelFlag(bool value)
{
    saveSelectModelFlag = value;
    emit saveSelectModelFlag_Notify();
}

void QmlSignalProxy::setJumpLayerShow(int value)
{
    jumpLayerShow = value;
    emit jumpLayerShow_Notify();
}

void QmlSignalProxy::setDeleteIslandFlag(bool value)
{
    deleteIslandFlag = value;
    emit deleteIslandFlag_Notify();
}

void QmlSignalProxy::setIslandThumbObjName(const QString& value)
{
    islandThumbObjName = value;
    emit islandThumbObjName_Notify();
}
