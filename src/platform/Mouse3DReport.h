#pragma once

#include <QByteArray>
#include <QtGlobal>

// One input report of a six-axis 3D mouse as the decoder reads it, whatever
// delivered it: the device it came from, whether that device could be
// identified (with its USB vendor and product ids) and the HID report bytes,
// report id first. Report 1 carries translation (and, when longer than 12
// bytes, rotation), report 2 rotation, report 3 the button bit mask; all
// values are signed little-endian 16-bit counts, the mask 32 bits.
struct Mouse3DReport
{
    quintptr device = 0;
    // The record is a HID report (not keyboard or mouse input).
    bool hid = true;
    // The device's information could be read.
    bool identified = false;
    quint16 vendorId = 0;
    quint16 productId = 0;
    QByteArray data;
};
