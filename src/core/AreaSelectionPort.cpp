/*
 * Forwards the port's static calls to one file-local slot for the current implementation; a port
 * under destruction passes itself to the slot's uninstall, and the base reset does nothing.
 */
#include "core/AreaSelectionPort.h"

#include "platform/PortSlot.h"

namespace {
PortSlot<AreaSelectionPort> areaSelectionPortSlot;
} // namespace

AreaSelectionPort* AreaSelectionPort::instance() { return areaSelectionPortSlot.get(); }
void AreaSelectionPort::install(AreaSelectionPort* port) { areaSelectionPortSlot.install(port); }
void AreaSelectionPort::installMaker(AreaSelectionPort* (*maker)()) { areaSelectionPortSlot.installMaker(maker); }
AreaSelectionPort::~AreaSelectionPort() { areaSelectionPortSlot.uninstall(this); }

void AreaSelectionPort::reset() {}
