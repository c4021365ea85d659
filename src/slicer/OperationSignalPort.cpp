#include "slicer/OperationSignalPort.h"

#include "platform/PortSlot.h"

namespace {
PortSlot<OperationSignalPort> slot;
} // namespace

OperationSignalPort* OperationSignalPort::instance() { return slot.get(); }
void OperationSignalPort::install(OperationSignalPort* port) { slot.install(port); }
void OperationSignalPort::installMaker(OperationSignalPort* (*maker)()) { slot.installMaker(maker); }
OperationSignalPort::~OperationSignalPort() { slot.uninstall(this); }
