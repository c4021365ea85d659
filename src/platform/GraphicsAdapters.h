#pragma once

#include <QList>
#include <QString>

// One graphics adapter as the machine information lists it. Memory in MiB;
// the PCI ids are 0 where the system does not tell them.
struct GraphicCardInfo
{
    QString name;
    int dedicatedSystemMemoryMB = 0;
    int dedicatedVideoMemoryMB = 0;
    int sharedSystemMemoryMB = 0;
    int deviceId = 0;
    int subSysId = 0;
    int vendorId = 0;
};

// The graphics adapters of this machine, as the OpenGL driver names the one
// it draws with: its renderer and vendor strings.
class GraphicsAdapters
{
public:
    // Asks the driver through a small off-screen context. Empty without a
    // GUI application, off its thread, or when no context can be made.
    static QList<GraphicCardInfo> query();

    // The adapter of a driver's vendor and renderer strings; the dedicated
    // video memory in KiB where the driver reports it, else 0.
    static GraphicCardInfo fromDriverStrings(const QString& vendor, const QString& renderer, int videoMemoryKB);
    // The PCI vendor id of the known adapter makers named in a vendor
    // string, else 0.
    static int vendorIdOf(const QString& vendor);
};
