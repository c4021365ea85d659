// Discovery of the printer link: the search request, the printers' replies
// and the printer clients made for second-generation printers.
#include "net/NetLog.h"
#include "net/NetSendVersionIIControl.h"

#include "net/NetSendClientModelItem.h"
#include "net/NetSendNetworkScope.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QNetworkDatagram>
#include <QRegularExpression>

namespace {
const char* const kDiscoveryRequest = "M99999";

// The log never holds a printer's share password.
QByteArray withoutPassword(QByteArray text)
{
    static const QRegularExpression password(QStringLiteral("(SAMBA_PASSWORD:)[^ \\r\\n]*"));
    return QString::fromUtf8(text).replace(password, QStringLiteral("\\1")).toUtf8();
}
} // namespace

void NetSendVersionIIControl::broadcastScan()
{
    setCurrentState(ScanMachine);
    if (!ensureListening_()) {
        if (!linkAvailable)
            showLinkError_();
        setCurrentState(NotMachine);
        return;
    }
    mqttServer->start();
    clearClients();
    loopTimeout->setAction([this] { sendDiscoveryBroadcast_(); });
    loopTimeout->setInterval(500);
    loopTimeout->setCount(20);
    loopTimeout->start(QStringLiteral("broadcast"));
}

// Only to the address the user set for the printers' network (this
// computer alone until then).
void NetSendVersionIIControl::sendDiscoveryBroadcast_()
{
    if (discoverySocket.hasPendingDatagrams()) {
        broadcastScanRecvSlot();
        return;
    }
    qCDebug(netLog) << "\nstart broadcast";
    const QHostAddress target = NetSendNetworkScope::discoveryAddress();
    if (target.isNull())
        return;
    if (discoverySocket.writeDatagram(QByteArray(kDiscoveryRequest), target, NetSendNetworkScope::printerPort()) <= 0)
        qCWarning(netLog) << "\nbroadcast size 0";
}

void NetSendVersionIIControl::broadcastScanRecvSlot()
{
    qCDebug(netLog) << "\nbroadcast recv";
    if (loopTimeout->isTimedOut()) {
        while (discoverySocket.hasPendingDatagrams())
            discoverySocket.receiveDatagram();
        return;
    }
    // Anyone can send here: only replies from where the search went count,
    // and anything else neither ends the search nor reaches the broker's
    // allow-list.
    const QHostAddress asked = NetSendNetworkScope::discoveryAddress();
    bool answered = false;
    while (discoverySocket.hasPendingDatagrams()) {
        const QNetworkDatagram datagram = discoverySocket.receiveDatagram();
        if (!NetSendNetworkScope::coversSender(asked, datagram.senderAddress())) {
            qCWarning(netLog) << "\nbroadcast reply from outside the search ignored"
                              << datagram.senderAddress().toString();
            continue;
        }
        if (!answered)
            loopTimeout->stop();
        answered = true;
        const QByteArray bytes = datagram.data();
        qCDebug(netLog) << "\nrecv " << withoutPassword(bytes).toHex();
        qCDebug(netLog) << "\nrecv string " << withoutPassword(bytes);
        qCDebug(netLog) << "\naddress " << datagram.senderAddress().toString();
        readDiscoveryReply_(bytes, datagram.senderAddress());
    }
    if (!answered)
        return;
    model.setCurrentIndex(0);
    // New rows take their part in the selection too, not only on a change.
    model.currentIndexChangedSlot();
    // The rows and printer clients exist already; the list is shown at once
    // instead of after a pause in a nested event loop.
    setCurrentState(model.count() > 0 ? MachineList : NotMachine);
}

