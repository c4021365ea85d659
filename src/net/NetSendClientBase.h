#pragma once

#include <QObject>
#include <QSharedPointer>

// A printer in the list of discovered printers, of either generation.
class NetSendClientBase : public QObject
{
    Q_OBJECT
public:
    enum Generation { VersionI = 0, VersionII = 1 };
    using ptr = QSharedPointer<NetSendClientBase>;

    explicit NetSendClientBase(Generation generation, QObject* parent = nullptr);

    Generation generation() const { return kind; }

private:
    Generation kind;
};
