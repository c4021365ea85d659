#include "net/MqttBrokerCore.h"

#include "net/MqttTopicFilter.h"
#include "net/NetLog.h"
#include "net/NetSendVersionIIProtocol.h"

#include <QDateTime>
#include <QTcpSocket>

using Codec = MqttCodec;

namespace {
const int kRecentPacketIds = 16;
const int kKeepAliveCheckMs = 1000;
const qint64 kSocketReadBuffer = 64 * 1024;

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}
} // namespace

MqttBrokerCore::MqttBrokerCore(QObject* parent) : QObject(parent), server(this), keepAliveTimer(this)
{
    using P = NetSendVersionIIProtocol;
    topicPrefixes = {P::requestPrefix, P::responsePrefix, P::statusPrefix, P::attributesPrefix};
    connect(&server, &QTcpServer::newConnection, this, &MqttBrokerCore::acceptConnections_);
    connect(&keepAliveTimer, &QTimer::timeout, this, &MqttBrokerCore::checkKeepAlive_);
    keepAliveTimer.setInterval(kKeepAliveCheckMs);
}

MqttBrokerCore::~MqttBrokerCore()
{
    shutdown();
}

bool MqttBrokerCore::listen(const QHostAddress& host, quint16 port)
{
    return server.listen(host, port);
}

void MqttBrokerCore::begin()
{
    keepAliveTimer.start();
}

void MqttBrokerCore::shutdown()
{
    keepAliveTimer.stop();
    server.close();
    const QList<QTcpSocket*> sockets = sessions.keys();
    for (QTcpSocket* socket : sockets) {
        socket->disconnect(this);
        reportGone_(sessions[socket]);
        socket->abort();
        delete socket;
    }
    sessions.clear();
}

// --- the allow-list ------------------------------------------------------------

void MqttBrokerCore::allowClient(const QByteArray& clientId, const QHostAddress& address)
{
    QMutexLocker lock(&accessMutex);
    allowed.insert(clientId, address);
}

void MqttBrokerCore::forgetClient(const QByteArray& clientId)
{
    QMutexLocker lock(&accessMutex);
    allowed.remove(clientId);
}

void MqttBrokerCore::setTopicPrefixes(const QList<QByteArray>& prefixes)
{
    QMutexLocker lock(&accessMutex);
    topicPrefixes = prefixes;
}

QMap<int, QByteArray> MqttBrokerCore::clientIds() const
{
    QMutexLocker lock(&accessMutex);
    return connectedIds;
}

int MqttBrokerCore::admissionCode_(const QByteArray& clientId, const QHostAddress& peer) const
{
    if (clientId.isEmpty())
        return Codec::IdentifierRejected;
    QMutexLocker lock(&accessMutex);
    const auto entry = allowed.constFind(clientId);
    if (entry == allowed.constEnd() || !entry.value().isEqual(peer, QHostAddress::ConvertV4MappedToIPv4))
        return Codec::NotAuthorized;
    for (const QByteArray& id : connectedIds)
        if (id == clientId)
            return Codec::IdentifierRejected;
    return Codec::Accepted;
}

bool MqttBrokerCore::topicAllowed_(const QByteArray& topicOrFilter) const
{
    QMutexLocker lock(&accessMutex);
    for (const QByteArray& prefix : topicPrefixes)
        if (topicOrFilter.startsWith(prefix) && topicOrFilter.size() > prefix.size())
            return true;
    return false;
}

// --- connections -------------------------------------------------------------------

void MqttBrokerCore::acceptConnections_()
{
    while (QTcpSocket* socket = server.nextPendingConnection()) {
        if (sessions.size() >= maxConnections) {
            qCWarning(netLog) << "\nmqtt server refuses connection: too many connections";
            socket->abort();
            socket->deleteLater();
            continue;
        }
        socket->setParent(this);
        // What a client has sent but the broker has not taken stays small.
        socket->setReadBufferSize(kSocketReadBuffer);
        Session session;
        session.connectionId = ++lastConnectionId;
        session.openedMs = nowMs();
        session.lastPacketMs = session.openedMs;
        sessions.insert(socket, session);
        connect(socket, &QTcpSocket::readyRead, this, &MqttBrokerCore::readSocket_);
        // Queued: a connection dropped while the sessions are walked must not
        // leave that walk.
        connect(socket, &QTcpSocket::disconnected, this, &MqttBrokerCore::socketGone_, Qt::QueuedConnection);
        if (socket->bytesAvailable() > 0)
            readSocket_();
    }
}

