#include "common/IsolatedHome.h"

IsolatedHome::IsolatedHome()
{
    for (const char* kind : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(kind, folder_.filePath(QString::fromLatin1(kind)).toUtf8());
}
