#include "core/HoleMarkerPort.h"

#include "platform/PortSlot.h"

namespace {
PortSlot<HoleMarkerPort> slot;
} // namespace

HoleMarkerPort* HoleMarkerPort::instance() { return slot.get(); }
void HoleMarkerPort::install(HoleMarkerPort* port) { slot.install(port); }
void HoleMarkerPort::installMaker(HoleMarkerPort* (*maker)()) { slot.installMaker(maker); }
HoleMarkerPort::~HoleMarkerPort() { slot.uninstall(this); }
