/*
 * Keeps the current port in one slot private to this file; the static functions only forward to
 * it, and a destroyed port hands in its own address to be taken out.
 */
#include "settings/MultiProfileSwitchPort.h"

#include "platform/PortSlot.h"

namespace {
PortSlot<MultiProfileSwitchPort> multiProfileSwitchPortSlot;
} // namespace

MultiProfileSwitchPort* MultiProfileSwitchPort::instance() { return multiProfileSwitchPortSlot.get(); }
void MultiProfileSwitchPort::install(MultiProfileSwitchPort* port) { multiProfileSwitchPortSlot.install(port); }
void MultiProfileSwitchPort::installMaker(MultiProfileSwitchPort* (*maker)()) { multiProfileSwitchPortSlot.installMaker(maker); }
MultiProfileSwitchPort::~MultiProfileSwitchPort() { multiProfileSwitchPortSlot.uninstall(this); }
