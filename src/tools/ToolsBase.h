#pragma once

#include <QObject>
#include <QString>

#include <atomic>

#include "jobs/OperationRecord.h"

class QMouseEvent;

// A named user operation: it turns a request into a record (gather), carries
// the record out (redo) and takes it back (undo). Registered once with
// ToolsProxy, which runs it by name and keeps the history. The base's own
// steps refuse with a log line, so a name registered before its folder has
// installed the operation's maker runs and records nothing.
class ToolsBase : public QObject
{
    Q_OBJECT
public:
    explicit ToolsBase(const QString& operationName = QString());

    virtual void onActiveChanged(bool isActive);
    virtual void handleMouseEvent(QMouseEvent* event);
    virtual bool gatherOperation(OperationRecord& record, QString type, QString value);
    virtual void redo(OperationRecord& record);
    virtual void undo(OperationRecord& record);
    // Render thread, under the view's render mutex.
    virtual void drawPreview();
    // Whether the press lands on one of the tool's handles.
    virtual bool grabHandle();
    // True when previous absorbed newRecord, which then is not stored.
    virtual bool mergeWithPrevious(OperationRecord& newRecord, OperationRecord& previous);
    // The history dropped the record (a new step replaced the redo branch,
    // or the oldest steps went): it will never be undone or redone again,
    // so what the operation keeps for it can go. undone tells which side of
    // the step the scene stays on.
    virtual void forgetRecord(const OperationRecord& record, bool undone);

    // Asks before a step that would remove supports of the record's models.
    // True: the step is postponed until the user answers; the caller returns
    // without changing anything. On acceptance the supports are removed and
    // the step is carried out (and recorded when it was a new request).
    static bool confirmSupportRemoval(ToolsBase* op, OperationRecord& record, bool redoing);

    QString name;
    // Set on the GUI thread, read by the render pass for the tool's preview.
    std::atomic<bool> active{false};

public slots:
    virtual void onWindowsChanged(int width, int height);
};
