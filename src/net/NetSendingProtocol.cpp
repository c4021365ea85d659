/*
 * Builds and takes apart the datagrams exchanged with the printers. A data packet is checked from
 * its end, as its last six bytes are fixed in layout and the payload before them varies in length.
 * Text replies are searched for their markers, and most readers fall back to a default when a
 * marker is missing. The packet readers rely on the caller having tested the datagram first.
 */
#include "net/NetSendingProtocol.h"

#include "core/NumberText.h"

#include <QRegularExpression>
#include <QStringList>
#include <QtEndian>

namespace NetSendingProtocol {

namespace {
char xorOf(const char* data, int length)
{
    char check = 0;
    for (int i = 0; i < length; ++i)
        check ^= data[i];
    return check;
}
} // namespace

qint64 numberAfter(const QString& text, const QString& prefix, qint64 fallback)
{
    const int at = text.indexOf(prefix);
    if (at < 0)
        return fallback;
    int end = at + prefix.size();
    while (end < text.size()) {
        const QChar c = text.at(end);
        if (!c.isDigit() && c != QLatin1Char('+') && c != QLatin1Char('-') && c != QLatin1Char('.'))
            break;
        ++end;
    }
    const QString run = text.mid(at + prefix.size(), end - at - prefix.size());
    bool ok = false;
    // Whole numbers are read as integers first, because a double loses exactness above 2^53. Only
    // a run such as 12.7 reaches the double below, and is cut to 12.
    const qint64 whole = run.toLongLong(&ok);
    if (ok)
        return whole;
    const double value = run.toDouble(&ok);
    return ok ? qint64(value) : 0;
}

QByteArray buildPacket(const QByteArray& payload, quint32 position)
{
    QByteArray packet = payload;
    char bytes[4];
    qToLittleEndian<quint32>(position, bytes);
    packet.append(bytes, 4);
    // The check covers payload and position: payload "A" at position 1 gives 41 01 00 00 00, check
    // 40, then the end mark.
    packet.append(xorOf(packet.constData(), packet.size()));
    packet.append(packetEndMark);
    return packet;
}

bool isDataPacket(const QByteArray& datagram)
{
    return datagram.size() >= packetOverhead && datagram.endsWith(packetEndMark);
}

bool packetCheckMatches(const QByteArray& packet)
{
    return packet.size() >= packetOverhead
           && xorOf(packet.constData(), packet.size() - 2) == packet.at(packet.size() - 2);
}

quint32 packetPosition(const QByteArray& packet)
{
    // Needs at least packetOverhead bytes, or the read starts before the data.
    return qFromLittleEndian<quint32>(packet.constData() + packet.size() - packetOverhead);
}

QByteArray packetPayload(const QByteArray& packet)
{
    return packet.left(packet.size() - packetOverhead);
}

QByteArray renameCommand(const QString& newName)
{
    QString name = newName;
    // The ampersand delimits the check value, so the name may not contain one. This comes before
    // the check is computed, which must match the text sent.
    name.replace(QLatin1Char('&'), QLatin1Char('%'));
    const QByteArray command = QStringLiteral("U100 '%1'").arg(name).toUtf8();
    // Unsigned, so the check is written as 0 to 255 and not as a negative number. For the name A
    // the datagram is U100 'A'&5&.
    const unsigned char check = static_cast<unsigned char>(xorOf(command.constData(), command.size()));
    return command + QStringLiteral("&%1&").arg(check).toUtf8();
}

bool parseFileLine(const QString& line, QString* name, qint64* size)
{
    if (line.startsWith(QLatin1String("->")))
        return false;
    // Only the last word is the size, so names may contain spaces: "my part.vxr 2048" gives "my
    // part.vxr" and 2048.
    QStringList parts = line.split(QLatin1Char(' '));
    if (parts.size() < 2)
        return false;
    // A line whose last word is no size is no file entry: the printer's
    // other messages come between the entries.
    const std::optional<qint64> bytes = NumberText::toLongLong(parts.takeLast().trimmed());
    if (!bytes || *bytes < 0)
        return false;
    *size = *bytes;
    *name = parts.join(QLatin1Char(' '));
    return true;
}

QString codecNameFromReply(const QString& reply)
{
    QString name = QStringLiteral("utf-8");
    // If several words start with U:, the last one wins.
    for (const QString& part : reply.split(QLatin1Char(' '))) {
        if (!part.startsWith(QLatin1String("U:")))
            continue;
        name = part.mid(2);
        name.remove(QLatin1Char('\''));
        name.remove(QLatin1Char('"'));
        name = name.trimmed();
    }
    return name;
}

bool discoveryReplyCounts(const QString& reply)
{
    if (!reply.startsWith(QLatin1String("ok")))
        return false;
    const int ip = reply.indexOf(QLatin1String("IP:"));
    // The space after IP: is required, as it marks where the address ends.
    return ip >= 0 && reply.contains(QLatin1String("NAME:")) && reply.indexOf(QLatin1Char(' '), ip) > ip;
}

quint64 packageSizeFromReply(const QString& reply)
{
    static const QRegularExpression pattern(QStringLiteral("(?<=BUFSIZE:)(\\d+)"));
    const QRegularExpressionMatch match = pattern.match(reply);
    const quint64 size = match.hasMatch() ? match.captured(1).toULongLong() : 0;
    // A size of 0, or one too large for 64 bits, also reads as 0 and gives the default.
    return size ? size : defaultPackageSize;
}

} // namespace NetSendingProtocol
