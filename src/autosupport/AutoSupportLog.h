#pragma once

#include <QLoggingCategory>

// This folder's log, "volmirax.autosupport": warnings and info always show, the debug
// trace only once a filter rule turns it on ("volmirax.autosupport.debug=true").
Q_DECLARE_LOGGING_CATEGORY(autoSupportLog)
