#include "net/NetworkProxy.h"

#include "net/CheckUpdate.h"
#include "net/NetAdvert.h"
#include "net/PostUserInfo.h"
#include "net/UserLogin.h"
#include "settings/MessagePort.h"

NetworkProxy* NetworkProxy::getInstance()
{
    static NetworkProxy* proxy = new NetworkProxy;
    return proxy;
}

NetworkProxy::NetworkProxy()
{
    services << UserLogin::getInstance() << CheckUpdate::getInstance() << PostUserInfo::getInstance()
             << NetAdvert::getInstance();
}

NetworkBase* NetworkProxy::findService(const QByteArray& name) const
{
    for (NetworkBase* service : services)
        if (service->getServiceName().toUtf8() == name)
            return service;
    MessagePort::instance()->showError(tr("Error"), tr("Unknow network name %1").arg(QString::fromUtf8(name)));
    return nullptr;
}

void NetworkProxy::doOperation(QString name, QString operation, QString extra)
{
    NetworkBase* service = findService(name.toUtf8());
    if (!service)
        return;
    service->currentOperation = operation;
    service->doOperation(operation, extra);
}
