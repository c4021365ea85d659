#include "net/NetSendVersionIIClient.h"

#include "net/NetLog.h"
#include "net/NetSendVersionIIProtocol.h"

#include <QDateTime>
#include <QJsonObject>
#include <QUuid>

#include <algorithm>
#include <stdexcept>

using P = NetSendVersionIIProtocol;
using Lock = std::lock_guard<std::recursive_mutex>;

namespace {
const int kPollMs = 60;
const uint16_t kKeepAliveSeconds = 60;
const int kFirstReconnectDelayMs = 250;
const qint64 kSilenceLimitMs = 30000;

qint64 clockMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}
} // namespace

NetSendVersionIIClient::NetSendVersionIIClient(const QString& brokerHost, int brokerPort, const QByteArray& mainboardId,
                                               bool fileTransfer, bool printControl, bool videoStream,
                                               bool localNetwork)
    : NetSendClientBase(VersionII),
      MqttClient(QUuid::createUuid().toString(QUuid::WithBraces).toUtf8()),
      brokerHost(brokerHost),
      brokerPort(brokerPort),
      localNetwork(localNetwork),
      fileTransfer(fileTransfer),
      printControl(printControl),
      videoStream(videoStream),
      mainboard(mainboardId)
{
    QObject::connect(&commandTimer, &QTimer::timeout, this, &NetSendVersionIIClient::commandTimerTimeoutSlot);
    commandTimer.setInterval(500);
    commandTimer.start();
}

NetSendVersionIIClient::NetSendVersionIIClient(const QByteArray& mainboardId)
    : NetSendClientBase(VersionII), MqttClient(QByteArray()), mainboard(mainboardId)
{
}

NetSendVersionIIClient::~NetSendVersionIIClient()
{
    stop();
}

void NetSendVersionIIClient::start()
{
    if (pollThread.joinable() || stopRequested)
        return;
    nextAttempt = std::chrono::steady_clock::now();
    pollThread = std::thread([this] { pollLoop_(); });
}

void NetSendVersionIIClient::stop()
{
    {
        std::lock_guard<std::mutex> lock(wakeMutex);
        stopRequested = true;
    }
    wake.notify_all();
    if (!pollThread.joinable())
        return;
    if (pollThread.get_id() == std::this_thread::get_id()) {
        qCWarning(netLog) << "\nNetSendVersionIIClient stopped from its own thread";
        return;
    }
    pollThread.join();
}

void NetSendVersionIIClient::pollLoop_()
{
    qCDebug(netLog) << "\nNetSendVersionIIClient " << this;
    try {
        while (!stopRequested) {
            if (hasConnection()) {
                poll(kPollMs);
                continue;
            }
            {
                std::unique_lock<std::mutex> lock(wakeMutex);
                wake.wait_until(lock, nextAttempt, [this] { return stopRequested.load(); });
            }
            if (!stopRequested)
                connectToBroker_();
        }
    } catch (const std::exception& e) {
        qCWarning(netLog) << "\nmqtt loop error " << e.what();
    } catch (...) {
    }
    qCDebug(netLog) << "\nmqtt loop end";
}

void NetSendVersionIIClient::connectToBroker_()
{
    qCDebug(netLog) << "\nmqtt server ip " << brokerHost << brokerPort;
    if (MqttClient::connect(brokerHost, brokerPort, kKeepAliveSeconds) != 0)
        scheduleReconnect_();
}

// A broker that is away is asked again after a pause that doubles up to a
// limit, instead of once per poll.
void NetSendVersionIIClient::scheduleReconnect_()
{
    reconnectDelayMs = reconnectDelayMs == 0 ? kFirstReconnectDelayMs
                                             : std::min(reconnectDelayMs * 2, maxReconnectDelayMs);
    std::lock_guard<std::mutex> lock(wakeMutex);
    nextAttempt = std::chrono::steady_clock::now() + std::chrono::milliseconds(reconnectDelayMs);
}

