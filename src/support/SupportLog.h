#pragma once

#include <QLoggingCategory>

// This folder's log, "volmirax.support": warnings and info always show, the debug
// trace only once a filter rule turns it on ("volmirax.support.debug=true").
Q_DECLARE_LOGGING_CATEGORY(supportLog)
