#pragma once

#include "net/MqttClient.h"
#include "net/NetSendClientBase.h"
#include "net/NetSendVersionIIAttributes.h"
#include "net/NetSendVersionIIStatus.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QSharedPointer>
#include <QString>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// The program's side of one second-generation printer: an MQTT client of
// the program's own broker that subscribes to the printer's topics, sends
// it requests, keeps its latest status and attributes, tracks the requests
// awaiting an answer and turns answers, status changes and time-outs into
// signals. A poll thread of its own drives the connection; a 500 ms timer on
// the GUI thread checks the time-outs.
//
// Only the printer selected in the list (messageDealFlag) acts on answers and
// reports progress, time-outs and the end of a transfer or print.
class NetSendVersionIIClient : public NetSendClientBase, public MqttClient
{
    Q_OBJECT
    Q_PROPERTY(QString mainboardIP READ getMainboardIP WRITE setMainboardIP NOTIFY mainboardIP_Notify)
public:
    using ptr = QSharedPointer<NetSendVersionIIClient>;

    enum ClientState { StateIdle = 0, StateTransferRequested = 1, StateTransferring = 2, StatePrinting = 3 };

    // A working printer client; start() connects it.
    NetSendVersionIIClient(const QString& brokerHost, int brokerPort, const QByteArray& mainboardId,
                           bool fileTransfer, bool printControl, bool videoStream, bool localNetwork);
    // A search key only: no connection, no thread, no timer.
    explicit NetSendVersionIIClient(const QByteArray& mainboardId);
    ~NetSendVersionIIClient() override;

    // Starts the poll thread, which connects at once and reconnects with a
    // growing pause after every close.
    void start();
    // Ends the poll thread and waits for it; never from the poll thread.
    void stop();
    bool isRunning() const { return pollThread.joinable(); }

    QByteArray mainboardId() const { return mainboard; }
    QByteArray discoveryId() const;
    void setDiscoveryId(const QByteArray& id);
    NetSendVersionIIStatus status() const;
    void setStatus(const NetSendVersionIIStatus& value);
    NetSendVersionIIAttributes attributes() const;
    void setAttributes(const NetSendVersionIIAttributes& value);

    QString getMainboardIP() const { return mainboardIPText; }
    void setMainboardIP(const QString& ip);

    bool isMainboardConnected() const { return mainboardConnected; }
    // The broker saw the printer connect or leave.
    void setMainboardConnected(bool connected);
    // The broker saw the printer leave: unlike a silence, only its return
    // to the broker marks it connected again.
    void leftBroker();
    // Asks the printer to report every ms and waits ms + 500 for answers.
    void requestTimePeriodSend(qint64 ms);
    qint64 getCommandTimeout() const { return commandTimeout; }
    // The commands awaiting an answer, by code.
    QList<int> pendingCommands() const;

    int getClientState() const { return clientState; }
    void setClientState(ClientState state) { clientState = state; }
    bool getMessageDealFlag() const { return messageDealFlag; }
    void setMessageDealFlag(bool selected) { messageDealFlag = selected; }

    Q_INVOKABLE bool isSupportFileTransmisson() const { return fileTransfer; }
    Q_INVOKABLE bool isSupportPrintControl() const { return printControl; }
    Q_INVOKABLE bool isSupportVideoStream() const { return videoStream; }

    // The longest pause between two connection attempts.
    static constexpr int maxReconnectDelayMs = 8000;

public slots:
    void requestStatusUpdateSend(bool track);
    void requestAttributesUpdateSend(bool track);
    void requestStartTransmissionFileSend(QString fileName, QString hash, qint64 size, QString url, bool compress,
                                          bool cleanCache, bool isCheck);
    void requestInterruptTransmissionFileSend(QString hash);
    void requestStartPrintSend(QString fileName, qint64 startLayer);
    void requestPausePrintSend();
    void requestStopPrintSend();
    void requestContinuePrintSend();
    void requestMainboardDisconnect();
    void commandTimerTimeoutSlot();

signals:
    void mainboardIP_Notify();
    void requestStatusUpdateSig(int code);
    void requestAttributesUpdateSig(int code);
    void requestStartTransmissionFileSig(int code);
    void requestInterruptTransmissionFileSig(int code, bool stopCheck);
    void requestStartPrintSig(int code);
    void requestPausePrintSig(int code);
    void requestStopPrintSig(int code);
    void requestContinuePrintSig(int code);
    void commandOvertimeSig(int commnad);
    void fileSendDoneSig(QString fileName);
    void fileSendErrorSig();
    void fileCheckErrorSig(int error);
    void fileCancelSendSig();
    void mainboardFileReadErrorSig(int error);
    void mainboardIllegalResolutionSig(int error);
    void mainboardIllegalFormatSig(int error);
    void mainboardIllegalMachineSig(int error);
    void sendFileProgressUpdateSig(float progress);
    void checkFileProgressUpdateSig(float progress);
    void machienStateSig(int state);
    void machineNameSig(QString name);
    void progressTimeoutSig();

protected:
    void onMqttOpen(int code) override;
    void onMqttClose(int code) override;
    void onMqttMessage(const message* msg) override;

private:
    using TopicHandler = void (NetSendVersionIIClient::*)(const QByteArray& payload);
    using ResponseHandler = std::function<void(const QJsonObject& data)>;

    void pollLoop_();
    void connectToBroker_();
    void scheduleReconnect_();
    bool subscribeTopics_();
    void installResponseHandlers_();
    void sendRequest_(int command, const QJsonValue& data, bool track);

    void handleResponse_(const QByteArray& payload);
    void handleStatus_(const QByteArray& payload);
    void handleAttributes_(const QByteArray& payload);
    void handleAck_(int command, const QJsonObject& data);
    void handleStatusEnd_(const NetSendVersionIIStatus& s);
    void handleStatusProgress_(const NetSendVersionIIStatus& s);
    static float progressOf_(int offset, int total);

    QString mainboardIPText;
    QString brokerHost;
    int brokerPort = 0;
    std::atomic<bool> messageDealFlag{true};
    bool localNetwork = true;
    bool fileTransfer = false;
    bool printControl = false;
    bool videoStream = false;
    QByteArray mainboard;
    QByteArray discovery;
    QHash<QByteArray, TopicHandler> topicHandlers;
    QHash<int, ResponseHandler> responseHandlers;
    std::atomic<int> clientState{StateIdle};
    std::atomic<bool> stopRequested{false};
    std::thread pollThread;
    std::atomic<bool> mainboardConnected{false};
    // The broker reported the printer gone: its last messages, handled
    // after that report, do not bring it back.
    std::atomic<bool> goneFromBroker{false};
    QTimer commandTimer;
    std::atomic<qint64> commandTimeout{5500};
    // The report period asked for last, -1 before any.
    std::atomic<qint64> reportPeriod{-1};
    QMap<int, qint64> pendingCommands_;
    NetSendVersionIIStatus currentStatus;
    NetSendVersionIIAttributes currentAttributes;
    std::atomic<qint64> lastMessageTime{0};
    std::atomic<qint64> lastProgressTime{0};

    // The poll thread sleeps here between connection attempts.
    std::mutex wakeMutex;
    std::condition_variable wake;
    std::chrono::steady_clock::time_point nextAttempt;
    int reconnectDelayMs = 0;
};
