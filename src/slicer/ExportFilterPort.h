#pragma once

#include <QString>
#include <QStringList>

// Joins the printer's slice-file filters with the plug-ins' save filters for
// the export dialog after slicing. The file dialogs (MyFileDialog) implement
// it and are installed at start-up; until then the printer's own filters
// stand alone.
class ExportFilterPort
{
public:
    static ExportFilterPort* instance();
    static void install(ExportFilterPort* port);
    // Or the maker of the implementation, called when the port is first used.
    static void installMaker(ExportFilterPort* (*maker)());

    virtual ~ExportFilterPort();

    virtual QString mergeExportFilters(const QStringList& builtIn, const QStringList& pluginFilters,
                                       const QString& pluginPatterns);
};
