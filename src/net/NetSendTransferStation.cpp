#include "net/NetSendTransferStation.h"

QSharedPointer<NetSendTransferStation> NetSendTransferStation::getInstance()
{
    static const QSharedPointer<NetSendTransferStation> instance(new NetSendTransferStation);
    return instance;
}
