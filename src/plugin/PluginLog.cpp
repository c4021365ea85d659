#include "plugin/PluginLog.h"

// Info and above by default, so an ordinary run prints no trace.
Q_LOGGING_CATEGORY(pluginLog, "volmirax.plugin", QtInfoMsg)
