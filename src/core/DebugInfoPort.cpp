#include "core/DebugInfoPort.h"

#include "platform/PortSlot.h"

namespace {
PortSlot<DebugInfoPort> slot;
} // namespace

DebugInfoPort* DebugInfoPort::instance() { return slot.get(); }
void DebugInfoPort::install(DebugInfoPort* port) { slot.install(port); }
void DebugInfoPort::installMaker(DebugInfoPort* (*maker)()) { slot.installMaker(maker); }
DebugInfoPort::~DebugInfoPort() { slot.uninstall(this); }
