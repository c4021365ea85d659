#include "scene/ModelFileService.h"

#include "core/CommonUtils.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "formats/SliceFileFormat.h"
#include "io/MeshLoaderBase.h"
#include "io/MeshLoaderProxy.h"
#include "io/MyFileDialog.h"
#include "io/UserFileRequests.h"
#include "jobs/GuiThreadCall.h"
#include "jobs/JobSequence.h"
#include "platform/FileManagerReveal.h"
#include "scene/LoadedFileListModel.h"
#include "scene/QmlSignalProxy.h"
#include "scene/WindowOpHub.h"
#include "settings/CommandRecorderPort.h"
#include "settings/ConfigSet.h"
#include "settings/CurrentMachinePara.h"
#include "settings/MachineConfigImport.h"
#include "settings/MessagePort.h"
#include "settings/PluginCatalogPort.h"
#include "settings/RecentFilesPort.h"
#include "slicer/SlicerJob.h"
#include "tools/ToolsProxy.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaObject>
#include <QUrl>

#include <algorithm>

namespace {
const char* const kLoaderJobName = "meshLoaderBase";
const float kTooSmallMm = 5.0f;

// QML hands over dropped and picked files as "file:///" URLs, with blanks and
// other characters percent-encoded; the local path behind one keeps its
// leading slash and its real characters.
QString withoutFileUrlPrefix(const QString& file)
{
    if (!file.startsWith(QLatin1String("file:///")))
        return file;
    return QUrl(file).toLocalFile();
}

// The build volume a loaded model is compared with, read on the GUI thread.
struct BuildVolume
{
    double width = 0.0, depth = 0.0, height = 0.0;
};

BuildVolume currentBuildVolume()
{
    const CurrentMachinePara* m = CurrentMachinePara::getInstance();
    BuildVolume volume{m->machineWidth, m->machineDepth, m->machineHeight};
    if (m->bBuildAreaOffsetEnable) {
        volume.width -= m->buildAreaOffsetLeft + m->buildAreaOffsetRight;
        volume.depth -= m->buildAreaOffsetTop + m->buildAreaOffsetBottom;
    }
    return volume;
}
} // namespace

// What the job thread learnt of a finished load, taken in one go so that the
// GUI thread never reads the loader while it runs its next request.
struct ModelFileService::LoadOutcome
{
    Model* model = nullptr;
    quint64 modelSerial = 0;
    QString modelName;
    QString path;
    QString errorText;
    bool verbose = true;
    bool cancelled = false;
    bool moreLoadsQueued = false;
    bool projectOpenedAlone = false;
    QString uiMode;
};

namespace {

// The 3D preview of the opened slice file: not part of the scene, kept
// while the layer preview lasts. GUI thread.
Model* slicePreview = nullptr;

void dropSlicePreview(const ViewStatePort* view)
{
    if (view->uiModeSnapshot() == QLatin1String("preview"))
        return;
    delete slicePreview;
    slicePreview = nullptr;
}

void keepSlicePreview(ViewStatePort* view, Model* preview)
{
    static bool watching = false;
    if (!watching) {
        watching = true;
        QObject::connect(view, &ViewStatePort::uiMode_Notify, view, [view] { dropSlicePreview(view); });
    }
    delete slicePreview;
    slicePreview = preview;
    dropSlicePreview(view);
}

} // namespace

ModelFileService* ModelFileService::getInstance()
{
    static ModelFileService* instance = new ModelFileService();
    return instance;
}

// Cheap enough for the view state's hub to make it at once: the registry,
// whose formats want the installed view state, is met on the first request.
ModelFileService::ModelFileService()
{
    UserFileRequests* requests = UserFileRequests::getInstance();
    connect(requests, &UserFileRequests::openRequested, this, &ModelFileService::loadFile);
    connect(requests, &UserFileRequests::saveRequested, this,
            [this](const QString& file, MeshHandleDoneCallBack_pf then, void* data, bool verbose) {
                saveFile(file, then, data, verbose, false);
            });
    connect(requests, &UserFileRequests::machineConfigImportRequested, this, &ModelFileService::importMachineConfig);
}

