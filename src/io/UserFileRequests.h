#pragma once

#include "io/FileRequestOutcome.h"

#include <QHash>
#include <QObject>
#include <QString>

// Where the file dialogs, drops and the command line of the lower layers put
// the files the user chose to open, save or import as printer settings. They only announce the choice:
// the file service above picks it up from the signals and does the work.
// One per process, GUI thread.
class UserFileRequests : public QObject
{
    Q_OBJECT
public:
    static UserFileRequests* getInstance();

    // A path or a "file:///" URL of a model, project, slice or settings file.
    void open(const QString& file);
    // Saved by the writer of the path's suffix; then gets the outcome.
    void save(const QString& file, MeshHandleDoneCallBack_pf then = nullptr, void* data = nullptr,
              bool verbose = true);
    // Merges a ".cfg" file into the current printer; keyFilter limits the
    // keys taken and must outlive the call, mode is "add_new_profile",
    // "show_on_progress" or empty.
    void importMachineConfig(const QString& path, const QHash<QString, int>* keyFilter, const QString& mode);

signals:
    void openRequested(const QString& file);
    void saveRequested(const QString& file, MeshHandleDoneCallBack_pf then, void* data, bool verbose);
    void machineConfigImportRequested(const QString& path, const QHash<QString, int>* keyFilter,
                                      const QString& mode);

private:
    UserFileRequests() = default;
};
