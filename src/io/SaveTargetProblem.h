#pragma once

#include <QCoreApplication>
#include <QString>

class QFileInfo;

// Why nothing can be written at a path, told so that the user knows what to
// change: a folder that is not there, a file standing where a folder of the
// path should be, a folder that refuses new files, a name longer than the
// folder takes, a name taken by a folder or by a write-protected file. "Cannot write file" alone leaves the user
// guessing.
class SaveTargetProblem
{
    Q_DECLARE_TR_FUNCTIONS(SaveTargetProblem)
public:
    // Empty when nothing about the path explains a failed write.
    static QString of(const QString& path);

private:
    static QString ofMissingFolder_(const QString& folder);
    static QString ofLongName_(const QFileInfo& target, const QString& folder);
    static QString ofFolder_(const QString& folder);
};
