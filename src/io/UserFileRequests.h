#pragma once

#include "io/FileRequestOutcome.h"

#include <QObject>
#include <QString>

// Where the file dialogs, drops and the command line of the lower layers put
// the files the user chose to open or save. They only announce the choice:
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

signals:
    void openRequested(const QString& file);
    void saveRequested(const QString& file, MeshHandleDoneCallBack_pf then, void* data, bool verbose);

private:
    UserFileRequests() = default;
};
