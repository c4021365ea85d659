#pragma once

#include <QByteArray>
#include <QString>

// The wire format of first-generation printers: text commands and binary
// data packets in single UDP datagrams. Pure functions, no state.
namespace NetSendingProtocol {

constexpr quint64 defaultPackageSize = 1280;
constexpr char packetEndMark = char(0x83);
constexpr int packetOverhead = 6;
// Packets carry their file position in 32 bits: a larger file would wrap.
constexpr qint64 largestFileSize = 0xFFFFFFFFll;

// The number written right after prefix (digits, sign, point), as an exact
// integer; fallback when the prefix is absent, 0 when the run is unreadable.
qint64 numberAfter(const QString& text, const QString& prefix, qint64 fallback);

// payload, its file position (little-endian), check byte, end mark.
QByteArray buildPacket(const QByteArray& payload, quint32 position);
// A datagram is a data packet (not a text reply) during a download.
bool isDataPacket(const QByteArray& datagram);
bool packetCheckMatches(const QByteArray& packet);
quint32 packetPosition(const QByteArray& packet);
QByteArray packetPayload(const QByteArray& packet);

// The rename datagram: "U100 '<name>'" with every "&" made "%", followed by
// its check value between ampersands.
QByteArray renameCommand(const QString& newName);

// A file-list line "<name> <size>"; false for a line that names no file
// or whose size is no number of bytes.
[[nodiscard]] bool parseFileLine(const QString& line, QString* name, qint64* size);

// The codec a reply to the start command names, "utf-8" when it names none.
QString codecNameFromReply(const QString& reply);

// Whether a discovery reply describes a printer; its package size.
bool discoveryReplyCounts(const QString& reply);
quint64 packageSizeFromReply(const QString& reply);

} // namespace NetSendingProtocol
