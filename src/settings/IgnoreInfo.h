#pragma once

#include <QJsonObject>
#include <QMutex>
#include <QObject>
#include <QSharedPointer>
#include <QString>

// The process-wide content of "ignore.json". Changes stay in memory and are
// written back when the last reference goes, at normal exit.
class IgnoreInfo : public QObject
{
    Q_OBJECT
public:
    static QSharedPointer<IgnoreInfo> getInstance();
    ~IgnoreInfo() override;

    // Reads the file (creating it empty when missing); emits
    // rootObjIsChangeSig when the content differs from what was held.
    void load(const QString& path);
    QJsonObject objectAtPath(const QString& keyPath);
    void setObjectAtPath(const QString& keyPath, const QJsonObject& object);

signals:
    void rootObjIsChangeSig();

private:
    IgnoreInfo() = default;

    QString path;
    QJsonObject root;
    QMutex mutex;
};
