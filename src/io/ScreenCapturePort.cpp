#include "io/ScreenCapturePort.h"

#include "platform/PortSlot.h"

namespace {
PortSlot<ScreenCapturePort> slot;
} // namespace

ScreenCapturePort* ScreenCapturePort::instance() { return slot.get(); }
void ScreenCapturePort::install(ScreenCapturePort* port) { slot.install(port); }
void ScreenCapturePort::installMaker(ScreenCapturePort* (*maker)()) { slot.installMaker(maker); }
ScreenCapturePort::~ScreenCapturePort() { slot.uninstall(this); }

bool ScreenCapturePort::save(QString) { return false; }
void ScreenCapturePort::saveGifAnimation(QString) {}
