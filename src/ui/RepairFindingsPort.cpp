#include "ui/RepairFindingsPort.h"

#include "platform/PortSlot.h"

namespace {
PortSlot<RepairFindingsPort> repairFindingsPortSlot;
} // namespace

RepairFindingsPort* RepairFindingsPort::instance() { return repairFindingsPortSlot.get(); }
void RepairFindingsPort::install(RepairFindingsPort* port) { repairFindingsPortSlot.install(port); }
void RepairFindingsPort::installMaker(RepairFindingsPort* (*maker)()) { repairFindingsPortSlot.installMaker(maker); }
RepairFindingsPort::~RepairFindingsPort() { repairFindingsPortSlot.uninstall(this); }
