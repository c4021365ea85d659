/*
 * Keeps one process-wide slot that instance() reads and install() or installMaker() fills; a
 * port's destructor takes it out again.
 */
#include "tools/VolumeJobPort.h"

#include "platform/PortSlot.h"

namespace {
PortSlot<VolumeJobPort> volumeJobPortSlot;
} // namespace

VolumeJobPort* VolumeJobPort::instance() { return volumeJobPortSlot.get(); }
void VolumeJobPort::install(VolumeJobPort* port) { volumeJobPortSlot.install(port); }
void VolumeJobPort::installMaker(VolumeJobPort* (*maker)()) { volumeJobPortSlot.installMaker(maker); }
VolumeJobPort::~VolumeJobPort() { volumeJobPortSlot.uninstall(this); }
