#include "settings/SettingsLog.h"

// Info and above by default, so an ordinary run prints no trace.
Q_LOGGING_CATEGORY(settingsLog, "volmirax.settings", QtInfoMsg)
