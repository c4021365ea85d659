/*
 * Runs operations by name and keeps their undo history as one list with a cursor: records before
 * it can be undone, those from it on can be redone. A request is gathered into a record, run
 * through the operation's redo(), then merged into the step before or appended. Undo and redo move
 * the cursor first and then call the operation, which lets the support question put it back from
 * inside that call. In support mode both go to the support history instead. Mouse events and
 * preview drawing reach just the active tool.
 */
#include "tools/ToolsProxy.h"

#include "settings/CommandRecorderPort.h"
#include "settings/CrashReportPort.h"
#include "settings/GlobalParaPort.h"
#include "tools/OperationRegistry.h"
#include "tools/ToolsBase.h"
#include "core/SupportSetPort.h"
#include "core/AreaSelectionPort.h"
#include "tools/VolumeJobPort.h"
#include "slicer/SignalHubPort.h"
#include "core/ViewStatePort.h"

#include <QDateTime>
#include <QDebug>

namespace {
// Runs during static initialisation, so that queued connections can carry the type.
const int opTypeMetaTypeId = qRegisterMetaType<op_type_t>("op_type_t");
}

ToolsProxy* ToolsProxy::getInstance()
{
    static ToolsProxy* instance = new ToolsProxy();
    return instance;
}

ToolsProxy::ToolsProxy()
{
    // Passed as this because the static in getInstance() is still being initialised; calling
    // getInstance() from here would re-enter it.
    registerOperations(this);
}

void ToolsProxy::registerTool(ToolsBase* tool)
{
    tools.insert(tool->name, tool);
}

ToolsBase* ToolsProxy::getTool(const QString& name)
{
    ToolsBase* tool = tools.value(name, nullptr);
    if (!tool)
        CrashReportPort::instance()->show(QStringLiteral("Unknow tool name %1").arg(name), 1);
    return tool;
}

bool ToolsProxy::isToolActive(const QString& name)
{
    ToolsBase* tool = getTool(name);
    return tool && tool->active;
}

void ToolsProxy::doOperation(QString name, QString type, QString value)
{
    doOperation(name, type, value, true);
}

void ToolsProxy::doOperation(QString name, QString type, QString value, bool record)
{
    projectModified = true;
    ToolsBase* tool = getTool(name);
    if (!tool)
        return;
    OperationRecord step;
    if (!tool->gatherOperation(step, type, value))
        return;
    step.bindModelSerials();
    GlobalParaPort::instance()->projectModified = true;
    step.tool = tool;
    step.time = stepClock_();
    if (!name.startsWith(QLatin1String("selTris")))
        AreaSelectionPort::instance()->reset();

    // redo() may issue a request of its own, so the outer run's state is saved and put back;
    // otherwise the inner run would wipe a postponement noted for the outer one.
    const FirstRunState outer = firstRun;
    firstRun = FirstRunState{true, false, record};
    tool->redo(step);
    const bool postponed = firstRun.postponed;
    firstRun = outer;
    if (postponed)
        return; // carried out, and stored, when the user accepts the question
    finishOperation_(step, record);
}

void ToolsProxy::runPostponedOperation(OperationRecord record, bool recordStep)
{
    if (!record.tool)
        return;
    // Stamped anew, so the merge window counts from the acceptance and not from the request.
    record.time = stepClock_();
    const FirstRunState outer = firstRun;
    firstRun = FirstRunState{true, false, recordStep};
    record.tool->redo(record);
    const bool postponed = firstRun.postponed;
    firstRun = outer;
    if (!postponed)
        finishOperation_(record, recordStep);
}

void ToolsProxy::finishOperation_(OperationRecord& record, bool recordStep)
{
    if (recordStep)
        storeRecord_(record);
    emit doOperationSig(record.type);
    if (record.tool && (record.tool->name == QLatin1String("scale") || record.tool->name == QLatin1String("autoScale")))
        queueVolumeUpdate_();
}

void ToolsProxy::storeRecord_(const OperationRecord& record)
{
    // Invalid steps just before the cursor are stepped over so that the merge sees the last valid
    // one. With five records, the last invalid, the cursor goes from 5 to 4 and an append then
    // replaces that record.
    while (cursor > 0 && !records.at(cursor - 1).valid)
        --cursor;
    OperationRecord newRecord = record;
    // With nothing before the cursor the step is compared with an empty one;
    // a copy, so that a merge cannot change what later steps compare with.
    OperationRecord scratch;
    OperationRecord& previous = cursor > 0 ? records[cursor - 1] : scratch;
    if (record.tool->mergeWithPrevious(newRecord, previous))
        return;
    appendRecord_(newRecord);
}

