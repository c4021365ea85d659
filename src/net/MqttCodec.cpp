#include "net/MqttCodec.h"

#include "net/MqttTopicFilter.h"

namespace {

// Reads the pieces of one packet body, never past its end.
class BodyReader
{
public:
    explicit BodyReader(const QByteArray& body) : data(body) {}

    bool atEnd() const { return at == data.size(); }
    int remaining() const { return data.size() - at; }

    bool byte(uint8_t* out)
    {
        if (remaining() < 1)
            return false;
        *out = uint8_t(data.at(at++));
        return true;
    }
    bool u16(uint16_t* out)
    {
        if (remaining() < 2)
            return false;
        *out = uint16_t((uint8_t(data.at(at)) << 8) | uint8_t(data.at(at + 1)));
        at += 2;
        return true;
    }
    // A length-prefixed string; MQTT forbids the NUL character in it.
    bool string(QByteArray* out)
    {
        uint16_t length = 0;
        if (!u16(&length) || remaining() < length)
            return false;
        *out = data.mid(at, length);
        at += length;
        return !out->contains('\0');
    }
    QByteArray rest()
    {
        const QByteArray tail = data.mid(at);
        at = data.size();
        return tail;
    }

private:
    const QByteArray& data;
    int at = 0;
};

void appendU16(QByteArray& out, uint16_t value)
{
    out.append(char(value >> 8));
    out.append(char(value & 0xff));
}

} // namespace

MqttCodec::Frame MqttCodec::takePacket(QByteArray& buffer, Packet* out, int maxBody)
{
    if (buffer.size() < 2)
        return Frame::Incomplete;
    int length = 0;
    int multiplier = 1;
    int at = 1;
    for (;;) {
        if (at >= buffer.size())
            return Frame::Incomplete;
        const uint8_t digit = uint8_t(buffer.at(at++));
        length += (digit & 0x7f) * multiplier;
        if (!(digit & 0x80))
            break;
        if (at > 4)
            return Frame::Malformed; // a fifth length byte
        multiplier *= 128;
    }
    if (length > maxBody)
        return Frame::Malformed;
    if (buffer.size() - at < length)
        return Frame::Incomplete;
    out->type = uint8_t(buffer.at(0)) >> 4;
    out->flags = uint8_t(buffer.at(0)) & 0x0f;
    out->body = buffer.mid(at, length);
    buffer.remove(0, at + length);
    return Frame::Complete;
}

bool MqttCodec::flagsValid(const Packet& packet)
{
    switch (packet.type) {
    case Publish:
        return true;
    case Pubrel:
    case Subscribe:
    case Unsubscribe:
        return packet.flags == 0x2;
    default:
        return packet.flags == 0;
    }
}

MqttCodec::ConnectCheck MqttCodec::decodeConnect(const Packet& packet, ConnectPacket* out)
{
    BodyReader reader(packet.body);
    uint8_t level = 0;
    uint8_t flags = 0;
    if (!reader.string(&out->protocolName) || !reader.byte(&level))
        return ConnectCheck::Malformed;
    out->level = level;
    if (out->protocolName == "MQIsdp")
        return ConnectCheck::UnsupportedLevel;
    if (out->protocolName != "MQTT")
        return ConnectCheck::Malformed;
    if (level != protocolLevel)
        return ConnectCheck::UnsupportedLevel;
    if (!reader.byte(&flags) || (flags & 0x01) || !reader.u16(&out->keepAlive))
        return ConnectCheck::Malformed;
    out->cleanSession = flags & 0x02;
    const bool will = flags & 0x04;
    const int willQos = (flags >> 3) & 0x03;
    const bool willRetain = flags & 0x20;
    const bool password = flags & 0x40;
    const bool user = flags & 0x80;
    if (willQos == 3 || (!will && (willQos != 0 || willRetain)) || (password && !user))
        return ConnectCheck::Malformed;
    if (!reader.string(&out->clientId))
        return ConnectCheck::Malformed;
    QByteArray ignored;
    if (will && (!reader.string(&ignored) || !reader.string(&ignored)))
        return ConnectCheck::Malformed;
    if (user && !reader.string(&ignored))
        return ConnectCheck::Malformed;
    if (password) {
        uint16_t length = 0;
        if (!reader.u16(&length) || reader.remaining() < length)
            return ConnectCheck::Malformed;
        reader.rest();
    }
    return reader.atEnd() ? ConnectCheck::Ok : ConnectCheck::Malformed;
}

