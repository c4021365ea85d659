/*
 * Keeps the installed port in one file-local slot and supplies do-nothing defaults: a port that
 * overrides neither operation ignores a new run and leaves the image passed to it unchanged.
 */
#include "slicer/IslandPixelsPort.h"

#include "platform/PortSlot.h"

namespace {
PortSlot<IslandPixelsPort> islandPixelsPortSlot;
} // namespace

IslandPixelsPort* IslandPixelsPort::instance() { return islandPixelsPortSlot.get(); }
void IslandPixelsPort::install(IslandPixelsPort* port) { islandPixelsPortSlot.install(port); }
void IslandPixelsPort::installMaker(IslandPixelsPort* (*maker)()) { islandPixelsPortSlot.installMaker(maker); }
IslandPixelsPort::~IslandPixelsPort() { islandPixelsPortSlot.uninstall(this); }

void IslandPixelsPort::resetForRun(int) {}
void IslandPixelsPort::applyLayerPixels(int, uint8_t*, int, int, const std::vector<int>&) const {}