MeshLoaderProxy* ModelFileService::registry_()
{
    MeshLoaderProxy* registry = MeshLoaderProxy::getInstance();
    if (!listening_) {
        listening_ = true;
        // Heard where the request ran: a loaded model joins the plate on the
        // GUI thread before the load's job ends, as the queue's next job
        // expects; what a save came to is told on the GUI thread, at once for
        // a save run there.
        connect(registry, &MeshLoaderProxy::requestFinished, this, &ModelFileService::takeOutcome_,
                Qt::DirectConnection);
    }
    return registry;
}

void ModelFileService::takeOutcome_(const FileRequestOutcome& outcome)
{
    bool mine = false;
    {
        QMutexLocker lock(&ownRequestsMutex_);
        mine = outcome.kind == FileRequestOutcome::Kind::Load ? ownLoads_.remove(outcome.ticket)
                                                              : ownSaves_.contains(outcome.ticket);
    }
    if (!mine)
        return;
    if (outcome.kind == FileRequestOutcome::Kind::Load)
        takeLoadedModel(outcome);
    else
        QMetaObject::invokeMethod(this, [this, outcome] { reportSave_(outcome); });
}

// ---------------------------------------------------------------- opening

void ModelFileService::loadFile(const QString& file)
{
    CommandRecorderPort::instance()->record(QStringLiteral("@openFile"), file, true);
    const QString path = withoutFileUrlPrefix(file);
    WindowOpHub::getInstance()->setLastFileFolder(path);
    // The suffix is read as the loader registry reads it (any case, trailing
    // blanks left out): "PRINTER.CFG" is a settings file, not a model the
    // registry would refuse as an unknown format.
    const QString suffix = MeshLoaderProxy::formatSuffix(path);
    if (suffix == QLatin1String("vxplugin"))
        askToInstallPlugin_(path);
    else if (suffix == QLatin1String("cfg"))
        askToImportSettings_(path);
    else
        loadModelFile_(path);
}

// A package runs code of its own once installed: only after a yes.
void ModelFileService::askToInstallPlugin_(const QString& path)
{
    if (!QFileInfo(path).isFile()) {
        showLoadFailure_(path, tr("The file does not exist."));
        return;
    }
    MessagePort::instance()->showQuestion(
        tr("Install Plugin"), tr("Install the plugin package %1?").arg(QFileInfo(path).fileName()),
        [path](void*) {
            PluginCatalogPort* plugins = PluginCatalogPort::instance();
            if (plugins->installPackage(path))
                plugins->setPluginUiVisible(true);
        },
        nullptr);
}

// Importing overwrites the current printer's parameters: only after a yes.
void ModelFileService::askToImportSettings_(const QString& path)
{
    if (!QFileInfo(path).isFile()) {
        showLoadFailure_(path, tr("The file does not exist."));
        return;
    }
    MessagePort::instance()->showQuestion(
        tr("Import Settings"),
        tr("Import the printer settings of %1? They replace the current printer's parameters.")
            .arg(QFileInfo(path).fileName()),
        [this, path](void*) { importMachineConfig(path, nullptr, QStringLiteral("show_on_progress")); },
        nullptr);
}

bool ModelFileService::plateHoldsNothing_()
{
    const std::vector<Model*> scene = ModelSet::getInstance()->models();
    return std::all_of(scene.begin(), scene.end(), [](const Model* model) { return model->_m_deleted.load(); });
}

