#pragma once

#include <QStringList>

class MachineListModel;
class PluginBase;

// The registry of installed plug-ins as the printer settings see it: they hand
// it the plug-in folders and learn of plug-ins that bring printers. The
// registry (PluginManager) implements it and is installed at start-up; until
// then no plug-in is found.
class PluginCatalogPort
{
public:
    static PluginCatalogPort* instance();
    static void install(PluginCatalogPort* port);
    // Or the maker of the implementation, called when the port is first used.
    static void installMaker(PluginCatalogPort* (*maker)());

    virtual ~PluginCatalogPort();

    // Queues every sub-folder of the given folders that the ignore list does
    // not name.
    virtual void scanPluginFolders(const QStringList& folders);
    // The printer types a plug-in brings (its "MachineTypeList").
    virtual QStringList machineTypesOf(PluginBase* plugin) const;
    // Lets the printer list hear of plug-ins applied and of their printers
    // removed.
    virtual void connectPrinterList(MachineListModel* printers);
    // Installs a ".VXplugin" package; false when it was refused (the
    // registry reports why) or no registry can install packages.
    virtual bool installPackage(const QString& package);
    // Shows or hides the plug-in page.
    virtual void setPluginUiVisible(bool visible);
    virtual bool getPluginUiVisible() const { return false; }
    // Whether a plug-in has save formats of its own for the printer type.
    virtual bool hasMachineSpecifyFormat(const QString& machineType) const;
    // The plug-ins' save filters ("description(*.suffix)") for the current
    // printer, as a list and joined with ";;".
    virtual QStringList suffixFilterList(int scope) const;
    virtual QString suffixFilter(int scope) const;
    // " *.suffix" for every save suffix, for the filter group that lists
    // every pattern.
    virtual QString saveSuffixPattern(int scope) const;
    // The plug-ins' open filters and " *.suffix" patterns, for the open
    // dialog, in the same form.
    virtual QStringList loadFilterList(int scope) const;
    virtual QString loadSuffixPattern(int scope) const;
    // "suffix(*.suffix)" for a file that has a suffix, then every plug-in
    // save filter that does not offer that suffix, joined with ";;".
    QString saveFilterForSuffix(const QString& suffix) const;
};