void NetSendVersionIIClient::onMqttOpen(int code)
{
    qCDebug(netLog) << "\nmqtt connect " << code;
    if (code != 0)
        return; // refused: the close follows and a later attempt tries again
    qCDebug(netLog) << "\nmqttConnectMapInit begin";
    topicHandlers.clear();
    if (!subscribeTopics_()) {
        // Without the subscriptions nothing would arrive: drop the connection
        // and try again later rather than end the thread.
        MqttClient::disconnect();
        return;
    }
    topicHandlers.insert(P::topic(P::responsePrefix, mainboard), &NetSendVersionIIClient::handleResponse_);
    topicHandlers.insert(P::topic(P::statusPrefix, mainboard), &NetSendVersionIIClient::handleStatus_);
    topicHandlers.insert(P::topic(P::attributesPrefix, mainboard), &NetSendVersionIIClient::handleAttributes_);
    qCDebug(netLog) << "\nmqttConnectMapInit end";
    installResponseHandlers_();
    reconnectDelayMs = 0;
}

bool NetSendVersionIIClient::subscribeTopics_()
{
    const struct
    {
        const char* prefix;
        const char* error;
    } topics[] = {{P::statusPrefix, "mqtt status subscribe error"},
                  {P::responsePrefix, "mqtt response subscribe error"},
                  {P::attributesPrefix, "mqtt attributes subscribe error"}};
    for (const auto& t : topics) {
        if (subscribe(P::topic(t.prefix, mainboard), 1) != 0) {
            qCWarning(netLog) << "\n" << t.error;
            return false;
        }
    }
    return true;
}

void NetSendVersionIIClient::onMqttClose(int code)
{
    qCDebug(netLog) << "\ndisconnect " << code << this;
    if (!stopRequested)
        scheduleReconnect_();
}

void NetSendVersionIIClient::onMqttMessage(const message* msg)
{
    if (!goneFromBroker)
        mainboardConnected = true;
    lastMessageTime = clockMs();
    const QByteArray topic(msg->topic);
    const auto handler = topicHandlers.constFind(topic);
    qCDebug(netLog) << "\nget message time : " << lastMessageTime.load() << mainboard << topic
                    << (handler != topicHandlers.constEnd());
    qCDebug(netLog) << "\nkeys " << topicHandlers.keys();
    if (handler != topicHandlers.constEnd())
        (this->*handler.value())(QByteArray(msg->payload, int(msg->length)));
}

// --- requests ------------------------------------------------------------------

void NetSendVersionIIClient::sendRequest_(int command, const QJsonValue& data, bool track)
{
    Lock lock(libraryMutex());
    if (track)
        pendingCommands_.insert(command, clockMs());
    const QByteArray text = P::buildRequest(command, data, mainboard, discovery, localNetwork);
    if (!mainboardConnected) {
        qCWarning(netLog) << "\nmainboard not connect : " << text;
        return;
    }
    const QByteArray topic = P::topic(P::requestPrefix, mainboard);
    qCDebug(netLog) << "\nsend message target " << topic;
    qCDebug(netLog) << "\nmessage " << text;
    // Sent outside the log line: a trace that is off must not drop the request.
    const int result = publish(topic, text, 1, false);
    qCDebug(netLog) << "\nsend message result " << result;
}

void NetSendVersionIIClient::requestStatusUpdateSend(bool track)
{
    sendRequest_(P::CmdStatusUpdate, QJsonValue(), track);
}

void NetSendVersionIIClient::requestAttributesUpdateSend(bool track)
{
    sendRequest_(P::CmdAttributesUpdate, QJsonValue(), track);
}

void NetSendVersionIIClient::requestStartTransmissionFileSend(QString fileName, QString hash, qint64 size, QString url,
                                                              bool compress, bool cleanCache, bool isCheck)
{
    int idle = StateIdle;
    clientState.compare_exchange_strong(idle, StateTransferRequested);
    QJsonObject data;
    data.insert(QStringLiteral("Filename"), fileName);
    data.insert(QStringLiteral("MD5"), hash);
    data.insert(QStringLiteral("FileSize"), size);
    data.insert(QStringLiteral("URL"), url);
    data.insert(QStringLiteral("Compress"), compress ? 1 : 0);
    data.insert(QStringLiteral("CleanCache"), cleanCache ? 1 : 0);
    data.insert(QStringLiteral("Check"), isCheck ? 1 : 0);
    sendRequest_(P::CmdStartTransfer, data, true);
}

void NetSendVersionIIClient::requestInterruptTransmissionFileSend(QString hash)
{
    QJsonObject data;
    data.insert(QStringLiteral("MD5"), hash);
    sendRequest_(P::CmdStopTransfer, data, true);
}

