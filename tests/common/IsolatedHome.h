#pragma once

#include <QString>
#include <QTemporaryDir>

// A fresh folder for the program's settings, recent files and backups: the
// XDG folders point into it from construction on, so that programs of tests
// run side by side never share them.
class IsolatedHome
{
public:
    IsolatedHome();

    bool isValid() const { return folder_.isValid(); }
    QString filePath(const QString& name) const { return folder_.filePath(name); }

private:
    QTemporaryDir folder_;
};
