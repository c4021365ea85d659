#include "settings/CrashReportPort.h"

#include "platform/PortSlot.h"

namespace {
PortSlot<CrashReportPort> crashReportPortSlot;
} // namespace

CrashReportPort* CrashReportPort::instance() { return crashReportPortSlot.get(); }
void CrashReportPort::install(CrashReportPort* port) { crashReportPortSlot.install(port); }
void CrashReportPort::installMaker(CrashReportPort* (*maker)()) { crashReportPortSlot.installMaker(maker); }
CrashReportPort::~CrashReportPort() { crashReportPortSlot.uninstall(this); }

#include <QDebug>

void CrashReportPort::show(const QString& text, int kind)
{
    qCritical().noquote() << "fatal condition (kind" << kind << "):" << text;
}
