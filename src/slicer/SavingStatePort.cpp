#include "slicer/SavingStatePort.h"

#include "platform/PortSlot.h"

namespace {
PortSlot<SavingStatePort> slot;
} // namespace

SavingStatePort* SavingStatePort::instance() { return slot.get(); }
void SavingStatePort::install(SavingStatePort* port) { slot.install(port); }
void SavingStatePort::installMaker(SavingStatePort* (*maker)()) { slot.installMaker(maker); }
SavingStatePort::~SavingStatePort() { slot.uninstall(this); }
