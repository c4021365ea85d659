/*
 * Supplies the defaults behind a named operation: the mouse, gather, redo and undo steps only log
 * a warning, and the optional hooks do nothing or answer false. Since gatherOperation() returns
 * false, ToolsProxy stops before it calls redo() or stores a record.
 */
#include "tools/ToolsBase.h"

#include "tools/SupportRemovalQuestion.h"
#include "core/ViewStatePort.h"
#include "tools/ToolsLog.h"

#include <QMouseEvent>

ToolsBase::ToolsBase(const QString& operationName)
    : name(operationName)
{
    // The slot is virtual, so this one connection also reaches a subclass's override.
    connect(ViewStatePort::instance(), &ViewStatePort::windowsSizeChangeSig, this, &ToolsBase::onWindowsChanged);
}

void ToolsBase::onActiveChanged(bool) {}

void ToolsBase::handleMouseEvent(QMouseEvent* event)
{
    qCWarning(toolsLog) << "!!!!!!!!!!!!!!! not init handleMouseEvent" << event;
}

bool ToolsBase::gatherOperation(OperationRecord& record, QString type, QString value)
{
    qCWarning(toolsLog) << "!!!!!!!!!!!!!!! not init gatherOperation" << record.params[0] << type << value;
    return false;
}

void ToolsBase::redo(OperationRecord& record)
{
    qCWarning(toolsLog) << "!!!!!!!!!!!!!!! not init redo" << record.params[0];
}

void ToolsBase::undo(OperationRecord& record)
{
    qCWarning(toolsLog) << "!!!!!!!!!!!!!!! not init undo" << record.params[0];
}

void ToolsBase::drawPreview() {}

bool ToolsBase::grabHandle()
{
    return false;
}

// False makes ToolsProxy store the step as a record of its own.
bool ToolsBase::mergeWithPrevious(OperationRecord&, OperationRecord&)
{
    return false;
}

void ToolsBase::forgetRecord(const OperationRecord&, bool) {}

bool ToolsBase::confirmSupportRemoval(ToolsBase*, OperationRecord& record, bool redoing)
{
    return SupportRemovalQuestion::instance().ask(record, redoing);
}

void ToolsBase::onWindowsChanged(int, int) {}
