/*
 * Redo and undo ignore the record and only raise counters, which a test reads to see how often
 * each ran.
 */
#include "tools/support/ProbeOp.h"

ProbeOp::ProbeOp(const QString& operationName)
    : ToolsBase(operationName)
{
}

bool ProbeOp::gatherOperation(OperationRecord& record, QString type, QString value)
{
    record.type = 99;
    record.text = type + value;
    return true;
}

void ProbeOp::redo(OperationRecord&)
{
    ++redos;
}

void ProbeOp::undo(OperationRecord&)
{
    ++undos;
}

bool ProbeOp::mergeWithPrevious(OperationRecord& newRecord, OperationRecord& previous)
{
    if (!merges || previous.tool != newRecord.tool)
        return false;
    // Only the time is taken over; type and text stay the previous record's.
    previous.time = newRecord.time;
    return true;
}
