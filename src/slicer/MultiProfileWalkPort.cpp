/*
 * Keeps the installed port in one file-local slot that the static functions read and fill, and the
 * destructor passes itself to uninstall. The base capture serves a port that does not override it.
 */
#include "slicer/MultiProfileWalkPort.h"

#include "platform/PortSlot.h"

namespace {
PortSlot<MultiProfileWalkPort> multiProfileWalkPortSlot;
} // namespace

MultiProfileWalkPort* MultiProfileWalkPort::instance() { return multiProfileWalkPortSlot.get(); }
void MultiProfileWalkPort::install(MultiProfileWalkPort* port) { multiProfileWalkPortSlot.install(port); }
void MultiProfileWalkPort::installMaker(MultiProfileWalkPort* (*maker)()) { multiProfileWalkPortSlot.installMaker(maker); }
MultiProfileWalkPort::~MultiProfileWalkPort() { multiProfileWalkPortSlot.uninstall(this); }

std::shared_ptr<LayerWalkInputs> MultiProfileWalkPort::captureWalkInputs() const
{
    return LayerWalkInputs::capture(false, 0, {});
}
