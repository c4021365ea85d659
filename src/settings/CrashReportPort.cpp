/*
 * Keeps the current crash report port in one slot, with a base implementation that logs.
 */
#include "settings/CrashReportPort.h"

#include "platform/PortSlot.h"
#include "settings/SettingsLog.h"

namespace {
PortSlot<CrashReportPort> crashReportPortSlot;
} // namespace

CrashReportPort* CrashReportPort::instance() { return crashReportPortSlot.get(); }
void CrashReportPort::install(CrashReportPort* port) { crashReportPortSlot.install(port); }
void CrashReportPort::installMaker(CrashReportPort* (*maker)()) { crashReportPortSlot.installMaker(maker); }
CrashReportPort::~CrashReportPort() { crashReportPortSlot.uninstall(this); }


// The base version logs and returns to the caller, for kind 1 as well as for others.
void CrashReportPort::show(const QString& text, int kind)
{
    qCCritical(settingsLog).noquote() << "fatal condition (kind" << kind << "):" << text;
}
