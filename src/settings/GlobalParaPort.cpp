/*
 * Forwards the static functions to one file-local PortSlot, and reports a port's destruction to
 * that slot through uninstall().
 */
#include "settings/GlobalParaPort.h"

#include "platform/PortSlot.h"

namespace {
PortSlot<GlobalParaPort> globalParaPortSlot;
} // namespace

GlobalParaPort* GlobalParaPort::instance() { return globalParaPortSlot.get(); }
void GlobalParaPort::install(GlobalParaPort* port) { globalParaPortSlot.install(port); }
void GlobalParaPort::installMaker(GlobalParaPort* (*maker)()) { globalParaPortSlot.installMaker(maker); }
// By the time this runs, the derived part of the port is already gone.
GlobalParaPort::~GlobalParaPort() { globalParaPortSlot.uninstall(this); }