void ModelFileService::loadModelFile_(const QString& path)
{
    const bool project = MeshLoaderProxy::formatSuffix(path) == QLatin1String("volmirax");
    if (project)
        MyFileDialog::getInstance()->setLastRecordSaveName(QFileInfo(path).baseName());
    JobSequence::getInstance()->removeJobs(QStringLiteral("autoLayoutFreeJob"), true);
    MeshLoaderProxy* registry = registry_();
    const quint64 ticket = registry->newTicket();
    bool otherLoadsWaiting = false;
    {
        QMutexLocker lock(&ownRequestsMutex_);
        otherLoadsWaiting = !ownLoads_.isEmpty();
        ownLoads_.insert(ticket);
    }
    if (project && !otherLoadsWaiting && plateHoldsNothing_())
        projectsOpenedAlone_.insert(ticket);
    const int code = registry->load(path, nullptr, ticket);
    if (code >= 0) {
        QmlSignalProxy::getInstance()->setModelsArriving(true);
    } else {
        projectsOpenedAlone_.remove(ticket);
        QMutexLocker lock(&ownRequestsMutex_);
        ownLoads_.remove(ticket);
    }
    // An unknown suffix has had its message from the registry already.
    if (code >= 0 || code == MeshLoaderBase::errInvalid)
        return;
    const QFileInfo info(path);
    showLoadFailure_(path, info.exists() ? tr("The file cannot be read.") : tr("The file does not exist."));
}

void ModelFileService::showLoadFailure_(const QString& path, const QString& reason)
{
    MessagePort::instance()->showError(
        tr("Open File"), tr("%1 could not be opened. %2").arg(QDir::toNativeSeparators(path), reason));
}

// The scene is the GUI thread's: the model joins it there. A load's job
// waits for that, so the jobs queued behind it find the model on the plate;
// the GUI thread never waits for the job.
void ModelFileService::takeLoadedModel(const FileRequestOutcome& loaded)
{
    callOnGuiThread([this, &loaded] { joinLoadedModel_(loaded); });
}

void ModelFileService::joinLoadedModel_(const FileRequestOutcome& loaded)
{
    WindowOpHub* view = WindowOpHub::getInstance();
    LoadOutcome outcome;
    outcome.model = loaded.model;
    outcome.path = loaded.path;
    outcome.errorText = loaded.errorText;
    outcome.verbose = loaded.report;
    outcome.cancelled = loaded.cancelled;
    outcome.moreLoadsQueued = loaded.moreLoadsWaiting;
    outcome.projectOpenedAlone = projectsOpenedAlone_.remove(loaded.ticket);
    outcome.uiMode = view->uiModeSnapshot();

    if (outcome.model && !outcome.errorText.isEmpty()) {
        // A failed load leaves the scene as it was, also when it made a model.
        delete outcome.model;
        outcome.model = nullptr;
    }
    if (loaded.openedSliceFile)
        sceneReplacedOverOpenedFile_ = false;
    if (outcome.model && loaded.openedSliceFile) {
        // A slice file's 3D preview belongs to its layer preview, not to the
        // plate: the plate keeps its models and gets no model of pixels.
        Model* preview = outcome.model;
        outcome.modelName = preview->_m_name;
        outcome.model = nullptr;
        QMetaObject::invokeMethod(view, [view, preview] { keepSlicePreview(view, preview); });
    }
    if (Model* model = outcome.model) {
        outcome.modelName = model->_m_name;
        ModelSet* scene = ModelSet::getInstance();
        if (outcome.uiMode == QLatin1String("preview"))
            makeRoomOverPreview_(outcome);
        view->dropModelIn(model);
        scene->addModel(model);
        emit view->modelLoaded_Sig(model);
        outcome.modelSerial = model->_m_serial;
    }
    QMetaObject::invokeMethod(this, [this, outcome] { finishLoad_(outcome); });
}

// A model opened over an opened slice file's preview replaces the scene the
// file was opened over, once: the models opened after it, several at once
// or one by one, join it. Over the plate's own slice it joins the plate like
// any load: that slice is stale then, so the user is taken back to the
// plate, and the load goes on as one made there.
void ModelFileService::makeRoomOverPreview_(LoadOutcome& outcome)
{
    if (registry_()->previewsOpenedFile()) {
        if (!sceneReplacedOverOpenedFile_)
            ModelSet::getInstance()->markAllDeleted();
        sceneReplacedOverOpenedFile_ = true;
        return;
    }
    WindowOpHub* view = WindowOpHub::getInstance();
    view->setUiMode(QStringLiteral("model"));
    outcome.uiMode = view->uiModeSnapshot();
}

