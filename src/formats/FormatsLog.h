#pragma once

#include <QLoggingCategory>

// This folder's log, "volmirax.formats": warnings and info always show, the debug
// trace only once a filter rule turns it on ("volmirax.formats.debug=true").
Q_DECLARE_LOGGING_CATEGORY(formatsLog)
