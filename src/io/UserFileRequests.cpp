/*
 * Passes each request on unchanged as a signal; with no slot connected it has no effect, and save
 * itself does not call then.
 */
#include "io/UserFileRequests.h"

UserFileRequests* UserFileRequests::getInstance()
{
    // Created on first use and not deleted here.
    static UserFileRequests* instance = new UserFileRequests();
    return instance;
}

void UserFileRequests::open(const QString& file)
{
    emit openRequested(file);
}

void UserFileRequests::save(const QString& file, MeshHandleDoneCallBack_pf then, void* data, bool verbose)
{
    emit saveRequested(file, then, data, verbose);
}

void UserFileRequests::importMachineConfig(const QString& path, const QHash<QString, int>* keyFilter,
                                           const QString& mode)
{
    emit machineConfigImportRequested(path, keyFilter, mode);
}
