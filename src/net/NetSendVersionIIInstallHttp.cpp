#include "net/NetSendVersionIIInstallHttp.h"

NetSendVersionIIInstallHttp::NetSendVersionIIInstallHttp(QObject* parent) : QObject(parent) {}

bool NetSendVersionIIInstallHttp::start(const QString& folder)
{
    if (!httpServer || httpServer->rootFolder() != folder || httpServer->host() != host
        || httpServer->port() != port) {
        httpServer.reset();
        httpServer.reset(new HttpServer(host, port, folder));
    }
    if (httpServer->state() == HttpServer::ServerNotInit)
        return false;
    httpServer->start(false);
    return true;
}

void NetSendVersionIIInstallHttp::stop()
{
    httpServer.reset();
}
