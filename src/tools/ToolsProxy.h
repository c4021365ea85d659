#pragma once

#include "slicer/OperationSignalPort.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>
#include <QVector>

#include <atomic>

#include "jobs/OperationRecord.h"

class QMouseEvent;
class ToolsBase;

// The registry of named user operations and their undo history. Requests
// run on the GUI thread (a load completion and the support editor issue a
// few unrecorded ones from other threads). Owns none of the operations.
class ToolsProxy : public OperationSignalPort
{
    Q_OBJECT
    Q_PROPERTY(bool isModelOperationVisble READ isModelOperationVisble NOTIFY modelOperationVisbleSig)
public:
    static ToolsProxy* getInstance();

    // More records than this make the next stored one drop the oldest ones.
    static constexpr int maxRecords = 10000;
    static constexpr int recordsDroppedWhenFull = 5000;

    Q_INVOKABLE void doOperation(QString name, QString type, QString value, bool record);
    Q_INVOKABLE void doOperation(QString name, QString type, QString value);
    Q_INVOKABLE void undoOperation();
    Q_INVOKABLE void redoOperation();
    Q_INVOKABLE void setToolsActive(QString name, bool active);
    Q_INVOKABLE void setToolsActive(QString name);

    // The clock that stamps each step (milliseconds); steps close in time
    // merge. Tests set a clock of their own so that a busy machine cannot
    // pull two steps apart.
    using StepClock = qint64 (*)();
    void setStepClock(StepClock clock) { stepClock_ = clock ? clock : &wallClockMs_; }

    ToolsBase* getTool(const QString& name);
    bool isToolActive(const QString& name);
    void routeMouseEvent(QMouseEvent* event);
    void drawActiveToolPreview();
    bool isProjectModified() const { return projectModified; }
    void setProjectModified(bool modified) { projectModified = modified; }
    bool isModelOperationVisble() const { return true; }

    // Inserts or replaces the operation under its name.
    void registerTool(ToolsBase* tool);
    QStringList toolNames() const { return tools.keys(); }

    bool takePreviousUndoRecord(OperationRecord& out);
    bool takeNextRedoRecord(OperationRecord& out);

    // History access for the operations' own bookkeeping and for tests.
    const QVector<OperationRecord>& history() const { return records; }
    int historyCursor() const { return cursor; }
    // Stored steps of the tool whose params[slot] is value become invalid:
    // undo and redo pass over them (a step that turned out to change nothing).
    void invalidateRecords(const ToolsBase* tool, int slot, double value);

    // The support question may postpone the first run of a new request:
    // such a step is not stored now, and on acceptance it is run and stored
    // as the request would have been.
    bool isFirstRunInProgress() const { return firstRun.inProgress; }
    bool firstRunRecords() const { return firstRun.record; }
    void postponeFirstRun() { firstRun.postponed = true; }
    void runPostponedOperation(OperationRecord record, bool recordStep);

signals:
    void modelOperationVisbleSig();

private:
    static qint64 wallClockMs_() { return QDateTime::currentMSecsSinceEpoch(); }
    StepClock stepClock_ = &wallClockMs_;
    ToolsProxy();

    void storeRecord_(const OperationRecord& record);
    void finishOperation_(OperationRecord& record, bool recordStep);
    void appendRecord_(const OperationRecord& record);
    void forgetRecords_(const QVector<OperationRecord>& dropped, bool undone);
    void queueVolumeUpdate_();

    struct FirstRunState
    {
        bool inProgress = false;
        bool postponed = false;
        bool record = false;
    };

    QVector<OperationRecord> records;
    int cursor = 0;
    // Chosen on the GUI thread; the render pass draws its preview.
    std::atomic<ToolsBase*> activeTool{nullptr};
    QHash<QString, ToolsBase*> tools;
    bool projectModified = true;
    FirstRunState firstRun;
};
