#pragma once

#include <QList>
#include <QString>

#include <future>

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
    // The same question on a thread of its own, so that loading the driver
    // overlaps the rest of the start-up. Only where the platform makes
    // offscreen surfaces without a window (xcb); elsewhere, and without a GUI
    // application, the future is not valid and query() is left to the caller.
    static std::future<QList<GraphicCardInfo>> startQuery();

    // The adapter of a driver's vendor and renderer strings; the dedicated
    // video memory in KiB where the driver reports it, else 0.
    static GraphicCardInfo fromDriverStrings(const QString& vendor, const QString& renderer, int videoMemoryKB);
    // The PCI vendor id of the known adapter makers named in a vendor
    // string, else 0.
    static int vendorIdOf(const QString& vendor);

private:
    // The driver's adapter, asked on the calling thread.
    static QList<GraphicCardInfo> askDriver_();
};
