#pragma once

#include "io/FileRequestOutcome.h"

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QString>

class MeshLoaderProxy;

// Every file the user opens or saves: models and projects load on the job
// thread and come into the scene, settings files and plug-in packages are
// taken after a question, saves go to the writer of the path's suffix, and
// each failure is told in the message box. The window's view state hands
// its file services here, the lower layers' file choices come in through
// UserFileRequests, and every outcome comes back from the loader registry as
// a value. One per process, GUI thread.
class ModelFileService : public QObject
{
    Q_OBJECT
public:
    static ModelFileService* getInstance();

    // Opens a model, project, slice or settings file given as a path or a
    // "file:///" URL.
    void loadFile(const QString& file);
    // Hands the save to the writer of the path's suffix; isBlock runs it at
    // once. pf gets the outcome on the GUI thread, with private_dat.
    void saveFile(const QString& file, MeshHandleDoneCallBack_pf pf, void* private_dat, bool verbose, bool isBlock);
    // Merges a ".cfg" file into the current printer; keyFilter limits the
    // keys taken, mode is "add_new_profile", "show_on_progress" or empty.
    void importMachineConfig(const QString& path, const QHash<QString, int>* keyFilter, const QString& mode);
    // Brings a finished load's model into the scene (or keeps a slice file's
    // preview) and reports the load; also for models made like a load.
    void takeLoadedModel(const FileRequestOutcome& loaded);

    // A "file://" URL of a path, with backslashes turned into slashes; an
    // absolute path is encoded, so that it opens whatever letters it holds.
    static QString fileUrl(QString path);
    // The folder a path lies in.
    static QString folderOf(const QString& path);
    // Shows the file in the desktop's file manager; false when it is no file
    // or nothing could show it.
    static bool revealInFileManager(QString path);

private:
    ModelFileService();

    // What the load-completion callback hands on to the GUI thread.
    struct LoadOutcome;

    void loadModelFile_(const QString& path);
    void askToImportSettings_(const QString& path);
    void askToInstallPlugin_(const QString& path);
    void showLoadFailure_(const QString& path, const QString& reason);
    void joinLoadedModel_(const FileRequestOutcome& loaded);
    void makeRoomOverPreview_(LoadOutcome& outcome);
    void finishLoad_(const LoadOutcome& outcome);
    bool reportModelSize_(const LoadOutcome& outcome);
    MeshLoaderProxy* registry_();
    void takeOutcome_(const FileRequestOutcome& outcome);
    void answerRefusedSave_(quint64 ticket, const QString& path, int resultCode);
    void reportSave_(const FileRequestOutcome& outcome);

    // A save request the service waits for: its caller's completion.
    struct SaveRequest
    {
        MeshHandleDoneCallBack_pf callerCallback = nullptr;
        void* callerData = nullptr;
    };
    // A project opened onto a plate that holds nothing else: once its models
    // are listed the plate is what the file holds, no unsaved work.
    static bool plateHoldsNothing_();
    bool listening_ = false;
    // Set once a model opened over the opened slice file's preview has
    // replaced the scene; the next opened slice file clears it. GUI thread.
    bool sceneReplacedOverOpenedFile_ = false;
    // The tickets are looked up where the request ran.
    QMutex ownRequestsMutex_;
    QSet<quint64> ownLoads_;
    // Tickets of the projects asked for onto a plate that held nothing and
    // with no other load waiting. GUI thread.
    QSet<quint64> projectsOpenedAlone_;
    QHash<quint64, SaveRequest> ownSaves_;
};
