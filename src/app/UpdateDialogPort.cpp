/*
 * Keeps the installed port in a file-local slot, from which a port's destructor asks to be
 * withdrawn.
 */
#include "app/UpdateDialogPort.h"

#include "platform/PortSlot.h"

namespace {
PortSlot<UpdateDialogPort> updateDialogPortSlot;
} // namespace

UpdateDialogPort* UpdateDialogPort::instance() { return updateDialogPortSlot.get(); }
void UpdateDialogPort::install(UpdateDialogPort* port) { updateDialogPortSlot.install(port); }
UpdateDialogPort::~UpdateDialogPort() { updateDialogPortSlot.uninstall(this); }
