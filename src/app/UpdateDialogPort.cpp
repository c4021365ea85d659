#include "app/UpdateDialogPort.h"

#include "platform/PortSlot.h"

namespace {
PortSlot<UpdateDialogPort> slot;
} // namespace

UpdateDialogPort* UpdateDialogPort::instance() { return slot.get(); }
void UpdateDialogPort::install(UpdateDialogPort* port) { slot.install(port); }
UpdateDialogPort::~UpdateDialogPort() { slot.uninstall(this); }
