#include "platform/SettingsStorePort.h"

#include "platform/PortSlot.h"

namespace {
PortSlot<SettingsStorePort> settingsStorePortSlot;
} // namespace

SettingsStorePort* SettingsStorePort::instance() { return settingsStorePortSlot.get(); }
void SettingsStorePort::install(SettingsStorePort* store) { settingsStorePortSlot.install(store); }
void SettingsStorePort::installMaker(SettingsStorePort* (*maker)()) { settingsStorePortSlot.installMaker(maker); }
SettingsStorePort::~SettingsStorePort() { settingsStorePortSlot.uninstall(this); }
