#include "settings/MultiProfileSwitchPort.h"

#include "platform/PortSlot.h"

namespace {
PortSlot<MultiProfileSwitchPort> slot;
} // namespace

MultiProfileSwitchPort* MultiProfileSwitchPort::instance() { return slot.get(); }
void MultiProfileSwitchPort::install(MultiProfileSwitchPort* port) { slot.install(port); }
void MultiProfileSwitchPort::installMaker(MultiProfileSwitchPort* (*maker)()) { slot.installMaker(maker); }
MultiProfileSwitchPort::~MultiProfileSwitchPort() { slot.uninstall(this); }