void NetSendVersionIIClient::requestStartPrintSend(QString fileName, qint64 startLayer)
{
    QJsonObject data;
    data.insert(QStringLiteral("Filename"), fileName);
    data.insert(QStringLiteral("StartLayer"), startLayer);
    sendRequest_(P::CmdStartPrint, data, true);
}

void NetSendVersionIIClient::requestPausePrintSend()
{
    sendRequest_(P::CmdPausePrint, QJsonValue(), true);
}

void NetSendVersionIIClient::requestStopPrintSend()
{
    sendRequest_(P::CmdStopPrint, QJsonValue(), true);
}

void NetSendVersionIIClient::requestContinuePrintSend()
{
    sendRequest_(P::CmdContinuePrint, QJsonValue(), true);
}

// The conversation ends here: answers to earlier requests that arrive
// later belong to no send.
void NetSendVersionIIClient::requestMainboardDisconnect()
{
    clientState = StateIdle;
    {
        Lock lock(libraryMutex());
        pendingCommands_.clear();
    }
    sendRequest_(P::CmdDisconnect, QJsonValue(), false);
}

void NetSendVersionIIClient::requestTimePeriodSend(qint64 ms)
{
    if (ms == commandTimeout)
        return;
    commandTimeout = ms + 500;
    reportPeriod = ms;
    QJsonObject data;
    data.insert(QStringLiteral("TimePeriod"), ms);
    sendRequest_(P::CmdReportPeriod, data, false);
}

// The status and attributes are asked for a moment after the printer came,
// from a timer rather than a nested event loop; the report period goes
// again too, since one asked for while the printer was away never reached it.
void NetSendVersionIIClient::setMainboardConnected(bool connected)
{
    if (connected)
        goneFromBroker = false;
    mainboardConnected = connected;
    if (!connected) {
        emit machienStateSig(-1);
        return;
    }
    QTimer::singleShot(100, this, [this] {
        if (!mainboardConnected)
            return;
        requestStatusUpdateSend(false);
        requestAttributesUpdateSend(false);
        if (reportPeriod >= 0) {
            QJsonObject data;
            data.insert(QStringLiteral("TimePeriod"), reportPeriod.load());
            sendRequest_(P::CmdReportPeriod, data, false);
        }
    });
}

void NetSendVersionIIClient::leftBroker()
{
    goneFromBroker = true;
    setMainboardConnected(false);
}

QList<int> NetSendVersionIIClient::pendingCommands() const
{
    Lock lock(libraryMutex());
    return pendingCommands_.keys();
}

// --- time-outs -------------------------------------------------------------------

void NetSendVersionIIClient::commandTimerTimeoutSlot()
{
    const qint64 now = clockMs();
    const bool selected = messageDealFlag;
    const bool transferring = clientState == StateTransferring;
    bool overtime = false;
    int code = -1;
    if (transferring && lastProgressTime != 0 && selected && now - lastProgressTime > kSilenceLimitMs) {
        if (now - lastMessageTime > kSilenceLimitMs)
            mainboardConnected = false;
        qCWarning(netLog) << "\nnet send progress timeout";
        emit progressTimeoutSig();
    }
    if (transferring && now - lastMessageTime > commandTimeout) {
        qCWarning(netLog) << "\ntime out check " << now << lastMessageTime.load() << commandTimeout.load();
        if (selected) {
            overtime = true;
            qCWarning(netLog) << "\nsend file command time out";
        }
    }
    QList<int> expired;
    {
        Lock lock(libraryMutex());
        for (auto it = pendingCommands_.begin(); it != pendingCommands_.end();) {
            if (now - it.value() > commandTimeout) {
                expired.append(it.key());
                it = pendingCommands_.erase(it);
            } else {
                ++it;
            }
        }
    }
    if (!expired.isEmpty()) {
        qCWarning(netLog) << "\ncommand time out : " << expired;
        if (selected) {
            overtime = true;
            code = expired.last();
        }
    }
    if (overtime)
        emit commandOvertimeSig(code);
}

// --- inbound -------------------------------------------------------------------

