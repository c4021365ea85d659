#include "slicer/IslandListPort.h"

#include "platform/PortSlot.h"

namespace {
PortSlot<IslandListPort> slot;
} // namespace

IslandListPort* IslandListPort::instance() { return slot.get(); }
void IslandListPort::install(IslandListPort* port) { slot.install(port); }
void IslandListPort::installMaker(IslandListPort* (*maker)()) { slot.installMaker(maker); }
IslandListPort::~IslandListPort() { slot.uninstall(this); }

void IslandListPort::clearData() {}
void IslandListPort::sortByLayer() {}
void IslandListPort::updateModel() {}
void IslandListPort::appendIsland(const IslandInfo&) {}
void IslandListPort::setInitialView(QPointF, double) {}
void IslandListPort::removeLayerIslands(int) {}
