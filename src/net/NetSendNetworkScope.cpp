#include "net/NetSendNetworkScope.h"

#include "settings/ConfigSet.h"

#include <QNetworkInterface>

const char* const NetSendNetworkScope::discoveryAddressKey = "netSendDiscoveryAddress";
const char* const NetSendNetworkScope::printerPortKey = "netSendPrinterPort";
// Nothing leaves this computer until the user names the printers' network.
const char* const NetSendNetworkScope::defaultDiscoveryAddress = "127.0.0.1";

QHostAddress NetSendNetworkScope::discoveryAddress()
{
    const QString text = ConfigSet::getInstance()
                             ->getGlobalConfParaS(QLatin1String(discoveryAddressKey),
                                                  QLatin1String(defaultDiscoveryAddress))
                             .trimmed();
    QHostAddress address;
    if (!address.setAddress(text) || address.protocol() != QAbstractSocket::IPv4Protocol)
        return QHostAddress();
    return address;
}

quint16 NetSendNetworkScope::printerPort()
{
    const int port = ConfigSet::getInstance()
                         ->getGlobalConfParaS(QLatin1String(printerPortKey), QString::number(defaultPrinterPort))
                         .toInt();
    return port > 0 && port < 65536 ? quint16(port) : quint16(defaultPrinterPort);
}

QHostAddress NetSendNetworkScope::listenHostFor(const QHostAddress& target)
{
    if (target.isNull())
        return QHostAddress();
    if (target.isLoopback())
        return QHostAddress(QHostAddress::LocalHost);
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
        const auto flags = interface.flags();
        if (!(flags & QNetworkInterface::IsUp) || !(flags & QNetworkInterface::IsRunning)
            || (flags & QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& entry : interface.addressEntries()) {
            if (entry.ip().protocol() != QAbstractSocket::IPv4Protocol || entry.prefixLength() <= 0)
                continue;
            if (entry.broadcast() == target || target.isInSubnet(entry.ip(), entry.prefixLength()))
                return entry.ip();
        }
    }
    return QHostAddress();
}

bool NetSendNetworkScope::coversSender(const QHostAddress& asked, const QHostAddress& source)
{
    if (asked.isNull() || source.isNull())
        return false;
    if (asked.isEqual(source, QHostAddress::ConvertV4MappedToIPv4))
        return true;
    const bool limitedBroadcast = asked == QHostAddress(QHostAddress::Broadcast);
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
        if (!(interface.flags() & QNetworkInterface::IsUp) || (interface.flags() & QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& entry : interface.addressEntries()) {
            if (entry.ip().protocol() != QAbstractSocket::IPv4Protocol || entry.prefixLength() <= 0)
                continue;
            if ((limitedBroadcast || entry.broadcast() == asked) && source.isInSubnet(entry.ip(), entry.prefixLength()))
                return true;
        }
    }
    return false;
}