// The steps of a finished load that touch objects of the GUI thread.
void ModelFileService::finishLoad_(const LoadOutcome& outcome)
{
    WindowOpHub* view = WindowOpHub::getInstance();
    reportModelSize_(outcome);
    if (!outcome.errorText.isEmpty()) {
        if (outcome.verbose)
            showLoadFailure_(outcome.path, outcome.errorText);
    } else {
        MeshLoaderProxy::getInstance()->mainSlicerJob->setSlicerDatInvalid();
        ConfigSet* settings = ConfigSet::getInstance();
        {
            // Saved with the next settings save, without announcing it.
            QMutexLocker lock(&settings->mutex);
            settings->globalConf.values.insert(QStringLiteral("lastFileName"), view->lastFilePath);
            settings->globalConf.modified = true;
        }
        RecentFilesPort::instance()->addFile(outcome.modelName.isEmpty() ? view->lastFilePath : outcome.modelName);
        LoadedFileListModel* list = LoadedFileListModel::getInstance();
        if (!outcome.cancelled) {
            if (outcome.moreLoadsQueued) {
                // A batch of loads is laid out once, after its last model.
                JobSequence::getInstance()->removeJobs(QStringLiteral("autoLayout"), true);
            } else if (list->rowCount() > 0) {
                // Also a model too large for the printer takes free space:
                // left where it was loaded, it would stand on the others.
                ToolsProxy::getInstance()->doOperation(QStringLiteral("autoLayout"), QStringLiteral("method"),
                                                       QStringLiteral("Default"), false);
            }
        }
        list->requestSyncWithModelSet();
        // Listing the project's models counted them as added work; a project
        // cut short by a cancel is not what its file holds.
        if (outcome.projectOpenedAlone && !outcome.cancelled)
            ToolsProxy::getInstance()->setProjectModified(false);
    }
    // The list has the models now, and its count change has the scene
    // measured; a load queued meanwhile may still bring one.
    if (JobSequence::getInstance()->countJobs(QString::fromLatin1(kLoaderJobName), false) == 0)
        QmlSignalProxy::getInstance()->setModelsArriving(false);
    // A new model is seen whole, not cut at the height the last ones were.
    if (outcome.modelSerial != 0)
        view->showFullHeight();
    else
        view->updateVisibleHeights();
}

// Offers to scale a model that does not fit the build volume or is tiny;
// true when it is too large.
bool ModelFileService::reportModelSize_(const LoadOutcome& outcome)
{
    if (!outcome.model || outcome.uiMode != QLatin1String("model"))
        return false;
    if (!ModelSet::getInstance()->contains(outcome.model, outcome.modelSerial))
        return false;
    const QVector3D size = outcome.model->_m_boxSize;
    const BuildVolume volume = currentBuildVolume();
    const QString target = QStringLiteral("@CMD:AUTOSCALE:%1").arg(outcome.model->_m_id);
    const bool tooLarge = size.x() > volume.width || size.y() > volume.depth || size.z() > volume.height;
    const bool tooSmall = size.x() < kTooSmallMm || size.y() < kTooSmallMm || size.z() < kTooSmallMm;
    QString text;
    if (tooLarge)
        text = makeLinkText(tr("The model is too large,<br/>is it {scaled to the fit size}?"), target);
    else if (tooSmall)
        text = makeLinkText(tr("The model is too small, do you want to {scaled to the fit size}?"), target);
    if (!text.isEmpty() && outcome.verbose)
        WindowOpHub::getInstance()->setProgressText(text);
    return tooLarge;
}

void ModelFileService::importMachineConfig(const QString& path, const QHash<QString, int>* keyFilter,
                                           const QString& mode)
{
    const MachineConfigImport::Result result = MachineConfigImport::run(path, keyFilter, mode);
    if (result == MachineConfigImport::NoPrinter)
        return;
    if (result == MachineConfigImport::TypeMismatch) {
        const QString text =
            tr("Printer type does not match and only the corresponding option parameters are imported.");
        if (mode == "show_on_progress")
            WindowOpHub::getInstance()->setDisappearProgressText(text, 3000);
        else
            MessagePort::instance()->showInfo(tr("Info"), text, nullptr, nullptr);
    } else if (mode != "add_new_profile") {
        WindowOpHub::getInstance()->setDisappearProgressText(tr("Successful merge configuration!"), 3000);
    }
}

