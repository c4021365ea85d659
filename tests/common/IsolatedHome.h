#pragma once

#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <optional>

// A fresh folder for the program's settings, recent files and backups: the
// XDG folders point into it from construction on, so that programs of tests
// run side by side never share them.
class IsolatedHome
{
public:
    // A temporary folder, removed with the object.
    IsolatedHome();
    // The folder given, made when missing and left for the caller to remove.
    explicit IsolatedHome(const QString& folder);

    bool isValid() const { return valid_; }
    QString filePath(const QString& name) const { return QDir(path_).filePath(name); }

private:
    void pointInto_();

    std::optional<QTemporaryDir> temporary_;
    QString path_;
    bool valid_ = false;
};
