/*
 * Both constructors settle the folder first, then set process-wide environment variables, so a
 * home built later replaces an earlier one.
 */
#include "common/IsolatedHome.h"

#include <QDir>
#include <QFile>

IsolatedHome::IsolatedHome() : temporary_(std::in_place)
{
    path_ = temporary_->path();
    valid_ = temporary_->isValid();
    pointInto_();
}

// Absolute, so a later change of working directory cannot move the home.
IsolatedHome::IsolatedHome(const QString& folder) : path_(QDir(folder).absolutePath())
{
    valid_ = QDir().mkpath(path_);
    pointInto_();
}

void IsolatedHome::pointInto_()
{
    for (const char* kind : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        // The variable's name doubles as its subfolder: XDG_DATA_HOME under /tmp/h gives
        // /tmp/h/XDG_DATA_HOME.
        const QString path = filePath(QString::fromLatin1(kind));
        QDir().mkpath(path);
        qputenv(kind, path.toUtf8());
    }
    // Qt refuses a runtime folder that others may enter.
    QFile::setPermissions(filePath(QStringLiteral("XDG_RUNTIME_DIR")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}
