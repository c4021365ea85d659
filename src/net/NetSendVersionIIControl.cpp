#include "net/NetSendVersionIIControl.h"

#include "net/NetLog.h"
#include "net/NetSendClientModelItem.h"
#include "net/NetSendNetworkScope.h"
#include "ui/MyMessageDialog.h"

#include <QCoreApplication>
#include <QDir>
#include <QNetworkProxy>
#include <QQmlEngine>
#include <QRandomGenerator64>
#include <QSet>
#include <QTcpSocket>

namespace {
const int kPortTries = 10;

void shutdownAtExit()
{
    NetSendVersionIIControl::getInstance()->shutdown();
}
} // namespace

NetSendVersionIIControl::ptr NetSendVersionIIControl::getInstance()
{
    static const ptr instance = [] {
        ptr control(new NetSendVersionIIControl);
        // The threads of the link end while the application still exists.
        qAddPostRoutine(&shutdownAtExit);
        return control;
    }();
    return instance;
}

NetSendVersionIIControl::NetSendVersionIIControl() : loopTimeout(new EventLoopTimeout)
{
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
    QQmlEngine::setObjectOwnership(&model, QQmlEngine::CppOwnership);
    qRegisterMetaType<NetSendVersionIIStatus>("NetSendVersionIIStatus");
    qRegisterMetaType<NetSendVersionIIAttributes>("NetSendVersionIIAttributes");
    qRegisterMetaType<NetSendVersionIIHttpFileItem::ptr>("NetSendVersionIIHttpFileItem::ptr");
    qRegisterMetaType<NetSendVersionIClient::ptr>("NetSendVersionIClient::ptr");
    initNetwork_();
}

NetSendVersionIIControl::~NetSendVersionIIControl()
{
    qCDebug(netLog) << "\ncontrol delete ";
    shutdown();
}

void NetSendVersionIIControl::initNetwork_()
{
    connect(&discoverySocket, &QUdpSocket::readyRead, this, &NetSendVersionIIControl::broadcastScanRecvSlot,
            Qt::DirectConnection);
    connect(this, &NetSendVersionIIControl::fileSaveOverSig, this, &NetSendVersionIIControl::fileSaveOverSlot);
    actionTimeoutHandlers.insert(QStringLiteral("broadcast"), [this] { broadcastTimeout_(); });
    actionTimeoutHandlers.insert(QStringLiteral("send_preview_connect"), [this] { previewConnectTimeout_(); });
    actionTimeoutHandlers.insert(QStringLiteral("disconnect_in_send_file"), [this] { sendReconnectTimeout_(); });
    connect(loopTimeout.data(), &EventLoopTimeout::timeout, this, [this] {
        const auto handler = actionTimeoutHandlers.constFind(loopTimeout->name());
        if (handler != actionTimeoutHandlers.constEnd())
            handler.value()();
    });

    QHostAddress host = NetSendNetworkScope::listenHostFor(NetSendNetworkScope::discoveryAddress());
    if (host.isNull())
        host = QHostAddress(QHostAddress::LocalHost);
    listenOn_(host);
}

// Picks the ports on host and opens the broker there; the file server and
// the broker's thread start with startServers.
bool NetSendVersionIIControl::listenOn_(const QHostAddress& host)
{
    listenHost = host;
    discoverySocket.close();
    connectSocket.close();
    discoverySocket.bind(host, 0);
    connectSocket.bind(host, 0);

    brokerPort = findIdlePort(kPortTries, host);
    if (brokerPort < 0) {
        disableLink_(QStringLiteral("mqtt-server : not found idle port"));
        return false;
    }
    qCDebug(netLog) << "\nmqtt-server port : " << brokerPort;
    mqttServer.reset(new MqttServer(brokerPort, host));
    if (!mqttServer->isListening()) {
        disableLink_(QStringLiteral("mqtt-server : ") + mqttServer->errorString());
        mqttServer.reset();
        return false;
    }
    connect(mqttServer.data(), &MqttServer::clientConnectSig, this, &NetSendVersionIIControl::mqttClientConnectSlot);
    connect(mqttServer.data(), &MqttServer::clientDisConnectSig, this,
            &NetSendVersionIIControl::mqttClientDisConnectSlot);

    const int httpPort = findIdlePort(kPortTries, host);
    if (httpPort < 0) {
        disableLink_(QStringLiteral("http-server : not found idle port"));
        return false;
    }
    qCDebug(netLog) << "\nhttp-server port : " << httpPort;
    httpInstaller.host = host.toString();
    httpInstaller.port = httpPort;
    if (!linkAvailable) {
        linkAvailable = true;
        linkErrorText.clear();
        emit linkAvailable_Notify();
    }
    return true;
}

void NetSendVersionIIControl::startServers()
{
    if (!mqttServer)
        return;
    mqttServer->start();
    if (!servedDir) {
        // A folder of this user alone (0700), removed at exit.
        servedDir.reset(new QTemporaryDir(QDir::tempPath() + QStringLiteral("/volmirax-netsend-XXXXXX")));
        if (!servedDir->isValid()) {
            disableLink_(QStringLiteral("http-server : ") + servedDir->errorString());
            return;
        }
        servedFolder = servedDir->path();
    }
    if (!httpInstaller.start(servedFolder)) {
        const HttpServer::ptr server = httpInstaller.server();
        disableLink_(QStringLiteral("http-server : ") + (server ? server->errorString() : QString()));
    }
}

