/*
 * Keeps the current recent-files port in one slot private to this file and forwards the static
 * functions to it; by default an added path is dropped.
 */
#include "settings/RecentFilesPort.h"

#include "platform/PortSlot.h"

namespace {
PortSlot<RecentFilesPort> recentFilesPortSlot;
} // namespace

RecentFilesPort* RecentFilesPort::instance() { return recentFilesPortSlot.get(); }
void RecentFilesPort::install(RecentFilesPort* port) { recentFilesPortSlot.install(port); }
void RecentFilesPort::installMaker(RecentFilesPort* (*maker)()) { recentFilesPortSlot.installMaker(maker); }
RecentFilesPort::~RecentFilesPort() { recentFilesPortSlot.uninstall(this); }

void RecentFilesPort::addFile(const QString&) {}
