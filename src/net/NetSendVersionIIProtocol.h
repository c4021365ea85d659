#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// The printer-control messages of second-generation printers: the topics,
// the wrapper around every message, the request envelope and the readers of
// the values the printers send.
class NetSendVersionIIProtocol
{
public:
    enum Command {
        CmdStatusUpdate = 0,
        CmdAttributesUpdate = 1,
        CmdDisconnect = 64,
        CmdStartPrint = 128,
        CmdPausePrint = 129,
        CmdStopPrint = 130,
        CmdContinuePrint = 131,
        CmdStartTransfer = 256,
        CmdStopTransfer = 257,
        CmdReportPeriod = 512,
    };

    static const char* const requestPrefix;
    static const char* const responsePrefix;
    static const char* const statusPrefix;
    static const char* const attributesPrefix;

    static QByteArray topic(const char* prefix, const QByteArray& mainboardId);

    // The wrapper text of one request: {"Data": envelope, "Id": id}, indented,
    // members in key order. data is null or an object.
    static QByteArray buildRequest(int command, const QJsonValue& data, const QByteArray& mainboardId,
                                   const QByteArray& id, bool localNetwork);
    // The payload as a JSON object; empty (and logged) when it does not parse.
    static QJsonObject parse(const QByteArray& payload);
    // The inner "Data" of a message for the printer named id, else empty.
    static QJsonObject unwrap(const QJsonObject& message, const QByteArray& id);

    // A number rounded to the nearest integer, numeric text converted,
    // anything else 0.
    static int intOf(const QJsonValue& value);
    // The value's text form (a number as its decimal text).
    static QString textOf(const QJsonValue& value);
    // Read the key into the field when present; true when it was. A value
    // that is no number leaves the field as it was (false), and the log
    // names the key: a garbled status is not status 0.
    static bool readInt(const QJsonObject& object, const char* key, int& field);
    static bool readText(const QJsonObject& object, const char* key, QString& field);
};
