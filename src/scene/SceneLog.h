#pragma once

#include <QLoggingCategory>

// This folder's log, "volmirax.scene": warnings and info always show, the debug
// trace only once a filter rule turns it on ("volmirax.scene.debug=true").
Q_DECLARE_LOGGING_CATEGORY(sceneLog)
