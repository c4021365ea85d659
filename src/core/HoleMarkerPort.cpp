/*
 * The static calls and the destructor share one file-local slot, so destroying a port also hands
 * it to that slot's uninstall.
 */
#include "core/HoleMarkerPort.h"

#include "platform/PortSlot.h"

namespace {
PortSlot<HoleMarkerPort> holeMarkerPortSlot;
} // namespace

HoleMarkerPort* HoleMarkerPort::instance() { return holeMarkerPortSlot.get(); }
void HoleMarkerPort::install(HoleMarkerPort* port) { holeMarkerPortSlot.install(port); }
void HoleMarkerPort::installMaker(HoleMarkerPort* (*maker)()) { holeMarkerPortSlot.installMaker(maker); }
HoleMarkerPort::~HoleMarkerPort() { holeMarkerPortSlot.uninstall(this); }
