#include "view/QmlSignalProxy.h"

QmlSignalProxy* QmlSignalProxy::getInstance()
{
    static QmlSignalProxy* instance = new QmlSignalProxy();
    return instance;
}
