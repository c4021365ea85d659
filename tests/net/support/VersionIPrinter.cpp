/*
 * Emulates a printer that is driven by text commands and binary packets over one UDP socket. Each
 * datagram sets the peer to answer and then goes either to the open upload or to the command
 * chain. Uploads gather in incoming and reach files only on M29; downloads read from files at the
 * position kept in next. Answers pass through reply_, which can fall silent, and then send_, which
 * either writes at once or queues for the pacer.
 */
#include "VersionIPrinter.h"

#include "net/NetSendingProtocol.h"

#include <QNetworkDatagram>

using namespace NetSendingProtocol;

VersionIPrinter::VersionIPrinter()
{
    connect(&socket, &QUdpSocket::readyRead, this, &VersionIPrinter::readDatagrams_);
    connect(&pacer, &QTimer::timeout, this, &VersionIPrinter::sendNextQueued_);
}

bool VersionIPrinter::bind()
{
    return socket.bind(QHostAddress(QHostAddress::LocalHost), 0);
}

void VersionIPrinter::readDatagrams_()
{
    while (socket.hasPendingDatagrams()) {
        const QNetworkDatagram datagram = socket.receiveDatagram();
        peer = datagram.senderAddress();
        peerPort = quint16(datagram.senderPort());
        handle_(datagram.data());
    }
}

// The packet being answered is counted already: with silentAfterPackets at 3 the third packet gets
// no answer, and with 0 nothing is answered from the start. Download packets go through send_
// directly and are not muted here.
void VersionIPrinter::reply_(const QByteArray& text)
{
    if (silentAfterPackets >= 0 && packetsReceived >= silentAfterPackets)
        return;
    send_(text);
}

void VersionIPrinter::send_(const QByteArray& datagram)
{
    // A queue that still holds answers is joined even with no gap set, or a new answer would
    // overtake them.
    if (answerGapMs <= 0 && outgoing.isEmpty()) {
        socket.writeDatagram(datagram, peer, peerPort);
        return;
    }
    // The peer is stored with the datagram, because a later datagram may change peer before this
    // one leaves.
    outgoing.append({datagram, peer, peerPort});
    if (!pacer.isActive())
        pacer.start(qMax(answerGapMs, 1));
}

void VersionIPrinter::sendNextQueued_()
{
    if (outgoing.isEmpty()) {
        pacer.stop();
        return;
    }
    // Takes up a change of answerGapMs made while answers were waiting.
    pacer.setInterval(qMax(answerGapMs, 1));
    const Outgoing next = outgoing.takeFirst();
    socket.writeDatagram(next.datagram, next.peer, next.port);
    if (outgoing.isEmpty())
        pacer.stop();
}

void VersionIPrinter::handle_(const QByteArray& datagram)
{
    // With no upload open, even a datagram shaped like a packet is handled as command text.
    if (isDataPacket(datagram) && !writing.isEmpty()) {
        handlePacket_(datagram);
        return;
    }
    if (!outgoing.isEmpty())
        heardWhileAnswering << QString::fromUtf8(datagram);
    handleCommand_(QString::fromUtf8(datagram));
}

void VersionIPrinter::handlePacket_(const QByteArray& packet)
{
    ++packetsReceived;
    const qint64 position = packetPosition(packet);
    if (!packetCheckMatches(packet)) {
        reply_("Error: check");
        return;
    }
    // With 512-byte payloads and the mark at 1024, packets 0, 512 and 1024 are stored. The packet
    // at 1536 then cuts incoming back to 1024 and is answered "resend 1024". Clearing the mark
    // lets the repeated packets through.
    if (resendOnceAt >= 0 && position > resendOnceAt && incoming.size() > resendOnceAt) {
        // Forget what came after the mark, as if those packets were lost.
        incoming.truncate(int(resendOnceAt));
        reply_(QByteArray("resend ") + QByteArray::number(resendOnceAt));
        resendOnceAt = -1;
        return;
    }
    // Only the packet that continues the file is stored, so a repeated one is acknowledged without
    // doubling its bytes.
    if (position == incoming.size())
        incoming.append(packetPayload(packet));
    reply_("ok");
}

// Expects the closing quote as the last character and looks only for the first quote, so an
// apostrophe inside a name survives. "M6030 ':it's.vxr'" gives "it's.vxr", without the leading
// colon.
QString VersionIPrinter::quotedName_(const QString& text)
{
    const int first = text.indexOf(QLatin1Char('\''));
    QString name = text.mid(first + 1);
    name.chop(1);
    return name.startsWith(QLatin1Char(':')) ? name.mid(1) : name;
}

