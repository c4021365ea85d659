#include "tools/ToolsLog.h"

// Info and above by default, so an ordinary run prints no trace.
Q_LOGGING_CATEGORY(toolsLog, "volmirax.tools", QtInfoMsg)