bool MqttCodec::decodePublish(const Packet& packet, PublishPacket* out)
{
    out->qos = (packet.flags >> 1) & 0x03;
    out->retain = packet.flags & 0x01;
    out->dup = packet.flags & 0x08;
    if (out->qos == 3 || (out->qos == 0 && out->dup))
        return false;
    BodyReader reader(packet.body);
    if (!reader.string(&out->topic) || !MqttTopicFilter::isValidTopic(out->topic))
        return false;
    out->packetId = 0;
    if (out->qos > 0 && (!reader.u16(&out->packetId) || out->packetId == 0))
        return false;
    out->payload = reader.rest();
    return true;
}

bool MqttCodec::decodeSubscribe(const Packet& packet, uint16_t* packetId, QList<Subscription>* out)
{
    BodyReader reader(packet.body);
    if (!reader.u16(packetId) || *packetId == 0)
        return false;
    while (!reader.atEnd()) {
        Subscription entry;
        uint8_t qos = 0;
        if (!reader.string(&entry.filter) || !reader.byte(&qos) || qos > 2)
            return false;
        entry.qos = qos;
        out->append(entry);
    }
    return !out->isEmpty();
}

bool MqttCodec::decodeUnsubscribe(const Packet& packet, uint16_t* packetId, QList<QByteArray>* out)
{
    BodyReader reader(packet.body);
    if (!reader.u16(packetId) || *packetId == 0)
        return false;
    while (!reader.atEnd()) {
        QByteArray filter;
        if (!reader.string(&filter))
            return false;
        out->append(filter);
    }
    return !out->isEmpty();
}

bool MqttCodec::decodePacketId(const Packet& packet, uint16_t* packetId)
{
    BodyReader reader(packet.body);
    return reader.u16(packetId) && reader.atEnd();
}

QByteArray MqttCodec::frame(int type, int flags, const QByteArray& body)
{
    QByteArray out;
    out.append(char((type << 4) | (flags & 0x0f)));
    int length = body.size();
    do {
        uint8_t digit = uint8_t(length % 128);
        length /= 128;
        if (length > 0)
            digit |= 0x80;
        out.append(char(digit));
    } while (length > 0);
    out.append(body);
    return out;
}

QByteArray MqttCodec::encodeString(const QByteArray& text)
{
    QByteArray out;
    appendU16(out, uint16_t(text.size()));
    out.append(text);
    return out;
}

QByteArray MqttCodec::encodeConnack(bool sessionPresent, int code)
{
    QByteArray body;
    body.append(char(sessionPresent ? 1 : 0));
    body.append(char(code));
    return frame(Connack, 0, body);
}

QByteArray MqttCodec::encodePublish(const PublishPacket& publish)
{
    QByteArray body = encodeString(publish.topic);
    if (publish.qos > 0)
        appendU16(body, publish.packetId);
    body.append(publish.payload);
    const int flags = (publish.dup ? 0x08 : 0) | (publish.qos << 1) | (publish.retain ? 0x01 : 0);
    return frame(Publish, flags, body);
}

QByteArray MqttCodec::encodeAck(int type, uint16_t packetId)
{
    QByteArray body;
    appendU16(body, packetId);
    return frame(type, type == Pubrel ? 0x2 : 0, body);
}

QByteArray MqttCodec::encodeSuback(uint16_t packetId, const QByteArray& codes)
{
    QByteArray body;
    appendU16(body, packetId);
    body.append(codes);
    return frame(Suback, 0, body);
}

QByteArray MqttCodec::encodePingresp()
{
    return frame(Pingresp, 0, QByteArray());
}
