#include "settings/IgnoreInfo.h"

#include <QMutexLocker>

#include "settings/JsonFileHelpers.h"

QSharedPointer<IgnoreInfo> IgnoreInfo::getInstance()
{
    // A function-local static is created once even under concurrent first calls.
    static QSharedPointer<IgnoreInfo> instance(new IgnoreInfo());
    return instance;
}

IgnoreInfo::~IgnoreInfo()
{
    QMutexLocker lock(&mutex);
    writeJsonFile(path, root);
}

void IgnoreInfo::load(const QString& newPath)
{
    bool changed;
    {
        QMutexLocker lock(&mutex);
        const QJsonObject old = root;
        readJsonFileAt(newPath, root, true);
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
