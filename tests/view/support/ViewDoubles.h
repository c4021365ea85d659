#pragma once

// Stand-ins for the window's neighbours that the view-state tests watch: the
// user-action recorder, the recent-file list, the plug-in registry and named
// operations that only count their runs.

#include "settings/CommandRecorderPort.h"
#include "settings/PluginCatalogPort.h"
#include "settings/RecentFilesPort.h"
#include "tools/ToolsBase.h"
#include "tools/ToolsProxy.h"

#include <QPair>
#include <QStringList>
#include <QVector>

class RecordingRecorder : public CommandRecorderPort
{
public:
    void record(const QString& name, const QString& argument, bool) override { lines.append({name, argument}); }
    QVector<QPair<QString, QString>> lines;
};

class RecordingRecentFiles : public RecentFilesPort
{
public:
    void addFile(const QString& path) override { paths.append(path); }
    QStringList paths;
};

class RecordingPlugins : public PluginCatalogPort
{
public:
    bool installPackage(const QString& package) override
    {
        packages.append(package);
        return true;
    }
    void setPluginUiVisible(bool visible) override { pageShown = visible; }
    QStringList packages;
    bool pageShown = false;
};

// An operation that accepts every request and remembers what it ran with.
class CountingOp : public ToolsBase
{
public:
    explicit CountingOp(const QString& name) : ToolsBase(name) { ToolsProxy::getInstance()->registerTool(this); }
    bool gatherOperation(OperationRecord& record, QString type, QString value) override
    {
        record.text = type + '|' + value;
        return true;
    }
    void redo(OperationRecord& record) override { requests.append(record.text); }
    void undo(OperationRecord&) override {}
    QStringList requests;
};
