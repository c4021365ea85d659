/*
 * Passes each static call on to one file-local PortSlot, and the destructor hands its own object
 * to that slot's uninstall.
 */
#include "core/SupportParaPort.h"

#include "platform/PortSlot.h"

namespace {
PortSlot<SupportParaPort> supportParaPortSlot;
} // namespace

SupportParaPort* SupportParaPort::instance() { return supportParaPortSlot.get(); }
void SupportParaPort::install(SupportParaPort* parameters) { supportParaPortSlot.install(parameters); }
void SupportParaPort::installMaker(SupportParaPort* (*maker)()) { supportParaPortSlot.installMaker(maker); }
SupportParaPort::~SupportParaPort() { supportParaPortSlot.uninstall(this); }
