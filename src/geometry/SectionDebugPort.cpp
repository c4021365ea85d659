/*
 * Keeps the port in one file-local slot that lookup and installation share, and a port takes
 * itself out of it when destroyed.
 */
#include "geometry/SectionDebugPort.h"

#include "platform/PortSlot.h"

namespace {
PortSlot<SectionDebugPort> sectionDebugPortSlot;
} // namespace

SectionDebugPort* SectionDebugPort::instance() { return sectionDebugPortSlot.get(); }
void SectionDebugPort::install(SectionDebugPort* port) { sectionDebugPortSlot.install(port); }
void SectionDebugPort::installMaker(SectionDebugPort* (*maker)()) { sectionDebugPortSlot.installMaker(maker); }
SectionDebugPort::~SectionDebugPort() { sectionDebugPortSlot.uninstall(this); }

// The base drops the dump; an implementation overrides this.
void SectionDebugPort::showDump(const SectionDebugDump&) {}
