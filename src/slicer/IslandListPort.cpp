/*
 * Routes the static calls to one file-local slot and gives the list operations empty bodies, so an
 * implementation overrides just what it needs and a call to any other operation changes nothing.
 */
#include "slicer/IslandListPort.h"

#include "platform/PortSlot.h"

namespace {
PortSlot<IslandListPort> islandListPortSlot;
} // namespace

IslandListPort* IslandListPort::instance() { return islandListPortSlot.get(); }
void IslandListPort::install(IslandListPort* port) { islandListPortSlot.install(port); }
void IslandListPort::installMaker(IslandListPort* (*maker)()) { islandListPortSlot.installMaker(maker); }
IslandListPort::~IslandListPort() { islandListPortSlot.uninstall(this); }

void IslandListPort::clearData() {}
void IslandListPort::sortByLayer() {}
void IslandListPort::updateModel() {}
void IslandListPort::appendIsland(const IslandInfo&) {}
void IslandListPort::setInitialView(QPointF, double) {}
void IslandListPort::removeLayerIslands(int) {}