void MqttBrokerCore::readSocket_()
{
    auto* socket = qobject_cast<QTcpSocket*>(sender());
    if (!socket || !sessions.contains(socket))
        return;
    Session& session = sessions[socket];
    session.buffer.append(socket->readAll());
    for (;;) {
        Codec::Packet packet;
        const int maxBody = session.connected ? maxPacketBody : maxConnectPacketBody;
        const Codec::Frame frame = Codec::takePacket(session.buffer, &packet, maxBody);
        if (frame == Codec::Frame::Incomplete)
            return;
        if (frame == Codec::Frame::Malformed) {
            drop_(socket, "Malformed MQTT frame");
            return;
        }
        session.lastPacketMs = nowMs();
        qCDebug(netLog) << "\ncmd" << packet.type << "qos" << ((packet.flags >> 1) & 3);
        if (!handlePacket_(socket, session, packet))
            return;
    }
}

// False when the connection was closed.
bool MqttBrokerCore::handlePacket_(QTcpSocket* socket, Session& session, const Codec::Packet& packet)
{
    if (!Codec::flagsValid(packet)) {
        drop_(socket, "Malformed MQTT frame");
        return false;
    }
    if (packet.type == Codec::Connect)
        return handleConnect_(socket, session, packet);
    if (!session.connected) {
        drop_(socket, "packet before CONNECT");
        return false;
    }
    switch (packet.type) {
    case Codec::Publish:
        return handlePublish_(socket, session, packet);
    case Codec::Subscribe:
        return handleSubscribe_(socket, session, packet);
    case Codec::Unsubscribe:
        return handleUnsubscribe_(socket, session, packet);
    case Codec::Pingreq:
        send_(socket, Codec::encodePingresp());
        return true;
    case Codec::Puback: {
        uint16_t id = 0;
        if (Codec::decodePacketId(packet, &id))
            return true;
        drop_(socket, "Malformed MQTT frame");
        return false;
    }
    case Codec::Disconnect:
        qCDebug(netLog) << "\nmqtt server client disconnect address : " << socket->localAddress().toString()
                        << socket->peerAddress().toString() << session.connectionId;
        reportGone_(session);
        socket->disconnectFromHost();
        return false;
    default:
        drop_(socket, "unexpected packet");
        return false;
    }
}

bool MqttBrokerCore::handleConnect_(QTcpSocket* socket, Session& session, const Codec::Packet& packet)
{
    if (session.connected) {
        drop_(socket, "second CONNECT");
        return false;
    }
    Codec::ConnectPacket connectPacket;
    switch (Codec::decodeConnect(packet, &connectPacket)) {
    case Codec::ConnectCheck::Malformed:
        drop_(socket, "Malformed MQTT frame");
        return false;
    case Codec::ConnectCheck::UnsupportedLevel:
        qCWarning(netLog) << "\nUnsupported MQTT version" << connectPacket.level;
        send_(socket, Codec::encodeConnack(false, Codec::BadProtocolLevel));
        socket->disconnectFromHost();
        return false;
    case Codec::ConnectCheck::Ok:
        break;
    }
    const int code = admissionCode_(connectPacket.clientId, socket->peerAddress());
    if (code != Codec::Accepted) {
        qCWarning(netLog) << "\nmqtt server client refused : " << connectPacket.clientId
                          << socket->peerAddress().toString()
                          << code;
        send_(socket, Codec::encodeConnack(false, code));
        socket->disconnectFromHost();
        return false;
    }
    send_(socket, Codec::encodeConnack(false, Codec::Accepted));
    session.connected = true;
    session.clientId = connectPacket.clientId;
    session.keepAlive = connectPacket.keepAlive;
    if (connectPacket.cleanSession)
        recentPacketIds.remove(session.clientId);
    qCDebug(netLog) << "\nmqtt server client connect address : " << socket->localAddress().toString()
                    << socket->peerAddress().toString() << session.connectionId;
    qCDebug(netLog) << "\nmqtt mainboard client connect " << session.clientId;
    {
        QMutexLocker lock(&accessMutex);
        connectedIds.insert(session.connectionId, session.clientId);
    }
    emit clientConnected(session.clientId);
    return true;
}