void ToolsProxy::appendRecord_(const OperationRecord& record)
{
    if (cursor < records.size()) {
        const QVector<OperationRecord> redoBranch = records.mid(cursor);
        records.resize(cursor);
        records.append(record);
        cursor = records.size();
        forgetRecords_(redoBranch, true);
        return;
    }
    // Here the cursor is at the end. With 10001 records the next append makes 10002 and drops the
    // 5000 oldest, leaving 5002; those steps stay applied in the scene, hence undone is false.
    const bool full = cursor > maxRecords;
    records.append(record);
    QVector<OperationRecord> oldest;
    if (full) {
        oldest = records.mid(0, recordsDroppedWhenFull);
        records.erase(records.begin(), records.begin() + recordsDroppedWhenFull);
    }
    cursor = records.size();
    forgetRecords_(oldest, false);
}

// Told after the history is consistent again, oldest step first.
void ToolsProxy::forgetRecords_(const QVector<OperationRecord>& dropped, bool undone)
{
    for (const OperationRecord& record : dropped)
        if (record.tool)
            record.tool->forgetRecord(record, undone);
}

void ToolsProxy::queueVolumeUpdate_()
{
    VolumeJobPort* volume = VolumeJobPort::instance();
    volume->queueMeasurement();
    SignalHubPort* proxy = SignalHubPort::instance();
    proxy->modelVolume = volume->lastModelVolume();
    emit proxy->modelVolumeChanged();
    emit proxy->priceChanged();
}

void ToolsProxy::undoOperation()
{
    CommandRecorderPort::instance()->record(QStringLiteral("undo"), QString(), true);
    projectModified = true;
    if (ViewStatePort::instance()->isSupportMode) {
        SupportSetPort::instance()->undo();
        return;
    }
    AreaSelectionPort::instance()->reset();
    OperationRecord record;
    if (!takePreviousUndoRecord(record))
        return;
    record.tool->undo(record);
    emit doOperationSig(record.type);
}

void ToolsProxy::redoOperation()
{
    CommandRecorderPort::instance()->record(QStringLiteral("redo"), QString(), true);
    projectModified = true;
    if (ViewStatePort::instance()->isSupportMode) {
        SupportSetPort::instance()->redo();
        return;
    }
    AreaSelectionPort::instance()->reset();
    OperationRecord record;
    if (!takeNextRedoRecord(record))
        return;
    record.tool->redo(record);
    emit doOperationSig(record.type);
}

// The cursor ends on the returned record, which is therefore the next to redo. When only invalid
// records are left it runs down to 0 and the result is false, with out holding the last one read.
bool ToolsProxy::takePreviousUndoRecord(OperationRecord& out)
{
    while (cursor > 0) {
        --cursor;
        out = records.at(cursor);
        if (out.valid)
            return true;
    }
    return false;
}

void ToolsProxy::invalidateRecords(const ToolsBase* tool, int slot, double value)
{
    // The comparison is exact, so value must be the very number stored in the slot.
    for (OperationRecord& record : records)
        if (record.tool == tool && record.params[slot] == value)
            record.valid = false;
}

bool ToolsProxy::takeNextRedoRecord(OperationRecord& out)
{
    while (cursor < records.size()) {
        out = records.at(cursor);
        ++cursor;
        if (out.valid)
            return true;
    }
    return false;
}

void ToolsProxy::setToolsActive(QString name)
{
    setToolsActive(name, true);
}

void ToolsProxy::setToolsActive(QString name, bool active)
{
    // Each registered tool is switched off first, the chosen one included, so a tool chosen again
    // is told false and then true.
    for (ToolsBase* tool : qAsConst(tools)) {
        tool->active = false;
        tool->onActiveChanged(false);
    }
    ToolsBase* chosen = getTool(name);
    activeTool = chosen;
    if (active && chosen) {
        chosen->active = true;
        chosen->onActiveChanged(true);
    }
}

void ToolsProxy::routeMouseEvent(QMouseEvent* event)
{
    ToolsBase* tool = activeTool;
    if (tool && tool->active)
        tool->handleMouseEvent(event);
}

void ToolsProxy::drawActiveToolPreview()
{
    ToolsBase* tool = activeTool;
    if (tool && tool->active)
        tool->drawPreview();
}
