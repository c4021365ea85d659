#pragma once

#include "net/MqttCodec.h"

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QTcpServer>
#include <QTimer>

class QTcpSocket;

// The broker's work on its own thread: the listening socket, one session per
// client connection, the subscriptions and the retained messages. Only
// clients on the allow-list are accepted, each from its own address and
// once at a time, and only topics under the allowed prefixes are carried.
// The allow-list and the client ids may be used from any thread; everything
// else runs on the thread that owns the object.
class MqttBrokerCore : public QObject
{
    Q_OBJECT
public:
    // Largest packet body taken from a client.
    static constexpr int maxPacketBody = 1 << 20;
    // Largest packet body taken before the client has identified itself: a
    // CONNECT needs far less.
    static constexpr int maxConnectPacketBody = 1024;
    // Connections held at once; a printer network has few, and the rest are
    // refused as they arrive.
    static constexpr int maxConnections = 64;
    // A client that has this much unsent is dropped.
    static constexpr qint64 maxUnsentBytes = 16 << 20;
    // Time a new connection has to send its CONNECT.
    static constexpr int connectTimeoutMs = 10000;

    explicit MqttBrokerCore(QObject* parent = nullptr);
    ~MqttBrokerCore() override;

    bool listen(const QHostAddress& host, quint16 port);
    QString listenError() const { return server.errorString(); }

    void allowClient(const QByteArray& clientId, const QHostAddress& address);
    void forgetClient(const QByteArray& clientId);
    void setTopicPrefixes(const QList<QByteArray>& prefixes);
    // The identifiers of the connected clients, by connection id.
    QMap<int, QByteArray> clientIds() const;

public slots:
    void begin();
    // Closes every connection and the listener.
    void shutdown();

signals:
    void clientConnected(QByteArray clientId);
    void clientDisconnected(QByteArray clientId);

private slots:
    void acceptConnections_();
    void readSocket_();
    void socketGone_();
    void checkKeepAlive_();

private:
    struct Session
    {
        int connectionId = 0;
        QByteArray buffer;
        bool connected = false;
        QByteArray clientId;
        uint16_t keepAlive = 0;
        qint64 openedMs = 0;
        qint64 lastPacketMs = 0;
        uint16_t nextPacketId = 1;
        // Filter and granted QoS, in subscription order.
        QList<MqttCodec::Subscription> subscriptions;
    };
    struct Retained
    {
        QByteArray payload;
        int qos = 0;
    };

    bool handlePacket_(QTcpSocket* socket, Session& session, const MqttCodec::Packet& packet);
    bool handleConnect_(QTcpSocket* socket, Session& session, const MqttCodec::Packet& packet);
    bool handlePublish_(QTcpSocket* socket, Session& session, const MqttCodec::Packet& packet);
    bool handleSubscribe_(QTcpSocket* socket, Session& session, const MqttCodec::Packet& packet);
    bool handleUnsubscribe_(QTcpSocket* socket, Session& session, const MqttCodec::Packet& packet);
    int admissionCode_(const QByteArray& clientId, const QHostAddress& peer) const;
    bool topicAllowed_(const QByteArray& topicOrFilter) const;
    bool isRepeat_(const QByteArray& clientId, const MqttCodec::PublishPacket& publish);
    void route_(const MqttCodec::PublishPacket& publish);
    void deliver_(QTcpSocket* socket, Session& session, MqttCodec::PublishPacket publish, int qos);
    void send_(QTcpSocket* socket, const QByteArray& bytes);
    void drop_(QTcpSocket* socket, const char* reason);
    void reportGone_(Session& session);

    QTcpServer server;
    QTimer keepAliveTimer;
    QHash<QTcpSocket*, Session> sessions;
    QMap<QByteArray, Retained> retained;
    // The last packet ids of QoS 1 messages per client, to spot resent ones.
    QHash<QByteArray, QList<uint16_t>> recentPacketIds;
    int lastConnectionId = 0;

    mutable QMutex accessMutex;
    QHash<QByteArray, QHostAddress> allowed;
    QList<QByteArray> topicPrefixes;
    QMap<int, QByteArray> connectedIds;
};
