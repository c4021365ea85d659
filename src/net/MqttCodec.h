#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>

// The MQTT 3.1.1 packets the broker reads and writes: framing by the
// remaining length, and the decoders and encoders of each packet kind. A
// decoder checks every length against the packet it reads and refuses what
// the protocol does not allow.
class MqttCodec
{
public:
    enum PacketType {
        Connect = 1,
        Connack = 2,
        Publish = 3,
        Puback = 4,
        Pubrec = 5,
        Pubrel = 6,
        Pubcomp = 7,
        Subscribe = 8,
        Suback = 9,
        Unsubscribe = 10,
        Unsuback = 11,
        Pingreq = 12,
        Pingresp = 13,
        Disconnect = 14,
    };
    // CONNACK return codes.
    enum ConnackCode { Accepted = 0, BadProtocolLevel = 1, IdentifierRejected = 2, NotAuthorized = 5 };
    static constexpr uint8_t subscribeFailure = 0x80;
    static constexpr int protocolLevel = 4;

    struct Packet
    {
        int type = 0;
        int flags = 0;
        QByteArray body;
    };
    enum class Frame { Complete, Incomplete, Malformed };

    struct ConnectPacket
    {
        QByteArray protocolName;
        int level = 0;
        bool cleanSession = false;
        uint16_t keepAlive = 0;
        QByteArray clientId;
    };
    enum class ConnectCheck { Ok, Malformed, UnsupportedLevel };

    struct PublishPacket
    {
        QByteArray topic;
        QByteArray payload;
        int qos = 0;
        bool retain = false;
        bool dup = false;
        uint16_t packetId = 0;
    };

    struct Subscription
    {
        QByteArray filter;
        int qos = 0;
    };

    // Takes the first whole packet off the front of buffer. A body longer
    // than maxBody is malformed.
    static Frame takePacket(QByteArray& buffer, Packet* out, int maxBody);

    static ConnectCheck decodeConnect(const Packet& packet, ConnectPacket* out);
    static bool decodePublish(const Packet& packet, PublishPacket* out);
    static bool decodeSubscribe(const Packet& packet, uint16_t* packetId, QList<Subscription>* out);
    static bool decodeUnsubscribe(const Packet& packet, uint16_t* packetId, QList<QByteArray>* out);
    // PUBACK, PUBREC, PUBREL, PUBCOMP: the packet identifier only.
    static bool decodePacketId(const Packet& packet, uint16_t* packetId);
    // Whether the fixed header's flags are the ones the packet kind requires.
    static bool flagsValid(const Packet& packet);

    static QByteArray encodeConnack(bool sessionPresent, int code);
    static QByteArray encodePublish(const PublishPacket& publish);
    static QByteArray encodeAck(int type, uint16_t packetId);
    static QByteArray encodeSuback(uint16_t packetId, const QByteArray& codes);
    static QByteArray encodePingresp();

    static QByteArray frame(int type, int flags, const QByteArray& body);
    static QByteArray encodeString(const QByteArray& text);
};
