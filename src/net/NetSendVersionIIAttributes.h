#pragma once

#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <QStringList>

// What a second-generation printer says about itself. Partial messages
// merge: a key that is absent leaves its field as it was.
struct NetSendVersionIIAttributes
{
    QString name;
    QString machineName;
    QString protocolVersion;
    QString firmwareVersion;
    QString resolutionWidth;
    QString resolutionHeight;
    QString mainboardIP;
    QString mainboardID;
    int kvtpStatus = 0;
    QString localKvtpHost;
    QString localKvtpPort;
    QString kvtpHost;
    QString kvtpPort;
    QStringList capabilities;

    void readFrom(const QJsonObject& object);
    bool hasCapability(const char* capability) const { return capabilities.contains(QLatin1String(capability)); }

    // Splits at the last separator; without one both parts are the whole text.
    static void splitAtLast(const QString& text, QChar separator, QString& first, QString& second);
};

Q_DECLARE_METATYPE(NetSendVersionIIAttributes)
