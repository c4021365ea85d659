#pragma once

#include "net/EventLoopTimeout.h"
#include "net/MqttServer.h"
#include "net/NetSendClientModel.h"
#include "net/NetSendClientModelItem.h"
#include "net/NetSendVersionIClient.h"
#include "net/NetSendVersionIIClient.h"
#include "net/NetSendVersionIIHttpFileItem.h"
#include "net/NetSendVersionIIInstallHttp.h"

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QPair>
#include <QSharedPointer>
#include <QString>
#include <QTemporaryDir>
#include <QUdpSocket>

#include <atomic>
#include <functional>
#include <memory>

struct FileRequestOutcome;

class MeshLoaderBase;

// The one object through which the send dialog finds printers on the local
// network and sends slice files to them: the printer list, discovery, the
// program's own MQTT broker and HTTP file server, and the send in progress.
// GUI thread only, except the preparation of a served copy, which runs on
// the job queue.
class NetSendVersionIIControl : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool visible READ getVisible WRITE setVisible NOTIFY visible_Notify)
    Q_PROPERTY(bool connectClientFlag READ getConnectClientFlag WRITE setConnectClientFlag NOTIFY
                   connectClientFlag_Notify)
    Q_PROPERTY(ControlState currentState READ getCurrentState WRITE setCurrentState NOTIFY currentState_Notify)
    Q_PROPERTY(NetSendClientModel* model READ getModel NOTIFY model_Notify)
    Q_PROPERTY(bool linkAvailable READ isLinkAvailable NOTIFY linkAvailable_Notify)
public:
    enum ControlState { Normal = 0, ScanMachine = 1, MachineList = 2, NotMachine = 3 };
    Q_ENUM(ControlState)
    using ptr = QSharedPointer<NetSendVersionIIControl>;

    static ptr getInstance();
    ~NetSendVersionIIControl() override;

    bool getVisible() const { return visible; }
    void setVisible(bool value);
    bool getConnectClientFlag() const { return connectClientFlag; }
    void setConnectClientFlag(bool value);
    ControlState getCurrentState() const { return currentState; }
    void setCurrentState(ControlState value);
    NetSendClientModel* getModel() { return &model; }
    // False when the broker or the file server could not start: sending is
    // then refused with linkError().
    bool isLinkAvailable() const { return linkAvailable; }
    Q_INVOKABLE QString linkError() const { return linkErrorText; }

    // Starts the broker's thread and the file server.
    void startServers();
    // Empties the printer list, stopping every printer client.
    void clearClients();
    // Stops everything that runs on threads of its own (at exit).
    void shutdown();

    NetSendVersionIIClient::ptr currentVersionIIClient() const;
    NetSendVersionIIClient::ptr findVersionIIClient(const QByteArray& mainboardId) const;

    // A free TCP port from 4000 up on host, or -1 after maxTries distinct
    // ports failed.
    static int findIdlePort(int maxTries, const QHostAddress& host);

    int getBrokerPort() const { return brokerPort; }
    int getHttpPort() const { return httpInstaller.port; }
    QHostAddress getListenHost() const { return listenHost; }
    QString getServedFolder() const { return servedFolder; }
    MqttServer::ptr getBroker() const { return mqttServer; }
    HttpServer::ptr getHttpServer() const { return httpInstaller.server(); }
    NetSendVersionIIHttpFileItem::ptr getCurrentItem() const { return currentItem; }
    int getNetworkTimeout() const { return networkTimeout; }
    QString getPendingFileName() const { return pendingFileName; }

    std::function<bool()> checkFileFlagGetter;
    std::function<int()> retryCountGetter;
    std::function<QString(const QString&)> imageUrlForName;

    // Results of fileSaveOverSig besides 0 (written) and -1 (failed or
    // cancelled).
    static constexpr int noWriterResult = 2147483647;

signals:
    void visible_Notify();
    void connectClientFlag_Notify();
    void currentState_Notify();
    void model_Notify();
    void fileSaveOverSig(int result, NetSendVersionIIHttpFileItem::ptr item);
    void progressValueUpdateSig(float value);
    void progressInfoUpdateSig(QString info);
    void closeProgressSig();
    void versionIFileSendSig(QString fileName, NetSendVersionIClient::ptr client);
    QPair<int, int> getResoultionSig();
    QString getMachineModelSig();
    void linkAvailable_Notify();

