#pragma once

#include <QByteArray>
#include <QEnableSharedFromThis>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QThread>

class MqttBrokerCore;

// The program's own MQTT 3.1.1 broker, which the printers and the program's
// printer clients connect to. It listens on one address only (where the
// printers are), is polled on a thread of its own once started, and reports
// clients arriving and leaving by their MQTT client id.
class MqttServer : public QObject, public QEnableSharedFromThis<MqttServer>
{
    Q_OBJECT
public:
    using ptr = QSharedPointer<MqttServer>;

    MqttServer(int port, const QHostAddress& host);
    ~MqttServer() override;

    bool isListening() const { return listening; }
    QString errorString() const { return error; }
    int port() const { return listenPort; }
    QHostAddress host() const { return listenHost; }

    // Starts the broker's thread; a second call does nothing.
    void start();
    // Ends the thread and closes every connection.
    void stop();
    bool isRunning() const { return thread.isRunning(); }

    // The addresses under which the broker is reached, each with ":" and
    // the port.
    QStringList listAddresses() const;
    // The ids of the connected clients, by connection.
    QMap<int, QByteArray> clientIds() const;
    bool hasClient(const QByteArray& clientId) const;

    // Only these clients are accepted, each from its own address.
    void allowClient(const QByteArray& clientId, const QHostAddress& address);
    void forgetClient(const QByteArray& clientId);
    // Topics outside these prefixes are not carried (the printer topics by
    // default).
    void setTopicPrefixes(const QList<QByteArray>& prefixes);

signals:
    void clientConnectSig(QByteArray clientID);
    void clientDisConnectSig(QByteArray clientID);

private:
    MqttBrokerCore* core = nullptr;
    QThread thread;
    int listenPort = 0;
    QHostAddress listenHost;
    bool listening = false;
    bool started = false;
    QString error;
};
