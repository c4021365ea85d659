#include "platform/SettingsStorePort.h"

#include "platform/PortSlot.h"

namespace {
PortSlot<SettingsStorePort> slot;
} // namespace

SettingsStorePort* SettingsStorePort::instance() { return slot.get(); }
void SettingsStorePort::install(SettingsStorePort* store) { slot.install(store); }
void SettingsStorePort::installMaker(SettingsStorePort* (*maker)()) { slot.installMaker(maker); }
SettingsStorePort::~SettingsStorePort() { slot.uninstall(this); }
