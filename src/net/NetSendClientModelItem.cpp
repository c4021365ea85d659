#include "net/NetSendClientModelItem.h"

#include "net/NetSendVersionIClient.h"
#include "net/NetSendVersionIIClient.h"

#include <stdexcept>

namespace {
NetSendClientBase::ptr nonNull(NetSendClientBase::ptr client)
{
    if (!client)
        throw std::runtime_error("NetSendClient object is null");
    return client;
}
} // namespace

NetSendClientModelItem::NetSendClientModelItem(NetSendClientBase::ptr client, PictureProvider pictures)
    : printer(nonNull(std::move(client))), pictures(std::move(pictures))
{
}

void NetSendClientModelItem::setImageUrl(const QString& value)
{
    if (imageUrl == value)
        return;
    imageUrl = value;
    emit imageUrl_Notify();
}

void NetSendClientModelItem::setMachineName(const QString& value)
{
    if (machineName == value)
        return;
    machineName = value;
    emit machineName_Notify();
}

void NetSendClientModelItem::setIp(const QString& value)
{
    if (ip == value)
        return;
    ip = value;
    emit ip_Notify();
}

void NetSendClientModelItem::setMachineState(MachineState value)
{
    if (machineState == value)
        return;
    machineState = value;
    emit machineState_Notify();
}

void NetSendClientModelItem::updateFromClient()
{
    if (printer->generation() == NetSendClientBase::VersionI) {
        const auto* record = static_cast<const NetSendVersionIClient*>(printer.data());
        setMachineState(Unknown);
        model = record->name();
        setMachineName(record->name());
        setIp(record->address());
    } else {
        const auto* client = static_cast<const NetSendVersionIIClient*>(printer.data());
        const NetSendVersionIIAttributes attributes = client->attributes();
        setIp(client->getMainboardIP());
        model = attributes.machineName;
        setMachineName(attributes.name);
    }
    refreshPicture_();
}

void NetSendClientModelItem::machineNameChangedSlot(QString name)
{
    setMachineName(name);
    refreshPicture_();
}

void NetSendClientModelItem::machineStateChangedSlot(int) {}

void NetSendClientModelItem::refreshPicture_()
{
    if (pictures)
        setImageUrl(pictures(model));
}
