#pragma once

#include <QString>
#include <QTest>

#include "tools/ToolsProxy.h"

// Runs a tool request that must be refused with the warning given; true when
// it left the history as it was.
inline bool refusedWithWarning(const char* tool, const QString& type, const QString& value, const QString& warning)
{
    ToolsProxy* tools = ToolsProxy::getInstance();
    const int records = tools->historyCursor();
    QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
    tools->doOperation(tool, type, value);
    return tools->historyCursor() == records;
}