void NetSendVersionIIControl::readDiscoveryReply_(const QByteArray& datagram, const QHostAddress& sender)
{
    QHostAddress ipv4 = sender;
    bool mapped = false;
    const quint32 plain = sender.toIPv4Address(&mapped);
    if (mapped)
        ipv4 = QHostAddress(plain);
    if (datagram.startsWith("ok")) {
        addVersionIPrinter_(ipv4.toString(), QString::fromUtf8(datagram));
        return;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(datagram, &error);
    if (error.error != QJsonParseError::NoError) {
        qCWarning(netLog) << "\nbroadcast json parse error 1" << error.errorString();
        return;
    }
    const QJsonObject reply = document.object();
    if (!reply.contains(QLatin1String("Id")) || !reply.contains(QLatin1String("Data")))
        return;
    addVersionIIPrinter_(reply, ipv4);
}

void NetSendVersionIIControl::addVersionIPrinter_(const QString& address, const QString& reply)
{
    if (model.containsClient(NetSendVersionIClient(address)))
        return;
    auto* item = new NetSendClientModelItem(NetSendVersionIClient::ptr(new NetSendVersionIClient(address, reply)),
                                            imageUrlForName);
    item->updateFromClient();
    model.appendItem(item);
}

void NetSendVersionIIControl::addVersionIIPrinter_(const QJsonObject& reply, const QHostAddress& sender)
{
    const QString id = reply.value(QLatin1String("Id")).toString();
    const QJsonObject data = reply.value(QLatin1String("Data")).toObject();
    if (!data.contains(QLatin1String("Status")) || !data.contains(QLatin1String("Attributes"))) {
        qCWarning(netLog) << "\nbroadcast json parse error 2";
        return;
    }
    NetSendVersionIIStatus status;
    status.readFrom(data.value(QLatin1String("Status")).toObject());
    NetSendVersionIIAttributes attributes;
    attributes.readFrom(data.value(QLatin1String("Attributes")).toObject());
    const QByteArray mainboardId = attributes.mainboardID.toUtf8();
    // Its topics are named after the main-board id: without one it cannot
    // be reached.
    if (mainboardId.isEmpty() || model.containsClient(NetSendVersionIIClient(mainboardId)))
        return;
    const NetSendVersionIIClient::ptr client = createVersionIIClient_(mainboardId, attributes, sender.toString());
    if (!client)
        return;
    client->setDiscoveryId(id.toUtf8());
    client->setAttributes(attributes);
    client->setStatus(status);
    auto* item = new NetSendClientModelItem(client, imageUrlForName);
    item->updateFromClient();
    item->setMachineState(stateFromReply_(status, attributes));
    model.appendItem(item);
}

NetSendVersionIIClient::ptr NetSendVersionIIControl::createVersionIIClient_(
    const QByteArray& mainboardId, const NetSendVersionIIAttributes& attributes, const QString& ip)
{
    try {
        NetSendVersionIIClient::ptr client(new NetSendVersionIIClient(
            listenHost.toString(), brokerPort, mainboardId, attributes.hasCapability("FILE_TRANSFER"),
            attributes.hasCapability("PRINT_CONTROL"), attributes.hasCapability("VIDEO_STREAM"), true));
        connectClientSignals_(client.data());
        client->setMainboardIP(ip);
        // The broker takes the printer from its own address only, and our
        // client from this computer.
        mqttServer->allowClient(mainboardId, QHostAddress(ip));
        mqttServer->allowClient(client->clientId(), listenHost);
        client->start();
        client->setMainboardConnected(mqttServer->hasClient(mainboardId));
        client->requestTimePeriodSend(networkTimeout);
        return client;
    } catch (const std::exception& e) {
        qCWarning(netLog) << "\nmqtt client generate error:" << e.what();
        return NetSendVersionIIClient::ptr();
    }
}

void NetSendVersionIIControl::connectClientSignals_(NetSendVersionIIClient* client)
{
    using C = NetSendVersionIIClient;
    using N = NetSendVersionIIControl;
    connect(client, &C::requestStatusUpdateSig, this, &N::requestStatusUpdateSlot);
    connect(client, &C::requestAttributesUpdateSig, this, &N::requestAttributesUpdateSlot);
    connect(client, &C::requestPausePrintSig, this, &N::requestPausePrintSlot);
    connect(client, &C::requestStopPrintSig, this, &N::requestStopPrintSlot);
    connect(client, &C::requestContinuePrintSig, this, &N::requestContinuePrintSlot);
    connect(client, &C::requestStartTransmissionFileSig, this, &N::requestStartTransmissionFileSlot);
    connect(client, &C::requestInterruptTransmissionFileSig, this, &N::requestInterruptTransmissionFileSlot);
    connect(client, &C::requestStartPrintSig, this, &N::requestStartPrintSlot);
    connect(client, &C::fileSendDoneSig, this, &N::fileSendDoneSlot);
    connect(client, &C::fileSendErrorSig, this, &N::fileSendErrorSlot);
    connect(client, &C::fileCheckErrorSig, this, &N::fileCheckErrorSlot);
    connect(client, &C::fileCancelSendSig, this, &N::fileCancelSendSlot);
    connect(client, &C::mainboardFileReadErrorSig, this, &N::mainboardFileReadErrorSlot);
    connect(client, &C::mainboardIllegalResolutionSig, this, &N::mainboardIllegalResolutionSlot);
    connect(client, &C::mainboardIllegalFormatSig, this, &N::mainboardIllegalFormatSlot);
    connect(client, &C::mainboardIllegalMachineSig, this, &N::mainboardIllegalMachineSlot);
    connect(client, &C::sendFileProgressUpdateSig, this, &N::sendFileProgressUpdateSlot);
    connect(client, &C::checkFileProgressUpdateSig, this, &N::checkFileProgressUpdateSlot);
    connect(client, &C::commandOvertimeSig, this, &N::mqttCommandOvertimeSlot);
    connect(client, &C::progressTimeoutSig, this, &N::mqttProgressOvertimeSlot);
}

// Busy when it works, or when it is attached to a broker other than ours.
NetSendClientModelItem::MachineState NetSendVersionIIControl::stateFromReply_(
    const NetSendVersionIIStatus& status, const NetSendVersionIIAttributes& attributes) const
{
    using Item = NetSendClientModelItem;
    if (status.currentStatus != 0)
        return Item::Busy;
    if (attributes.kvtpStatus != 1 && attributes.kvtpStatus != 3)
        return Item::Idle;
    const QString attached = attributes.localKvtpHost + QLatin1Char(':') + attributes.localKvtpPort;
    for (const QString& address : mqttServer->listAddresses())
        if (attached.contains(address, Qt::CaseInsensitive))
            return Item::Idle;
    return Item::Busy;
}

void NetSendVersionIIControl::broadcastTimeout_()
{
    while (discoverySocket.hasPendingDatagrams())
        discoverySocket.receiveDatagram();
    setCurrentState(NotMachine);
}

void NetSendVersionIIControl::sendPreviewConnect_(const QString& ip)
{
    const QByteArray request = QByteArray("M66666 ") + QByteArray::number(brokerPort);
    connectSocket.writeDatagram(request, QHostAddress(ip), NetSendNetworkScope::printerPort());
}
