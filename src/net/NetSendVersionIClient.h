#pragma once

#include "net/NetSendClientBase.h"

#include <QSharedPointer>
#include <QString>

// A first-generation printer as its discovery reply describes it.
class NetSendVersionIClient : public NetSendClientBase
{
    Q_OBJECT
public:
    using ptr = QSharedPointer<NetSendVersionIClient>;

    NetSendVersionIClient(const QString& address, const QString& reply);
    // A search key by address only.
    explicit NetSendVersionIClient(const QString& address);

    QString address() const { return ip; }
    QString reply() const { return replyText; }
    QString name() const { return printerName; }
    QString protocolVersion() const { return protocol; }
    QString shareUserName() const { return shareUser; }
    QString sharePassword() const { return sharePass; }

private:
    static QString valueAfter_(const QString& text, const QString& key);

    QString ip;
    QString replyText;
    QString printerName;
    QString protocol;
    QString shareUser;
    QString sharePass;
};
