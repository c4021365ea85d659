#include "net/MqttServer.h"

#include "net/MqttBrokerCore.h"
#include "net/NetLog.h"

#include <QNetworkInterface>

MqttServer::MqttServer(int port, const QHostAddress& host) : listenPort(port), listenHost(host)
{
    thread.setObjectName(QStringLiteral("mqtt broker"));
    core = new MqttBrokerCore;
    connect(core, &MqttBrokerCore::clientConnected, this, &MqttServer::clientConnectSig);
    connect(core, &MqttBrokerCore::clientDisconnected, this, &MqttServer::clientDisConnectSig);
    listening = core->listen(host, quint16(port));
    if (!listening) {
        error = core->listenError();
        qCWarning(netLog) << "\nmqtt server cannot listen on" << host.toString() << port << error;
    }
}

MqttServer::~MqttServer()
{
    stop();
    delete core;
    qCDebug(netLog) << "\nmqtt server end";
}

void MqttServer::start()
{
    if (started || !core)
        return;
    started = true;
    core->moveToThread(&thread);
    thread.start();
    QMetaObject::invokeMethod(core, "begin", Qt::QueuedConnection);
}

void MqttServer::stop()
{
    if (!core)
        return;
    if (thread.isRunning()) {
        QMetaObject::invokeMethod(core, "shutdown", Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
    } else {
        core->shutdown();
    }
}

QStringList MqttServer::listAddresses() const
{
    QStringList out;
    if (!listening)
        return out;
    const QString port = QString::number(listenPort);
    if (listenHost != QHostAddress::AnyIPv4 && listenHost != QHostAddress::Any) {
        out.append(listenHost.toString() + QLatin1Char(':') + port);
        return out;
    }
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
        const auto flags = interface.flags();
        if (!interface.isValid() || !(flags & QNetworkInterface::IsRunning) || (flags & QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& entry : interface.addressEntries()) {
            const QString text = entry.ip().toString();
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol && !text.isEmpty() && text != "0.0.0.0")
                out.append(text + QLatin1Char(':') + port);
        }
    }
    return out;
}

QMap<int, QByteArray> MqttServer::clientIds() const
{
    return core ? core->clientIds() : QMap<int, QByteArray>();
}

bool MqttServer::hasClient(const QByteArray& clientId) const
{
    const QMap<int, QByteArray> ids = clientIds();
    return std::find(ids.cbegin(), ids.cend(), clientId) != ids.cend();
}

void MqttServer::allowClient(const QByteArray& clientId, const QHostAddress& address)
{
    core->allowClient(clientId, address);
}

void MqttServer::forgetClient(const QByteArray& clientId)
{
    core->forgetClient(clientId);
}

void MqttServer::setTopicPrefixes(const QList<QByteArray>& prefixes)
{
    core->setTopicPrefixes(prefixes);
}