void NetSendVersionIIClient::installResponseHandlers_()
{
    responseHandlers.clear();
    const int codes[] = {P::CmdStatusUpdate,  P::CmdAttributesUpdate, P::CmdStartTransfer, P::CmdStopTransfer,
                         P::CmdStartPrint,    P::CmdPausePrint,       P::CmdStopPrint,     P::CmdContinuePrint};
    for (int code : codes)
        responseHandlers.insert(code, [this, code](const QJsonObject& data) { handleAck_(code, data); });
}

void NetSendVersionIIClient::handleResponse_(const QByteArray& payload)
{
    const QJsonObject message = P::parse(payload);
    if (message.isEmpty()) {
        qCWarning(netLog) << "\nresponse object empty";
        return;
    }
    const QJsonObject response = P::unwrap(message, discovery);
    if (!response.contains(QLatin1String("Cmd"))) {
        qCWarning(netLog) << "\nresponse object not cmd key";
        return;
    }
    const int command = P::intOf(response.value(QLatin1String("Cmd")));
    qCDebug(netLog) << "\nremove cmd " << command;
    const bool awaited = pendingCommands_.remove(command) > 0;
    qCDebug(netLog) << "\ncontains " << pendingCommands_.contains(command);
    // Commands that are always tracked were answered already, or timed out:
    // a late answer (one the printer sends again after it reconnects) must
    // not act on the send that runs now.
    if (!awaited && command >= P::CmdStartPrint && command <= P::CmdStopTransfer) {
        qCWarning(netLog) << "\nresponse without request " << command;
        return;
    }
    if (!messageDealFlag) {
        qCWarning(netLog) << "\nresponse object message not deal";
        return;
    }
    const auto handler = responseHandlers.constFind(command);
    if (handler != responseHandlers.constEnd())
        handler.value()(response.value(QLatin1String("Data")).toObject());
}

void NetSendVersionIIClient::handleAck_(int command, const QJsonObject& data)
{
    if (!data.contains(QLatin1String("Ack")))
        return;
    const int ack = P::intOf(data.value(QLatin1String("Ack")));
    const bool accepted = ack == 0;
    switch (command) {
    case P::CmdStatusUpdate:
        emit requestStatusUpdateSig(ack);
        break;
    case P::CmdAttributesUpdate:
        emit requestAttributesUpdateSig(ack);
        break;
    case P::CmdStartTransfer: {
        const int before = clientState.load();
        // The silence of a transfer counts from its acceptance: not from a
        // progress report of an earlier one, nor never when none comes.
        if (accepted && before != StateTransferring)
            lastProgressTime = clockMs();
        if (accepted)
            clientState = StateTransferring;
        if (before != StateTransferring)
            emit requestStartTransmissionFileSig(ack);
        break;
    }
    case P::CmdStopTransfer:
        if (!data.contains(QLatin1String("StopChecking")))
            return;
        if (accepted)
            clientState = StateIdle;
        emit requestInterruptTransmissionFileSig(ack, data.value(QLatin1String("StopChecking")).toBool());
        break;
    case P::CmdStartPrint:
        if (accepted)
            clientState = StatePrinting;
        emit requestStartPrintSig(ack);
        break;
    case P::CmdPausePrint:
        if (accepted)
            clientState = StateIdle;
        emit requestPausePrintSig(ack);
        break;
    case P::CmdStopPrint:
        if (accepted)
            clientState = StateIdle;
        emit requestStopPrintSig(ack);
        break;
    case P::CmdContinuePrint:
        if (accepted)
            clientState = StatePrinting;
        emit requestContinuePrintSig(ack);
        break;
    default:
        break;
    }
}

void NetSendVersionIIClient::handleStatus_(const QByteArray& payload)
{
    const QJsonObject data = P::unwrap(P::parse(payload), discovery);
    if (data.isEmpty() || !data.contains(QLatin1String("Status")))
        return;
    currentStatus.readFrom(data.value(QLatin1String("Status")).toObject());
    const NetSendVersionIIStatus s = currentStatus;
    emit machienStateSig(mainboardConnected ? s.currentStatus : -1);
    handleStatusEnd_(s);
    handleStatusProgress_(s);
}

