#include "settings/CrashReportPort.h"

#include "platform/PortSlot.h"

namespace {
PortSlot<CrashReportPort> slot;
} // namespace

CrashReportPort* CrashReportPort::instance() { return slot.get(); }
void CrashReportPort::install(CrashReportPort* port) { slot.install(port); }
void CrashReportPort::installMaker(CrashReportPort* (*maker)()) { slot.installMaker(maker); }
CrashReportPort::~CrashReportPort() { slot.uninstall(this); }

#include <QDebug>

void CrashReportPort::show(const QString& text, int kind)
{
    qCritical().noquote() << "fatal condition (kind" << kind << "):" << text;
}
