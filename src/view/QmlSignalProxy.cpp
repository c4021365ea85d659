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
