#pragma once

#include "net/HttpServer.h"

#include <QObject>
#include <QString>

// Runs the HTTP file server of the printer link for one folder on the
// chosen address and port.
class NetSendVersionIIInstallHttp : public QObject
{
    Q_OBJECT
public:
    explicit NetSendVersionIIInstallHttp(QObject* parent = nullptr);

    // Serves folder (starting the running server again when it already
    // serves it); false when the server cannot listen.
    bool start(const QString& folder);
    void stop();

    HttpServer::ptr server() const { return httpServer; }
    QString host = QStringLiteral("127.0.0.1");
    int port = 8080;

private:
    HttpServer::ptr httpServer;
};
