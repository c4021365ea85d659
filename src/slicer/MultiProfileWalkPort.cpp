#include "slicer/MultiProfileWalkPort.h"

#include "platform/PortSlot.h"

namespace {
PortSlot<MultiProfileWalkPort> slot;
} // namespace

MultiProfileWalkPort* MultiProfileWalkPort::instance() { return slot.get(); }
void MultiProfileWalkPort::install(MultiProfileWalkPort* port) { slot.install(port); }
void MultiProfileWalkPort::installMaker(MultiProfileWalkPort* (*maker)()) { slot.installMaker(maker); }
MultiProfileWalkPort::~MultiProfileWalkPort() { slot.uninstall(this); }

std::shared_ptr<LayerWalkInputs> MultiProfileWalkPort::captureWalkInputs() const
{
    return LayerWalkInputs::capture(false, 0, {});
}
