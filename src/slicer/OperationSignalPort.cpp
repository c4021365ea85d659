/*
 * Routes access and installation through one file-local slot; the destructor hands its own address
 * to uninstall, so the slot can tell which port is going away.
 */
#include "slicer/OperationSignalPort.h"

#include "platform/PortSlot.h"

namespace {
PortSlot<OperationSignalPort> operationSignalPortSlot;
} // namespace

OperationSignalPort* OperationSignalPort::instance() { return operationSignalPortSlot.get(); }
void OperationSignalPort::install(OperationSignalPort* port) { operationSignalPortSlot.install(port); }
void OperationSignalPort::installMaker(OperationSignalPort* (*maker)()) { operationSignalPortSlot.installMaker(maker); }
OperationSignalPort::~OperationSignalPort() { operationSignalPortSlot.uninstall(this); }