// A print or transfer that ended; the state follows whether or not the
// printer is selected, the signals only when it is.
void NetSendVersionIIClient::handleStatusEnd_(const NetSendVersionIIStatus& s)
{
    using S = NetSendVersionIIStatus;
    const bool selected = messageDealFlag;
    if (s.currentStatus == S::StatusIdle && s.previousStatus == S::StatusPrinting && clientState == StatePrinting) {
        const int error = s.printInfo.errorNumber;
        if (error < 2 || error > 5)
            return;
        clientState = StateIdle;
        if (!selected)
            return;
        if (error == 2)
            emit mainboardFileReadErrorSig(error);
        else if (error == 3)
            emit mainboardIllegalResolutionSig(error);
        else if (error == 4)
            emit mainboardIllegalFormatSig(error);
        else
            emit mainboardIllegalMachineSig(error);
        return;
    }
    if (s.currentStatus == S::StatusIdle && s.previousStatus == S::StatusReceiving
        && clientState == StateTransferring) {
        switch (s.fileTransferInfo.status) {
        case S::TransferDone:
            clientState = StateIdle;
            if (selected)
                emit fileSendDoneSig(s.fileTransferInfo.filename);
            break;
        case S::TransferCheckFailed:
            clientState = StateIdle;
            if (selected)
                emit fileCheckErrorSig(s.printInfo.errorNumber);
            break;
        case S::TransferCancelled:
            clientState = StateIdle;
            if (selected)
                emit fileCancelSendSig();
            break;
        default:
            break;
        }
    }
}

void NetSendVersionIIClient::handleStatusProgress_(const NetSendVersionIIStatus& s)
{
    using S = NetSendVersionIIStatus;
    if (s.currentStatus != S::StatusReceiving)
        return;
    const bool selected = messageDealFlag;
    if (s.fileTransferInfo.status == S::TransferDownloading) {
        qCDebug(netLog) << "\nclient current State " << clientState.load() << mainboard;
        if (clientState != StateTransferring)
            return;
        qCDebug(netLog) << "\nclient messageDealFlag " << selected << mainboard;
        if (!selected)
            return;
        const float progress = progressOf_(s.fileTransferInfo.downloadOffset, s.fileTransferInfo.fileTotalSize);
        lastProgressTime = clockMs();
        qCDebug(netLog) << "\nclient progress " << progress << mainboard;
        emit sendFileProgressUpdateSig(progress);
    } else if (s.fileTransferInfo.status == S::TransferChecking && clientState == StateTransferring && selected) {
        lastProgressTime = clockMs();
        emit checkFileProgressUpdateSig(progressOf_(s.fileTransferInfo.checkOffset, s.fileTransferInfo.fileTotalSize));
    }
}

// Never below 0.01, so the display shows that the transfer runs; never past
// the whole, whatever offset or size a printer reports.
float NetSendVersionIIClient::progressOf_(int offset, int total)
{
    if (total <= 0)
        return 0.01f;
    return std::clamp(float(offset) / float(total), 0.01f, 1.0f);
}

void NetSendVersionIIClient::handleAttributes_(const QByteArray& payload)
{
    const QJsonObject data = P::unwrap(P::parse(payload), discovery);
    if (data.isEmpty() || !data.contains(QLatin1String("Attributes")))
        return;
    currentAttributes.readFrom(data.value(QLatin1String("Attributes")).toObject());
    emit machineNameSig(currentAttributes.machineName);
}

// --- records ---------------------------------------------------------------------

QByteArray NetSendVersionIIClient::discoveryId() const
{
    Lock lock(libraryMutex());
    return discovery;
}

void NetSendVersionIIClient::setDiscoveryId(const QByteArray& id)
{
    Lock lock(libraryMutex());
    discovery = id;
}

NetSendVersionIIStatus NetSendVersionIIClient::status() const
{
    Lock lock(libraryMutex());
    return currentStatus;
}

void NetSendVersionIIClient::setStatus(const NetSendVersionIIStatus& value)
{
    Lock lock(libraryMutex());
    currentStatus = value;
}

NetSendVersionIIAttributes NetSendVersionIIClient::attributes() const
{
    Lock lock(libraryMutex());
    return currentAttributes;
}

void NetSendVersionIIClient::setAttributes(const NetSendVersionIIAttributes& value)
{
    Lock lock(libraryMutex());
    currentAttributes = value;
}

void NetSendVersionIIClient::setMainboardIP(const QString& ip)
{
    if (mainboardIPText == ip)
        return;
    mainboardIPText = ip;
    emit mainboardIP_Notify();
}
