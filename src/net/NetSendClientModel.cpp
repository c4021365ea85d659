#include "net/NetSendClientModel.h"

#include "net/NetLog.h"
#include "net/NetSendClientModelItem.h"
#include "net/NetSendVersionIClient.h"
#include "net/NetSendVersionIIClient.h"

NetSendClientModel::NetSendClientModel(QObject* parent) : QuickListModel(parent)
{
    ownsItems = true;
    connect(this, &NetSendClientModel::currentIndex_Notify, this, &NetSendClientModel::currentIndexChangedSlot);
}

NetSendClientModel::~NetSendClientModel()
{
    removeAllClients();
}

void NetSendClientModel::setCurrentIndex(int index)
{
    if (currentIndex == index)
        return;
    currentIndex = index;
    emit currentIndex_Notify();
}

void NetSendClientModel::setHoverIndex(int index)
{
    if (hoverIndex == index)
        return;
    hoverIndex = index;
    emit hoverIndex_Notify();
}

NetSendClientModelItem* NetSendClientModel::get(int row) const
{
    if (row < 0 || row >= items.size())
        return nullptr;
    return static_cast<NetSendClientModelItem*>(items.at(row));
}

void NetSendClientModel::currentIndexChangedSlot()
{
    for (int row = 0; row < items.size(); ++row) {
        const NetSendClientBase::ptr client = get(row)->client();
        if (client->generation() == NetSendClientBase::VersionII)
            static_cast<NetSendVersionIIClient*>(client.data())->setMessageDealFlag(row == currentIndex);
    }
}

bool NetSendClientModel::containsClient(const NetSendClientBase& probe) const
{
    for (int row = 0; row < items.size(); ++row) {
        const NetSendClientBase::ptr client = get(row)->client();
        if (client->generation() != probe.generation())
            continue;
        if (probe.generation() == NetSendClientBase::VersionII) {
            if (static_cast<const NetSendVersionIIClient*>(client.data())->mainboardId()
                == static_cast<const NetSendVersionIIClient&>(probe).mainboardId())
                return true;
        } else if (static_cast<const NetSendVersionIClient*>(client.data())->address()
                   == static_cast<const NetSendVersionIClient&>(probe).address()) {
            return true;
        }
    }
    return false;
}

void NetSendClientModel::appendItem(NetSendClientModelItem* item)
{
    append({item});
}

void NetSendClientModel::removeAllClients()
{
    for (QuickListItemBase* base : qAsConst(items)) {
        const NetSendClientBase::ptr client = static_cast<NetSendClientModelItem*>(base)->client();
        if (client->generation() != NetSendClientBase::VersionII)
            continue;
        auto* printer = static_cast<NetSendVersionIIClient*>(client.data());
        qCDebug(netLog) << "\n~NetSendVersionIIClient " << printer << printer->isRunning();
        printer->stop();
    }
    clear();
}
