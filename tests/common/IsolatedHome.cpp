#include "common/IsolatedHome.h"

#include <QDir>
#include <QFile>

IsolatedHome::IsolatedHome()
{
    for (const char* kind : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        const QString path = folder_.filePath(QString::fromLatin1(kind));
        QDir().mkpath(path);
        qputenv(kind, path.toUtf8());
    }
    // Qt refuses a runtime folder that others may enter.
    QFile::setPermissions(folder_.filePath(QStringLiteral("XDG_RUNTIME_DIR")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}
