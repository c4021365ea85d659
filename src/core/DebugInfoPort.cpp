#include "core/DebugInfoPort.h"

#include "platform/PortSlot.h"

namespace {
PortSlot<DebugInfoPort> debugInfoPortSlot;
} // namespace

DebugInfoPort* DebugInfoPort::instance() { return debugInfoPortSlot.get(); }
void DebugInfoPort::install(DebugInfoPort* port) { debugInfoPortSlot.install(port); }
void DebugInfoPort::installMaker(DebugInfoPort* (*maker)()) { debugInfoPortSlot.installMaker(maker); }
DebugInfoPort::~DebugInfoPort() { debugInfoPortSlot.uninstall(this); }
