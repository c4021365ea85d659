#include "settings/RecentFilesPort.h"

#include "platform/PortSlot.h"

namespace {
PortSlot<RecentFilesPort> slot;
} // namespace

RecentFilesPort* RecentFilesPort::instance() { return slot.get(); }
void RecentFilesPort::install(RecentFilesPort* port) { slot.install(port); }
void RecentFilesPort::installMaker(RecentFilesPort* (*maker)()) { slot.installMaker(maker); }
RecentFilesPort::~RecentFilesPort() { slot.uninstall(this); }

void RecentFilesPort::addFile(const QString&) {}
