#pragma once

#include <QHash>
#include <QObject>
#include <QString>

class MeshLoaderBase;

// Completion callback of a queued load or save (as the loaders declare it).
using MeshHandleDoneCallBack_pf = void (*)(MeshLoaderBase*);

// Every file the user opens or saves: models and projects load on the job
// thread and come into the scene, settings files and plug-in packages are
// taken after a question, saves go to the writer of the path's suffix, and
// each failure is told in the message box. The window's view state hands
// its file services here. One per process, GUI thread.
class ModelFileService : public QObject
{
    Q_OBJECT
public:
    static ModelFileService* getInstance();

    // Opens a model, project, slice or settings file given as a path or a
    // "file:///" URL.
    void loadFile(const QString& file);
    // Hands the save to the writer of the path's suffix; isBlock runs it at once.
    void saveFile(const QString& file, MeshHandleDoneCallBack_pf pf, void* private_dat, bool verbose, bool isBlock);
    // Merges a ".cfg" file into the current printer; keyFilter limits the
    // keys taken, mode is "add_new_profile", "show_on_progress" or empty.
    void importMachineConfig(const QString& path, const QHash<QString, int>* keyFilter, const QString& mode);
    // Completion of a queued model or project load (job thread).
    static void modelLoadDoneCallback(MeshLoaderBase* loader);

private:
    ModelFileService() = default;

    // What the load-completion callback hands on to the GUI thread.
    struct LoadOutcome;

    void loadModelFile_(const QString& path);
    void askToImportSettings_(const QString& path);
    void askToInstallPlugin_(const QString& path);
    void showLoadFailure_(const QString& path, const QString& reason);
    void finishLoad_(const LoadOutcome& outcome);
    bool reportModelSize_(const LoadOutcome& outcome);
    static void saveDoneCallback_(MeshLoaderBase* loader);
};
