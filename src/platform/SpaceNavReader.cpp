#include "platform/SpaceNavReader.h"

#include <QSocketNotifier>

#include <algorithm>

#ifdef VOLMIRAX_HAVE_SPNAV
#include <spnav.h>
#include <sys/socket.h>
#endif

namespace {

void putCount(QByteArray& data, int at, int value)
{
    // The device's counts are 16 bits; a daemon scaled by its sensitivity
    // setting may exceed them.
    const int clamped = std::clamp(value, -32768, 32767);
    const quint16 bits = quint16(qint16(clamped));
    data[at] = char(bits & 0xFF);
    data[at + 1] = char(bits >> 8);
}

Mouse3DReport reportOfDevice()
{
    Mouse3DReport report;
    report.device = SpaceNavReader::deviceHandle;
    report.hid = true;
    report.identified = true;
    report.vendorId = SpaceNavReader::deviceVendorId;
    return report;
}

} // namespace

SpaceNavReader::SpaceNavReader(QObject* parent) : QObject(parent) {}

SpaceNavReader::~SpaceNavReader()
{
    close_();
}

bool SpaceNavReader::builtWithSpaceNav()
{
#ifdef VOLMIRAX_HAVE_SPNAV
    return true;
#else
    return false;
#endif
}

bool SpaceNavReader::open()
{
#ifdef VOLMIRAX_HAVE_SPNAV
    if (notifier_)
        return true;
    if (spnav_open() == -1)
        return false;
    const int fd = spnav_fd();
    if (fd < 0) {
        spnav_close();
        return false;
    }
    notifier_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &SpaceNavReader::readEvents_);
    return true;
#else
    return false;
#endif
}

void SpaceNavReader::close_()
{
    if (!notifier_)
        return;
    delete notifier_;
    notifier_ = nullptr;
#ifdef VOLMIRAX_HAVE_SPNAV
    spnav_close();
#endif
}

Mouse3DReport SpaceNavReader::motionReport(const std::array<int, 6>& axes)
{
    Mouse3DReport report = reportOfDevice();
    report.data = QByteArray(13, '\0');
    report.data[0] = 1;
    for (int i = 0; i < 6; ++i)
        putCount(report.data, 1 + 2 * i, axes[size_t(i)]);
    return report;
}

Mouse3DReport SpaceNavReader::buttonReport(quint32& heldButtons, int button, bool pressed)
{
    if (button >= 0 && button < 32) {
        const quint32 bit = quint32(1) << button;
        heldButtons = pressed ? heldButtons | bit : heldButtons & ~bit;
    }
    Mouse3DReport report = reportOfDevice();
    report.data = QByteArray(5, '\0');
    report.data[0] = 3;
    for (int i = 0; i < 4; ++i)
        report.data[1 + i] = char((heldButtons >> (8 * i)) & 0xFF);
    return report;
}

void SpaceNavReader::readEvents_()
{
#ifdef VOLMIRAX_HAVE_SPNAV
    // The library keeps a socket the daemon closed: a readable socket with
    // nothing to read means the daemon went away. Stop watching it,
    // quietly, instead of waking on it forever.
    char probe;
    if (::recv(spnav_fd(), &probe, 1, MSG_PEEK | MSG_DONTWAIT) == 0) {
        close_();
        return;
    }
    spnav_event event;
    int kind;
    while ((kind = spnav_poll_event(&event)) != 0) {
        if (kind == SPNAV_EVENT_MOTION) {
            const spnav_event_motion& m = event.motion;
            emit reportArrived(motionReport({m.x, m.y, m.z, m.rx, m.ry, m.rz}));
        } else if (kind == SPNAV_EVENT_BUTTON) {
            emit reportArrived(buttonReport(heldButtons_, event.button.bnum, event.button.press != 0));
        }
    }
    if (spnav_fd() < 0)
        close_();
#endif
}
