#pragma once

#include <QHostAddress>
#include <QString>

// Where the printer link works: the address discovery is sent to (a
// setting), and from it the local address the broker, the file server and
// the discovery socket listen on, so nothing listens beyond the network
// where the printers are.
class NetSendNetworkScope
{
public:
    static const char* const discoveryAddressKey;
    static const char* const printerPortKey;
    static const char* const defaultDiscoveryAddress;
    static constexpr int defaultPrinterPort = 3000;

    // From the settings: an invalid address stays null.
    static QHostAddress discoveryAddress();
    static quint16 printerPort();
    // The local IPv4 address of the interface whose network holds target:
    // loopback for a loopback target; null when no interface holds it.
    static QHostAddress listenHostFor(const QHostAddress& target);
    // Whether a reply from source can answer a datagram sent to asked: the
    // same address, or for a broadcast, an address of the network it
    // reached.
    static bool coversSender(const QHostAddress& asked, const QHostAddress& source);
};