// ---------------------------------------------------------------- saving

void ModelFileService::saveFile(const QString& file, MeshHandleDoneCallBack_pf pf, void* private_dat, bool verbose,
                                bool isBlock)
{
    const QString path = withoutFileUrlPrefix(file);
    CommandRecorderPort::instance()->record(QStringLiteral("@saveFile"), path, true);
    // What a slice file records is what the user saw when asking for it,
    // however long the save waits behind other jobs.
    SliceFileFormat::captureForSave(path);
    MeshLoaderProxy* registry = registry_();
    const quint64 ticket = registry->newTicket();
    // Noted first: a save run at once is answered inside the call.
    {
        QMutexLocker lock(&ownRequestsMutex_);
        ownSaves_.insert(ticket, SaveRequest{pf, private_dat});
    }
    const int refused = registry->save(path, verbose, isBlock, ticket);
    if (refused < 0)
        answerRefusedSave_(ticket, path, refused);
}

// Refused at once (no writer for the suffix): the registry has told the user
// why, and the caller still learns that nothing was written (a script's log
// says so, as for any failed save).
void ModelFileService::answerRefusedSave_(quint64 ticket, const QString& path, int resultCode)
{
    SaveRequest request;
    {
        QMutexLocker lock(&ownRequestsMutex_);
        request = ownSaves_.take(ticket);
    }
    if (!request.callerCallback)
        return;
    FileRequestOutcome told;
    told.ticket = ticket;
    told.kind = FileRequestOutcome::Kind::Save;
    told.path = path;
    told.resultCode = resultCode;
    const QString suffix = MeshLoaderProxy::formatSuffix(path);
    told.errorText = suffix.isEmpty() ? tr("the name has no suffix, such as .stl, that names its format")
                                      : tr("no format this program writes has the suffix .%1").arg(suffix);
    told.callerData = request.callerData;
    request.callerCallback(told);
}

// A failed or cancelled save has left the file that was at the target
// untouched; the user learns so from the message box.
void ModelFileService::reportSave_(const FileRequestOutcome& outcome)
{
    SaveRequest request;
    {
        QMutexLocker lock(&ownRequestsMutex_);
        request = ownSaves_.take(outcome.ticket);
    }
    const QString name = QDir::toNativeSeparators(outcome.path);
    QString text;
    // Some writers end a cancelled save with success: the flag tells.
    if (outcome.cancelled) {
        text = tr("Saving %1 was cancelled. The file there was left as it was.").arg(name);
    } else if (outcome.resultCode < 0) {
        const QString reason =
            outcome.errorText.isEmpty() ? MeshLoaderBase::resultText(outcome.resultCode) : outcome.errorText;
        text = tr("%1 could not be saved: %2 The file there was left as it was.").arg(name, reason);
    }
    if (!text.isEmpty())
        MessagePort::instance()->showError(tr("Save File"), text);
    if (request.callerCallback) {
        FileRequestOutcome told = outcome;
        told.callerData = request.callerData;
        request.callerCallback(told);
    }
}

// ---------------------------------------------------------------- paths

QString ModelFileService::fileUrl(QString path)
{
    path.replace('\\', '/');
    // A folder named "a#1" or "50%" must open as itself: the URL is parsed
    // again by whoever opens it, so an absolute path is encoded.
    if (path.startsWith('/'))
        return QUrl::fromLocalFile(path).toString();
    return QStringLiteral("file://") + path;
}

QString ModelFileService::folderOf(const QString& path)
{
    return dirOfPath(path);
}

bool ModelFileService::revealInFileManager(QString path)
{
    const QString file = QFileInfo(path.replace('\\', '/')).absoluteFilePath();
    if (!QFileInfo(file).isFile())
        return false;
    return FileManagerReveal().reveal(file);
}
