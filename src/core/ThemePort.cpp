/*
 * Passes the static calls on to one file-local PortSlot; the base getSize answers 0 for every
 * name, so callers must not divide by it unchecked.
 */
#include "core/ThemePort.h"

#include "platform/PortSlot.h"

namespace {
PortSlot<ThemePort> themePortSlot;
} // namespace

ThemePort* ThemePort::instance() { return themePortSlot.get(); }
void ThemePort::install(ThemePort* theme) { themePortSlot.install(theme); }
void ThemePort::installMaker(ThemePort* (*maker)()) { themePortSlot.installMaker(maker); }
ThemePort::~ThemePort() { themePortSlot.uninstall(this); }
double ThemePort::getSize(const QString&) const { return 0.0; }
