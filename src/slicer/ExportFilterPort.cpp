/*
 * Keeps the export dialog's filter joiner in one file-local slot, to which the static calls
 * forward.
 */
#include "slicer/ExportFilterPort.h"

#include "platform/PortSlot.h"

namespace {
PortSlot<ExportFilterPort> exportFilterPortSlot;
} // namespace

ExportFilterPort* ExportFilterPort::instance() { return exportFilterPortSlot.get(); }
void ExportFilterPort::install(ExportFilterPort* port) { exportFilterPortSlot.install(port); }
void ExportFilterPort::installMaker(ExportFilterPort* (*maker)()) { exportFilterPortSlot.installMaker(maker); }
ExportFilterPort::~ExportFilterPort() { exportFilterPortSlot.uninstall(this); }

// The fallback ignores the plug-in arguments; two built-in filters come back joined by one ";;".
QString ExportFilterPort::mergeExportFilters(const QStringList& builtIn, const QStringList&, const QString&)
{
    return builtIn.join(QStringLiteral(";;"));
}
