#include "net/NetSendVersionIIProtocol.h"

#include "core/NumberText.h"
#include "net/NetLog.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QUuid>

#include <climits>
#include <cmath>

const char* const NetSendVersionIIProtocol::requestPrefix = "/kvtp/request/";
const char* const NetSendVersionIIProtocol::responsePrefix = "/kvtp/response/";
const char* const NetSendVersionIIProtocol::statusPrefix = "/kvtp/status/";
const char* const NetSendVersionIIProtocol::attributesPrefix = "/kvtp/attributes/";

QByteArray NetSendVersionIIProtocol::topic(const char* prefix, const QByteArray& mainboardId)
{
    return QByteArray(prefix) + mainboardId;
}

QByteArray NetSendVersionIIProtocol::buildRequest(int command, const QJsonValue& data, const QByteArray& mainboardId,
                                                  const QByteArray& id, bool localNetwork)
{
    QJsonObject envelope;
    envelope.insert(QStringLiteral("Cmd"), command);
    envelope.insert(QStringLiteral("Data"), data.isObject() ? data : QJsonValue(QJsonValue::Null));
    envelope.insert(QStringLiteral("RequestID"), QUuid::createUuid().toString(QUuid::Id128));
    envelope.insert(QStringLiteral("MainboardID"), QString::fromUtf8(mainboardId));
    envelope.insert(QStringLiteral("TimeStamp"), QDateTime::currentMSecsSinceEpoch());
    envelope.insert(QStringLiteral("From"), localNetwork ? 0 : 1);
    QJsonObject wrapper;
    wrapper.insert(QStringLiteral("Id"), QString::fromUtf8(id));
    wrapper.insert(QStringLiteral("Data"), envelope);
    return QJsonDocument(wrapper).toJson(QJsonDocument::Indented);
}

QJsonObject NetSendVersionIIProtocol::parse(const QByteArray& payload)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(payload, &error);
    if (error.error != QJsonParseError::NoError) {
        qCWarning(netLog) << "\nmessage json parse error : " << error.errorString();
        return QJsonObject();
    }
    return document.object();
}

QJsonObject NetSendVersionIIProtocol::unwrap(const QJsonObject& message, const QByteArray& id)
{
    if (!message.contains(QLatin1String("Id")) || !message.value(QLatin1String("Data")).isObject())
        return QJsonObject();
    if (message.value(QLatin1String("Id")).toString().toUtf8() != id)
        return QJsonObject();
    return message.value(QLatin1String("Data")).toObject();
}

int NetSendVersionIIProtocol::intOf(const QJsonValue& value)
{
    double number = 0;
    if (value.isDouble()) {
        number = value.toDouble();
    } else if (value.isString()) {
        bool ok = false;
        number = value.toString().trimmed().toDouble(&ok);
        if (!ok)
            return 0;
    } else {
        return 0;
    }
    if (!std::isfinite(number))
        return 0;
    number = std::round(number);
    if (number >= double(INT_MAX))
        return INT_MAX;
    if (number <= double(INT_MIN))
        return INT_MIN;
    return int(number);
}

QString NetSendVersionIIProtocol::textOf(const QJsonValue& value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return value.toVariant().toString();
    return QString();
}

bool NetSendVersionIIProtocol::readInt(const QJsonObject& object, const char* key, int& field)
{
    const auto at = object.constFind(QLatin1String(key));
    if (at == object.constEnd())
        return false;
    const QJsonValue value = at.value();
    const bool number = value.isDouble() || (value.isString() && NumberText::toDouble(value.toString().trimmed()));
    if (!number) {
        qCWarning(netLog).noquote() << "printer reply value ignored:" << NumberText::notANumber(QLatin1String(key), textOf(value));
        return false;
    }
    field = intOf(value);
    return true;
}

bool NetSendVersionIIProtocol::readText(const QJsonObject& object, const char* key, QString& field)
{
    const auto at = object.constFind(QLatin1String(key));
    if (at == object.constEnd())
        return false;
    field = textOf(at.value());
    return true;
}