bool MqttBrokerCore::handlePublish_(QTcpSocket* socket, Session& session, const Codec::Packet& packet)
{
    Codec::PublishPacket publish;
    if (!Codec::decodePublish(packet, &publish)) {
        drop_(socket, "Malformed MQTT frame");
        return false;
    }
    if (publish.qos == 2) {
        // The printers and the program use QoS 0 and 1 only.
        drop_(socket, "QoS 2 is not supported");
        return false;
    }
    if (publish.qos == 1)
        send_(socket, Codec::encodeAck(Codec::Puback, publish.packetId));
    if (!topicAllowed_(publish.topic)) {
        qCWarning(netLog) << "\nmqtt server topic not allowed : " << publish.topic;
        return true;
    }
    if (isRepeat_(session.clientId, publish)) {
        qCDebug(netLog) << "\nrepeat message : " << publish.topic << publish.packetId;
        return true;
    }
    if (publish.retain) {
        if (publish.payload.isEmpty())
            retained.remove(publish.topic);
        else
            retained.insert(publish.topic, Retained{publish.payload, publish.qos});
    }
    qCDebug(netLog) << "\nPUB" << session.clientId << publish.topic;
    route_(publish);
    return true;
}

// Only a message sent again under the same packet id is a repeat; equal
// payloads are real repeats of a printer's state and are carried.
bool MqttBrokerCore::isRepeat_(const QByteArray& clientId, const Codec::PublishPacket& publish)
{
    if (publish.qos != 1)
        return false;
    QList<uint16_t>& recent = recentPacketIds[clientId];
    if (publish.dup && recent.contains(publish.packetId))
        return true;
    recent.removeAll(publish.packetId);
    recent.append(publish.packetId);
    while (recent.size() > kRecentPacketIds)
        recent.removeFirst();
    return false;
}

void MqttBrokerCore::route_(const Codec::PublishPacket& publish)
{
    for (auto it = sessions.begin(); it != sessions.end(); ++it) {
        if (!it.value().connected)
            continue;
        int best = -1;
        for (const Codec::Subscription& s : it.value().subscriptions)
            if (MqttTopicFilter::matches(s.filter, publish.topic))
                best = std::max(best, s.qos);
        if (best >= 0) {
            Codec::PublishPacket copy = publish;
            copy.retain = false;
            copy.dup = false;
            deliver_(it.key(), it.value(), copy, std::min(best, publish.qos));
        }
    }
}

void MqttBrokerCore::deliver_(QTcpSocket* socket, Session& session, Codec::PublishPacket publish, int qos)
{
    publish.qos = qos;
    if (qos > 0) {
        publish.packetId = session.nextPacketId++;
        if (session.nextPacketId == 0)
            session.nextPacketId = 1;
    }
    send_(socket, Codec::encodePublish(publish));
}