void VersionIPrinter::handleCommand_(const QString& text)
{
    commands << text;
    if (text == QLatin1String("M99999")) {
        for (int answer = 0; answer < searchAnswers; ++answer)
            reply_(QStringLiteral("ok MAC:00:00:00:00:00:01 IP:127.0.0.1 VER:V1 ID:1 NAME:%1 BUFSIZE:%2 "
                                  "PROTOCOL_VER:V1.0.0\r\n")
                       .arg(name)
                       .arg(bufferSize)
                       .toUtf8());
    } else if (text == QLatin1String("M4001")) {
        reply_("ok U:'UTF-8'");
    } else if (text.startsWith(QLatin1String("M28 "))) {
        if (!hasStorage) {
            reply_("Error: no storage");
            return;
        }
        // Everything after "M28 " is the name, blanks included; a name that is not empty is also
        // what marks the upload as open.
        writing = text.mid(4);
        incoming.clear();
        reply_("ok");
    } else if (text.startsWith(QLatin1String("M4012 "))) {
        const qint64 size = numberAfter(text, QStringLiteral(" T"), 0);
        reply_(QStringLiteral("ok %1/%2").arg(incoming.size()).arg(size).toUtf8());
    } else if (text == QLatin1String("M29")) {
        if (refuseClose) {
            writing.clear();
            reply_("Error: cannot close the file");
            return;
        }
        files[writing] = incoming;
        writing.clear();
        reply_("ok");
    } else if (text == QLatin1String("M20")) {
        reply_("Begin file list");
        for (auto it = files.cbegin(); it != files.cend(); ++it)
            reply_(QStringLiteral("%1 %2").arg(it.key()).arg(it.value().size()).toUtf8());
        reply_("End file list");
        reply_(QStringLiteral("ok L:%1").arg(files.size()).toUtf8());
    } else if (text.startsWith(QLatin1String("M30 "))) {
        // The blank in the "M30 " prefix keeps M3000 and M3001 out of this branch.
        files.remove(text.mid(4));
        reply_("ok");
    } else if (text.startsWith(QLatin1String("M6032  '"))) {
        reading = quotedName_(text);
        if (!files.contains(reading)) {
            reply_("Error: no such file");
            return;
        }
        // Makes the first M3000 after the selection start at the beginning of the file.
        next = 0;
        reply_(QStringLiteral("ok L:%1").arg(files.value(reading).size()).toUtf8());
    } else if (text == QLatin1String("M3000")) {
        sendFrom_(-1);
    } else if (text.startsWith(QLatin1String("M3001 I"))) {
        sendFrom_(numberAfter(text, QStringLiteral(" I"), 0));
    } else if (text.startsWith(QLatin1String("M6030 '"))) {
        printed << quotedName_(text);
        reply_("ok");
    } else if (text.startsWith(QLatin1String("M35 D"))) {
        storageType = int(numberAfter(text, QStringLiteral(" D"), 0));
        reply_(QStringLiteral("ok D%1").arg(storageType).toUtf8());
    } else if (text == QLatin1String("M34 P0")) {
        files.clear();
        reply_("ok");
    } else if (text.startsWith(QLatin1String("U100 '"))) {
        name = text.section(QLatin1Char('\''), 1, 1);
        reply_("ok");
    } else {
        reply_("ok");
    }
}

// The next chunk after the last one sent, or from position when asked again.
void VersionIPrinter::sendFrom_(qint64 position)
{
    // A file of 700 bytes with sendChunk 300 leaves as 300, 300 and 100 bytes, then as packets
    // without payload at position 700. Asking for position 300 moves next back there, and M3000
    // goes on from it.
    if (position >= 0)
        next = position;
    const QByteArray& file = files.value(reading);
    const QByteArray payload = file.mid(int(next), sendChunk);
    QByteArray packet = buildPacket(payload, quint32(next));
    if (corruptOnce) {
        corruptOnce = false;
        // XOR with a value other than zero is certain to change the byte. As next stays put, the
        // following request gets the same chunk intact.
        packet[packet.size() - 2] = char(packet.at(packet.size() - 2) ^ 0x55);
        send_(packet);
        return;
    }
    next += payload.size();
    send_(packet);
}
