#include "tools/VolumeJobPort.h"

#include "platform/PortSlot.h"

namespace {
PortSlot<VolumeJobPort> slot;
} // namespace

VolumeJobPort* VolumeJobPort::instance() { return slot.get(); }
void VolumeJobPort::install(VolumeJobPort* port) { slot.install(port); }
void VolumeJobPort::installMaker(VolumeJobPort* (*maker)()) { slot.installMaker(maker); }
VolumeJobPort::~VolumeJobPort() { slot.uninstall(this); }
