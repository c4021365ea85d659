#include "net/NetSendVersionIClient.h"

#include <QRegularExpression>

NetSendVersionIClient::NetSendVersionIClient(const QString& address, const QString& reply)
    : NetSendClientBase(VersionI), ip(address), replyText(reply)
{
    QString text = reply;
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    static const QRegularExpression namePattern(QStringLiteral("(?<=NAME:)([^ ]+)"));
    const QRegularExpressionMatch match = namePattern.match(text);
    if (match.hasMatch())
        printerName = match.captured(1);
    if (!text.contains(QLatin1String("PROTOCOL_VER:")))
        return;
    protocol = valueAfter_(text, QStringLiteral("PROTOCOL_VER:"));
    shareUser = valueAfter_(text, QStringLiteral("SAMBA_NAME:"));
    sharePass = valueAfter_(text, QStringLiteral("SAMBA_PASSWORD:"));
}

NetSendVersionIClient::NetSendVersionIClient(const QString& address) : NetSendClientBase(VersionI), ip(address) {}

// The text after the first occurrence of key, up to the next blank.
QString NetSendVersionIClient::valueAfter_(const QString& text, const QString& key)
{
    const int at = text.indexOf(key);
    if (at < 0)
        return QString();
    const int begin = at + key.size();
    const int end = text.indexOf(QLatin1Char(' '), begin);
    return text.mid(begin, end < 0 ? -1 : end - begin);
}
