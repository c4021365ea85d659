#include "core/AreaSelectionPort.h"

#include "platform/PortSlot.h"

namespace {
PortSlot<AreaSelectionPort> slot;
} // namespace

AreaSelectionPort* AreaSelectionPort::instance() { return slot.get(); }
void AreaSelectionPort::install(AreaSelectionPort* port) { slot.install(port); }
void AreaSelectionPort::installMaker(AreaSelectionPort* (*maker)()) { slot.installMaker(maker); }
AreaSelectionPort::~AreaSelectionPort() { slot.uninstall(this); }

void AreaSelectionPort::reset() {}
