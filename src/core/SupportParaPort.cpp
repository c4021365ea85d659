#include "core/SupportParaPort.h"

#include "platform/PortSlot.h"

namespace {
PortSlot<SupportParaPort> slot;
} // namespace

SupportParaPort* SupportParaPort::instance() { return slot.get(); }
void SupportParaPort::install(SupportParaPort* parameters) { slot.install(parameters); }
void SupportParaPort::installMaker(SupportParaPort* (*maker)()) { slot.installMaker(maker); }
SupportParaPort::~SupportParaPort() { slot.uninstall(this); }