bool MqttBrokerCore::handleSubscribe_(QTcpSocket* socket, Session& session, const Codec::Packet& packet)
{
    uint16_t packetId = 0;
    QList<Codec::Subscription> entries;
    if (!Codec::decodeSubscribe(packet, &packetId, &entries)) {
        drop_(socket, "Malformed MQTT frame");
        return false;
    }
    QByteArray codes;
    QList<Codec::Subscription> granted;
    for (Codec::Subscription entry : entries) {
        if (!MqttTopicFilter::isValidFilter(entry.filter) || !topicAllowed_(entry.filter)) {
            qCWarning(netLog) << "\nSUB refused" << session.clientId << entry.filter;
            codes.append(char(Codec::subscribeFailure));
            continue;
        }
        entry.qos = std::min(entry.qos, 1);
        QList<Codec::Subscription>& mine = session.subscriptions;
        mine.erase(std::remove_if(mine.begin(), mine.end(),
                                  [&](const Codec::Subscription& s) { return s.filter == entry.filter; }),
                   mine.end());
        mine.append(entry);
        granted.append(entry);
        codes.append(char(entry.qos));
        qCDebug(netLog) << "\nSUB" << session.clientId << entry.filter;
    }
    send_(socket, Codec::encodeSuback(packetId, codes));
    for (const Codec::Subscription& entry : granted) {
        for (auto it = retained.constBegin(); it != retained.constEnd(); ++it) {
            if (!MqttTopicFilter::matches(entry.filter, it.key()))
                continue;
            Codec::PublishPacket publish;
            publish.topic = it.key();
            publish.payload = it.value().payload;
            publish.retain = true;
            deliver_(socket, session, publish, std::min(entry.qos, it.value().qos));
        }
    }
    return true;
}

bool MqttBrokerCore::handleUnsubscribe_(QTcpSocket* socket, Session& session, const Codec::Packet& packet)
{
    uint16_t packetId = 0;
    QList<QByteArray> filters;
    if (!Codec::decodeUnsubscribe(packet, &packetId, &filters)) {
        drop_(socket, "Malformed MQTT frame");
        return false;
    }
    QList<Codec::Subscription>& mine = session.subscriptions;
    for (const QByteArray& filter : filters) {
        mine.erase(std::remove_if(mine.begin(), mine.end(),
                                  [&](const Codec::Subscription& s) { return s.filter == filter; }),
                   mine.end());
        qCDebug(netLog) << "\nUNSUB" << session.clientId << filter;
    }
    send_(socket, Codec::encodeAck(Codec::Unsuback, packetId));
    return true;
}

void MqttBrokerCore::send_(QTcpSocket* socket, const QByteArray& bytes)
{
    if (socket->bytesToWrite() + bytes.size() > maxUnsentBytes) {
        drop_(socket, "client does not read");
        return;
    }
    socket->write(bytes);
}

void MqttBrokerCore::drop_(QTcpSocket* socket, const char* reason)
{
    qCWarning(netLog) << "\nmqtt server drops connection:" << reason;
    const auto at = sessions.find(socket);
    if (at != sessions.end())
        reportGone_(at.value());
    socket->abort();
}

void MqttBrokerCore::reportGone_(Session& session)
{
    if (!session.connected)
        return;
    session.connected = false;
    session.subscriptions.clear();
    {
        QMutexLocker lock(&accessMutex);
        connectedIds.remove(session.connectionId);
    }
    emit clientDisconnected(session.clientId);
}

void MqttBrokerCore::socketGone_()
{
    auto* socket = qobject_cast<QTcpSocket*>(sender());
    if (!socket)
        return;
    const auto at = sessions.find(socket);
    if (at != sessions.end()) {
        reportGone_(at.value());
        sessions.erase(at);
    }
    socket->deleteLater();
}

// Clients that go silent past their keep-alive, or never say CONNECT, are
// dropped.
void MqttBrokerCore::checkKeepAlive_()
{
    const qint64 now = nowMs();
    QList<QTcpSocket*> silent;
    for (auto it = sessions.constBegin(); it != sessions.constEnd(); ++it) {
        const Session& s = it.value();
        if (!s.connected && now - s.openedMs > connectTimeoutMs)
            silent.append(it.key());
        else if (s.connected && s.keepAlive > 0 && now - s.lastPacketMs > qint64(s.keepAlive) * 1500)
            silent.append(it.key());
    }
    for (QTcpSocket* socket : silent)
        drop_(socket, "keep-alive expired");
}
