#include "net/NetSendVersionIIAttributes.h"

#include "net/NetSendVersionIIProtocol.h"

#include <QJsonArray>

using P = NetSendVersionIIProtocol;

void NetSendVersionIIAttributes::splitAtLast(const QString& text, QChar separator, QString& first, QString& second)
{
    const int at = text.lastIndexOf(separator);
    if (at < 0) {
        first = text;
        second = text;
        return;
    }
    first = text.left(at);
    second = text.mid(at + 1);
}

void NetSendVersionIIAttributes::readFrom(const QJsonObject& object)
{
    P::readText(object, "Name", name);
    P::readText(object, "MachineName", machineName);
    P::readText(object, "ProtocoVersion", protocolVersion);
    P::readText(object, "FirmwareVersion", firmwareVersion);
    QString text;
    if (P::readText(object, "Resolution", text))
        splitAtLast(text, QLatin1Char('x'), resolutionWidth, resolutionHeight);
    P::readText(object, "MainboardIP", mainboardIP);
    P::readText(object, "MainboardID", mainboardID);
    P::readInt(object, "KVTPStatus", kvtpStatus);
    if (P::readText(object, "LocalKVTPAddress", text))
        splitAtLast(text, QLatin1Char(':'), localKvtpHost, localKvtpPort);
    if (P::readText(object, "KVTPAddress", text))
        splitAtLast(text, QLatin1Char(':'), kvtpHost, kvtpPort);
    if (object.contains(QLatin1String("Capabilities"))) {
        capabilities.clear();
        for (const QJsonValue& entry : object.value(QLatin1String("Capabilities")).toArray())
            capabilities.append(P::textOf(entry));
    }
}
