#include "slicer/ExportFilterPort.h"

#include "platform/PortSlot.h"

namespace {
PortSlot<ExportFilterPort> slot;
} // namespace

ExportFilterPort* ExportFilterPort::instance() { return slot.get(); }
void ExportFilterPort::install(ExportFilterPort* port) { slot.install(port); }
void ExportFilterPort::installMaker(ExportFilterPort* (*maker)()) { slot.installMaker(maker); }
ExportFilterPort::~ExportFilterPort() { slot.uninstall(this); }

QString ExportFilterPort::mergeExportFilters(const QStringList& builtIn, const QStringList&, const QString&)
{
    return builtIn.join(QStringLiteral(";;"));
}