void NetSendVersionIIControl::stopServers_()
{
    httpInstaller.stop();
    if (mqttServer) {
        mqttServer->disconnect(this);
        mqttServer.reset();
    }
}

// The printers' network may have changed in the settings since the last
// search: the servers follow it.
bool NetSendVersionIIControl::ensureListening_()
{
    const QHostAddress target = NetSendNetworkScope::discoveryAddress();
    if (target.isNull()) {
        showTip_(tr("The printer search address in the settings is not a valid IPv4 address."));
        return false;
    }
    const QHostAddress host = NetSendNetworkScope::listenHostFor(target);
    if (host.isNull()) {
        showTip_(tr("No network of this computer holds the printer search address %1.").arg(target.toString()));
        return false;
    }
    if (host != listenHost || !linkAvailable) {
        clearClients();
        stopServers_();
        if (!listenOn_(host))
            return false;
        startServers();
    }
    return linkAvailable;
}

void NetSendVersionIIControl::disableLink_(const QString& reason)
{
    qCWarning(netLog) << "\nprinter link disabled: " << reason;
    linkErrorText = reason;
    if (linkAvailable) {
        linkAvailable = false;
        emit linkAvailable_Notify();
    }
    showLinkError_();
}

void NetSendVersionIIControl::showLinkError_()
{
    showTip_(tr("The printer link could not start (%1), so sending to printers is disabled.").arg(linkErrorText));
}

void NetSendVersionIIControl::showTip_(const QString& text)
{
    MyMessageDialog::getInstance()->showInfo(QStringLiteral("tips"), text, nullptr, nullptr);
}

void NetSendVersionIIControl::shutdown()
{
    loopTimeout->stop();
    clearClients();
    releaseCurrentItem_();
    stopServers_();
    discoverySocket.close();
    connectSocket.close();
}

int NetSendVersionIIControl::findIdlePort(int maxTries, const QHostAddress& host)
{
    QRandomGenerator64* random = QRandomGenerator64::global();
    QSet<int> tried;
    while (tried.size() < maxTries) {
        const quint64 r = quint32(random->generate());
        const int port = 4000 + int((r * 61535u) >> 32);
        if (tried.contains(port))
            continue;
        QTcpSocket probe;
        probe.setProxy(QNetworkProxy::NoProxy);
        if (probe.bind(host, quint16(port))) {
            probe.close();
            return port;
        }
        tried.insert(port);
    }
    return -1;
}

// --- properties ------------------------------------------------------------------

void NetSendVersionIIControl::setVisible(bool value)
{
    if (visible == value)
        return;
    visible = value;
    emit visible_Notify();
}

void NetSendVersionIIControl::setConnectClientFlag(bool value)
{
    if (connectClientFlag == value)
        return;
    connectClientFlag = value;
    emit connectClientFlag_Notify();
}

void NetSendVersionIIControl::setCurrentState(ControlState value)
{
    if (currentState == value)
        return;
    currentState = value;
    emit currentState_Notify();
}

// --- printers ----------------------------------------------------------------------

void NetSendVersionIIControl::clearClients()
{
    for (int row = 0; row < model.count(); ++row) {
        const NetSendClientBase::ptr client = model.get(row)->client();
        if (client->generation() != NetSendClientBase::VersionII || !mqttServer)
            continue;
        const auto* printer = static_cast<const NetSendVersionIIClient*>(client.data());
        mqttServer->forgetClient(printer->clientId());
        mqttServer->forgetClient(printer->mainboardId());
    }
    model.removeAllClients();
}

NetSendVersionIIClient::ptr NetSendVersionIIControl::currentVersionIIClient() const
{
    const NetSendClientModelItem* item = model.get(model.getCurrentIndex());
    if (!item || item->client()->generation() != NetSendClientBase::VersionII)
        return NetSendVersionIIClient::ptr();
    return qSharedPointerCast<NetSendVersionIIClient>(item->client());
}

NetSendVersionIIClient::ptr NetSendVersionIIControl::findVersionIIClient(const QByteArray& mainboardId) const
{
    for (int row = 0; row < model.count(); ++row) {
        const NetSendClientBase::ptr client = model.get(row)->client();
        if (client->generation() != NetSendClientBase::VersionII)
            continue;
        NetSendVersionIIClient::ptr printer = qSharedPointerCast<NetSendVersionIIClient>(client);
        if (printer->mainboardId() == mainboardId)
            return printer;
    }
    return NetSendVersionIIClient::ptr();
}

void NetSendVersionIIControl::setNetworkTimeout(int time)
{
    if (time == networkTimeout)
        return;
    networkTimeout = time;
    for (int row = 0; row < model.count(); ++row) {
        const NetSendClientBase::ptr client = model.get(row)->client();
        if (client->generation() == NetSendClientBase::VersionII)
            static_cast<NetSendVersionIIClient*>(client.data())->requestTimePeriodSend(time);
    }
}
