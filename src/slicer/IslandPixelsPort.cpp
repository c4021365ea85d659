#include "slicer/IslandPixelsPort.h"

#include "platform/PortSlot.h"

namespace {
PortSlot<IslandPixelsPort> slot;
} // namespace

IslandPixelsPort* IslandPixelsPort::instance() { return slot.get(); }
void IslandPixelsPort::install(IslandPixelsPort* port) { slot.install(port); }
void IslandPixelsPort::installMaker(IslandPixelsPort* (*maker)()) { slot.installMaker(maker); }
IslandPixelsPort::~IslandPixelsPort() { slot.uninstall(this); }

void IslandPixelsPort::resetForRun(int) {}
void IslandPixelsPort::applyLayerPixels(int, uint8_t*, int, int, const std::vector<int>&) const {}
