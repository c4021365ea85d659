/*
 * Holds the plug-in registry port in one file-local slot and supplies neutral defaults: empty
 * lists and texts, false, or no action. The one real computation is saveFilterForSuffix, which
 * builds on the virtual suffixFilterList and so works with the filters of the implementation it is
 * called on.
 */
#include "settings/PluginCatalogPort.h"

#include "platform/PortSlot.h"

namespace {
PortSlot<PluginCatalogPort> pluginCatalogPortSlot;
} // namespace

PluginCatalogPort* PluginCatalogPort::instance() { return pluginCatalogPortSlot.get(); }
void PluginCatalogPort::install(PluginCatalogPort* port) { pluginCatalogPortSlot.install(port); }
void PluginCatalogPort::installMaker(PluginCatalogPort* (*maker)()) { pluginCatalogPortSlot.installMaker(maker); }
PluginCatalogPort::~PluginCatalogPort() { pluginCatalogPortSlot.uninstall(this); }

void PluginCatalogPort::scanPluginFolders(const QStringList&) {}
QStringList PluginCatalogPort::machineTypesOf(PluginBase*) const { return {}; }
void PluginCatalogPort::connectPrinterList(MachineListModel*) {}
bool PluginCatalogPort::installPackage(const QString&) { return false; }
void PluginCatalogPort::setPluginUiVisible(bool) {}
bool PluginCatalogPort::hasMachineSpecifyFormat(const QString&) const { return false; }
QStringList PluginCatalogPort::suffixFilterList(int) const { return {}; }
QString PluginCatalogPort::suffixFilter(int) const { return {}; }
QString PluginCatalogPort::saveSuffixPattern(int) const { return {}; }
QStringList PluginCatalogPort::loadFilterList(int) const { return {}; }
QString PluginCatalogPort::loadSuffixPattern(int) const { return {}; }

QString PluginCatalogPort::saveFilterForSuffix(const QString& suffix) const
{
    QStringList list;
    // An empty suffix gets no entry of its own, as "(*.)" would match no useful file.
    if (!suffix.isEmpty())
        list << suffix + QStringLiteral("(*.") + suffix + QLatin1Char(')');
    // The parentheses make the match exact: for "ctb" the list starts with "ctb(*.ctb)", an entry
    // "Resin(*.ctb)" is dropped, and "Resin(*.ctb2)" stays.
    const QString own = QStringLiteral("(*.") + suffix + QLatin1Char(')');
    for (const QString& entry : suffixFilterList(1))
        if (!entry.contains(own))
            list << entry;
    return list.join(QStringLiteral(";;"));
}
