/*
 * Keeps name pairs in a multimap that a repeating timer empties every 3000 ms. The period runs
 * from construction and insert does not restart it, so a pair added 2 s into a period has about 1
 * s left.
 */
#include "settings/BackupMachineList.h"

#include <QReadLocker>
#include <QWriteLocker>

BackupMachineList::BackupMachineList()
{
    connect(&backupTimer, &QTimer::timeout, this, &BackupMachineList::timeoutSlot);
    backupTimer.start(kKeepMs);
}

void BackupMachineList::insert(const QList<QPair<QString, QString>>& pairs)
{
    QWriteLocker lock(&backupLock);
    for (const auto& pair : pairs)
        backups.insert(pair.first, pair.second);
}

QStringList BackupMachineList::take(const QString& machineType)
{
    QStringList names;
    {
        QReadLocker lock(&backupLock);
        names = backups.values(machineType);
    }
    // The read lock is released by the scope above first; QReadWriteLock cannot upgrade, and
    // asking for the write lock while still reading would deadlock.
    QWriteLocker lock(&backupLock);
    backups.remove(machineType);
    return names;
}

void BackupMachineList::timeoutSlot()
{
    QWriteLocker lock(&backupLock);
    backups.clear();
}
