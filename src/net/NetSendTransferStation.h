#pragma once

#include <QObject>
#include <QSharedPointer>

// The receiver context of the printer link's queries to the rest of the
// program; it lives as long as the program.
class NetSendTransferStation : public QObject
{
    Q_OBJECT
public:
    static QSharedPointer<NetSendTransferStation> getInstance();
};
