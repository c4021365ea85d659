#include "scene/SceneLog.h"

// Info and above by default, so an ordinary run prints no trace.
Q_LOGGING_CATEGORY(sceneLog, "volmirax.scene", QtInfoMsg)
