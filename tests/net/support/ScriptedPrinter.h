#pragma once

#include "net/MqttClient.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QTimer>
#include <QUdpSocket>

#include <memory>

class QNetworkReply;

// A second-generation printer for the tests, on 127.0.0.1: it answers the
// discovery request, connects to the broker named in the connect request,
// answers requests, downloads the announced file over HTTP and reports its
// progress, its check and the end of the transfer as a printer does. Its
// MQTT connection is polled on the test's own thread.
class ScriptedPrinter : public QObject, public MqttClient
{
    Q_OBJECT
public:
    // What the printer does once it has been told to download.
    enum class Download { Complete, Hold, FallSilent };

    ScriptedPrinter(const QByteArray& mainboardId, const QByteArray& discoveryId);
    ~ScriptedPrinter() override;

    bool bind();
    int udpPort() const { return socket.localPort(); }

    QJsonObject attributes;
    QJsonObject status;
    Download download = Download::Complete;
    // Hears the connect requests but never connects to the broker.
    bool ignoresConnect = false;
    // Sent from 127.0.0.2, before its own reply, to each discovery request:
    // a stranger on the network answering too.
    QList<QByteArray> foreignReplies;

    // Every request received: its command code and envelope.
    QList<QJsonObject> requests;
    QList<int> commands() const;
    // Reports the end of a held download once its file is here; false
    // while it is still coming.
    bool finishHeldDownload();
    // A held download's file is all here and its end not yet reported.
    bool holdsFinishedDownload() const { return !reply && !heldRequest.isEmpty(); }
    QJsonObject lastRequest(int command) const;
    int discoveryRequests = 0;
    int connectRequests = 0;
    int brokerPort = 0;
    QByteArray downloaded;
    int downloadStatus = 0;
    bool mqttOpen = false;

signals:
    void requestSig(int command);
    void downloadStarted();

protected:
    void onMqttOpen(int code) override;
    void onMqttClose(int code) override;
    void onMqttMessage(const message* msg) override;

private slots:
    void readDatagrams_();

private:
    void answer_(int command, const QJsonObject& data);
    void publishStatus_(const QJsonObject& statusRecord);
    void startDownload_(const QJsonObject& data);
    void downloadFinished_(const QJsonObject& data);
    void reportDownloaded_(const QJsonObject& data);
    QJsonObject transferStatus_(int current, int previous, int transfer, int offset, int check, int total,
                                const QString& name) const;

    QByteArray mainboard;
    QByteArray discovery;
    QUdpSocket socket;
    QUdpSocket foreignSocket;
    QTimer pollTimer;
    QNetworkAccessManager network;
    QNetworkReply* reply = nullptr;
    QJsonObject heldRequest;
    bool silent = false;
};
