#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSharedPointer>
#include <QStringList>

class IgnoreInfo;

// The plug-in manager's view of the "ignorePlugin" member of "ignore.json":
// name -> plug-in folder that start-up must not load.
class IgnorePluginInfo : public QObject
{
    Q_OBJECT
public:
    IgnorePluginInfo();

    void add(const QList<QPair<QString, QString>>& pairs);
    void remove(const QStringList& names);
    bool contains(const QString& folder);

public slots:
    void rootObjectIsChangeSlot();

private:
    void loadCacheIfNeeded_();
    void loadCache_();

    QString name;
    QSharedPointer<IgnoreInfo> store;
    QJsonObject cache;
    static bool cacheStale; // shared by every view; set at program start
};
