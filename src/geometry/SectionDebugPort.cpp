#include "geometry/SectionDebugPort.h"

#include "platform/PortSlot.h"

namespace {
PortSlot<SectionDebugPort> slot;
} // namespace

SectionDebugPort* SectionDebugPort::instance() { return slot.get(); }
void SectionDebugPort::install(SectionDebugPort* port) { slot.install(port); }
void SectionDebugPort::installMaker(SectionDebugPort* (*maker)()) { slot.installMaker(maker); }
SectionDebugPort::~SectionDebugPort() { slot.uninstall(this); }

void SectionDebugPort::showDump(const SectionDebugDump&) {}
