#include "settings/IgnoreInfo.h"

#include <QDebug>
#include <QFile>
#include <QMutexLocker>

#include "settings/JsonFileHelpers.h"
#include "settings/SettingsLog.h"

QSharedPointer<IgnoreInfo> IgnoreInfo::getInstance()
{
    // A function-local static is created once even under concurrent first calls.
    static QSharedPointer<IgnoreInfo> instance(new IgnoreInfo());
    return instance;
}

IgnoreInfo::~IgnoreInfo()
{
    QMutexLocker lock(&mutex);
    // At exit there is no one left to tell: a list not saved is asked again next time.
    (void)writeJsonFile(path, root);
}

void IgnoreInfo::load(const QString& newPath)
{
    bool changed;
    {
        QMutexLocker lock(&mutex);
        const QJsonObject old = root;
        if (!readJsonFileAt(newPath, root, true) && QFile::exists(newPath))
            qCWarning(settingsLog).noquote() << "the ignore list was not read: cannot read" << newPath << "as a JSON object";
        path = newPath;
        changed = root != old;
    }
    if (changed)
        emit rootObjIsChangeSig();
}

QJsonObject IgnoreInfo::objectAtPath(const QString& keyPath)
{
    QMutexLocker lock(&mutex);
    QJsonObject result;
    jsonObjectAtPath(root, keyPath, result);
    return result;
}

void IgnoreInfo::setObjectAtPath(const QString& keyPath, const QJsonObject& object)
{
    QMutexLocker lock(&mutex);
    setJsonValueAtPath(root, keyPath, object);
}
