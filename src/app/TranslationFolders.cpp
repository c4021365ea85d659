/*
 * Resolves translation file names against two configured folders, the user's before the shipped
 * one, and makes the user's folder on demand for writing.
 */
#include "app/TranslationFolders.h"

#include "settings/ConfigSet.h"

#include <QDir>
#include <QFileInfo>

QString TranslationFolders::resourceFolder()
{
    return QDir::cleanPath(ConfigSet::getInstance()->getPath(12));
}

QString TranslationFolders::userFolder()
{
    return QDir::cleanPath(ConfigSet::getInstance()->getPath(ConfigSet::configFolderKind, QStringLiteral("i18n")));
}

QString TranslationFolders::find(const QString& fileName)
{
    for (const QString& folder : {userFolder(), resourceFolder()}) {
        const QString path = QDir(folder).filePath(fileName);
        // A folder that happens to bear the name does not count as a match.
        if (QFileInfo(path).isFile())
            return path;
    }
    return QString();
}

QString TranslationFolders::userFile(const QString& fileName)
{
    const QString folder = userFolder();
    QDir().mkpath(folder);
    return QDir(folder).filePath(fileName);
}
