#pragma once

#include <QLoggingCategory>

// This folder's log, "volmirax.tools": warnings and info always show, the debug
// trace only once a filter rule turns it on ("volmirax.tools.debug=true").
Q_DECLARE_LOGGING_CATEGORY(toolsLog)
