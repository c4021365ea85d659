#pragma once

#include <QList>
#include <QMultiMap>
#include <QObject>
#include <QPair>
#include <QReadWriteLock>
#include <QStringList>
#include <QTimer>

// Remembers, for a few seconds, the printers of a machine plug-in that was
// removed, so that a plug-in applied again at once (an update) gets them back.
class BackupMachineList : public QObject
{
    Q_OBJECT
public:
    static constexpr int kKeepMs = 3000;

    BackupMachineList();

    // (machine type, base printer name) pairs.
    void insert(const QList<QPair<QString, QString>>& pairs);
    // The names kept for the type, newest first; they are forgotten here.
    QStringList take(const QString& machineType);

public slots:
    void timeoutSlot();

private:
    QTimer backupTimer;
    QMultiMap<QString, QString> backups;
    QReadWriteLock backupLock;
};
