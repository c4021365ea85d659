#include "core/ThemePort.h"

#include "platform/PortSlot.h"

namespace {
PortSlot<ThemePort> slot;
} // namespace

ThemePort* ThemePort::instance() { return slot.get(); }
void ThemePort::install(ThemePort* theme) { slot.install(theme); }
void ThemePort::installMaker(ThemePort* (*maker)()) { slot.installMaker(maker); }
ThemePort::~ThemePort() { slot.uninstall(this); }
double ThemePort::getSize(const QString&) const { return 0.0; }
