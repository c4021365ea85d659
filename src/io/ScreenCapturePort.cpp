/*
 * Keeps the installed port in one file-wide slot that the static methods go through; destroying a
 * port uninstalls it, and the base methods save nothing, with save() returning false.
 */
#include "io/ScreenCapturePort.h"

#include "platform/PortSlot.h"

namespace {
PortSlot<ScreenCapturePort> screenCapturePortSlot;
} // namespace

ScreenCapturePort* ScreenCapturePort::instance() { return screenCapturePortSlot.get(); }
void ScreenCapturePort::install(ScreenCapturePort* port) { screenCapturePortSlot.install(port); }
void ScreenCapturePort::installMaker(ScreenCapturePort* (*maker)()) { screenCapturePortSlot.installMaker(maker); }
ScreenCapturePort::~ScreenCapturePort() { screenCapturePortSlot.uninstall(this); }

bool ScreenCapturePort::save(QString) { return false; }
void ScreenCapturePort::saveGifAnimation(QString) {}
