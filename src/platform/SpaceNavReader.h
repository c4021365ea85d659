#pragma once

#include <QObject>

#include <array>

#include "platform/Mouse3DReport.h"

class QSocketNotifier;

// The 3D mouse on Linux: the events of the spacenavd daemon, read through
// libspnav from its socket while the event loop runs, turned into the device
// reports the platform-neutral decoder reads. Where the build has no
// libspnav or no daemon runs, open() answers false and nothing else
// happens: no message, no retry.
class SpaceNavReader : public QObject
{
    Q_OBJECT
public:
    // The daemon serves only the six-axis devices it recognised, so its
    // events pass as reports of the vendor whose layout the decoder reads.
    static constexpr quint16 deviceVendorId = 0x046D;
    // The handle the daemon's one merged device gets.
    static constexpr quintptr deviceHandle = 1;

    explicit SpaceNavReader(QObject* parent = nullptr);
    ~SpaceNavReader() override;

    // Connects to the daemon; false when it cannot.
    bool open();
    bool isOpen() const { return notifier_ != nullptr; }
    // The build was made with libspnav.
    static bool builtWithSpaceNav();

    // A motion of the daemon (x, y, z, rx, ry, rz) as one complete report 1.
    static Mouse3DReport motionReport(const std::array<int, 6>& axes);
    // A button change of the daemon, applied to the held mask, as report 3.
    static Mouse3DReport buttonReport(quint32& heldButtons, int button, bool pressed);

signals:
    void reportArrived(const Mouse3DReport& report);

private:
    void readEvents_();
    void close_();

    QSocketNotifier* notifier_ = nullptr;
    quint32 heldButtons_ = 0;
};
