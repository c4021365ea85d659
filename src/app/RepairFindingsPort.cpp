#include "app/RepairFindingsPort.h"

#include "platform/PortSlot.h"

namespace {
PortSlot<RepairFindingsPort> slot;
} // namespace

RepairFindingsPort* RepairFindingsPort::instance() { return slot.get(); }
void RepairFindingsPort::install(RepairFindingsPort* port) { slot.install(port); }
void RepairFindingsPort::installMaker(RepairFindingsPort* (*maker)()) { slot.installMaker(maker); }
RepairFindingsPort::~RepairFindingsPort() { slot.uninstall(this); }
