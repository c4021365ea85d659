#include "picture/PictureLog.h"

// Info and above by default, so an ordinary run prints no trace.
Q_LOGGING_CATEGORY(pictureLog, "volmirax.picture", QtInfoMsg)