public slots:
    void broadcastScan();
    void sendFile(QString fileName);
    // Stops waiting for the chosen printer to connect; the file is not sent.
    void cancelConnect();
    void interruptSendFile();
    void progressCloseSlot();
    void setNetworkTimeout(int time);
    void fileSaveOverSlot(int result, NetSendVersionIIHttpFileItem::ptr item);
    void broadcastScanRecvSlot();
    void requestStatusUpdateSlot(int code);
    void requestAttributesUpdateSlot(int code);
    void requestStartTransmissionFileSlot(int code);
    void requestInterruptTransmissionFileSlot(int code, bool stopCheck);
    void requestStartPrintSlot(int code);
    void requestPausePrintSlot(int code);
    void requestStopPrintSlot(int code);
    void requestContinuePrintSlot(int code);
    void mqttClientConnectSlot(QByteArray clientID);
    void mqttClientDisConnectSlot(QByteArray clientID);
    void mqttCommandOvertimeSlot(int command);
    void mqttProgressOvertimeSlot();
    void fileSendDoneSlot(QString fileName);
    void fileSendErrorSlot();
    void fileCheckErrorSlot(int error);
    void fileCancelSendSlot();
    void mainboardFileReadErrorSlot(int error);
    void mainboardIllegalResolutionSlot(int error);
    void mainboardIllegalFormatSlot(int error);
    void mainboardIllegalMachineSlot(int error);
    void sendFileProgressUpdateSlot(float progress);
    void checkFileProgressUpdateSlot(float progress);

private:
    NetSendVersionIIControl();

    // --- set-up (NetSendVersionIIControl.cpp)
    void initNetwork_();
    bool listenOn_(const QHostAddress& host);
    void stopServers_();
    void disableLink_(const QString& reason);
    bool ensureListening_();
    void showLinkError_();

    // --- discovery (NetSendVersionIIDiscovery.cpp)
    void sendDiscoveryBroadcast_();
    void broadcastTimeout_();
    void readDiscoveryReply_(const QByteArray& datagram, const QHostAddress& sender);
    void addVersionIPrinter_(const QString& address, const QString& reply);
    void addVersionIIPrinter_(const QJsonObject& reply, const QHostAddress& sender);
    NetSendVersionIIClient::ptr createVersionIIClient_(const QByteArray& mainboardId,
                                                        const NetSendVersionIIAttributes& attributes,
                                                        const QString& ip);
    void connectClientSignals_(NetSendVersionIIClient* client);
    NetSendClientModelItem::MachineState stateFromReply_(const NetSendVersionIIStatus& status,
                                                          const NetSendVersionIIAttributes& attributes) const;
    void sendPreviewConnect_(const QString& ip);

    // --- sending (NetSendVersionIISending.cpp)
    void sendFileVersionII_(QString fileName);
    bool checkPrinterReady_();
    void prepareServedFile_(const NetSendVersionIIHttpFileItem::ptr& item);
    void servedFileWritten_(const FileRequestOutcome& outcome, const NetSendVersionIIHttpFileItem::ptr& item);
    bool hashServedFile_();
    void announceCurrentItem_(NetSendVersionIIClient* client);
    bool handleTransferAck_(int code, NetSendVersionIIClient* client);
    void currentFileCancel_(bool closeProgress = true);
    void releaseCurrentItem_();
    void disconnectCurrentPrinter_();
    void startConnectRun_(const QString& runName, const QString& ip);
    void continueAfterConnect_(const QByteArray& clientID);
    void previewConnectTimeout_();
    void sendReconnectTimeout_();
    void askReconnect_(std::function<void()> yes, std::function<void()> no);
    void showTip_(const QString& text);
    static QString suffixOf_(const QString& fileName);

    bool visible = false;
    bool connectClientFlag = false;
    ControlState currentState = Normal;
    NetSendClientModel model;
    QHash<QString, std::function<void()>> actionTimeoutHandlers;
    QSharedPointer<EventLoopTimeout> loopTimeout;
    QUdpSocket discoverySocket;
    QUdpSocket connectSocket;
    QString servedFolder;
    std::unique_ptr<QTemporaryDir> servedDir;
    NetSendVersionIIInstallHttp httpInstaller;
    NetSendVersionIIHttpFileItem::ptr currentItem;
    MqttServer::ptr mqttServer;
    std::atomic<MeshLoaderBase*> loaderInUse{nullptr};
    int networkTimeout = 5000;
    QString pendingFileName;

    int brokerPort = -1;
    QHostAddress listenHost;
    bool linkAvailable = false;
    QString linkErrorText;
};
