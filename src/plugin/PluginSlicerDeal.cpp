#include "plugin/PluginSlicerDeal.h"

#include "core/DiskSpace.h"
#include "core/Model.h"
#include "io/MeshLoaderProxy.h"
#include "plugin/ExecutablePlugin.h"
#include "plugin/PluginLog.h"
#include "plugin/PluginManager.h"
#include "plugin/PluginManifest.h"
#include "plugin/PluginSaveScratch.h"
#include "scene/WindowOpHub.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <cerrno>

namespace {
constexpr int kPollMs = 500;
// After a stop was asked for, how long the converter's end may take.
constexpr int kStopGraceMs = 10000;

struct ConvertingScope
{
    explicit ConvertingScope(std::atomic<bool>& flag) : flag(flag) { flag = true; }
    ~ConvertingScope() { flag = false; }
    std::atomic<bool>& flag;
};

QStringList lowerCase(QStringList suffixes)
{
    for (QString& suffix : suffixes)
        suffix = suffix.toLower();
    return suffixes;
}

QString suffixOf(const QString& path)
{
    const int dot = path.lastIndexOf('.');
    return dot < 0 ? path : path.mid(dot + 1);
}
} // namespace

std::atomic<bool> PluginSlicerDeal::converting{false};

PluginSlicerDeal* PluginSlicerDeal::getInstance()
{
    static PluginSlicerDeal* instance = new PluginSlicerDeal();
    return instance;
}

PluginSlicerDeal::PluginSlicerDeal()
{
    name = QStringLiteral("PluginSlicerDeal");
    suffixList.clear();
    PluginManager::getInstance()->setDefaultCallback([this](float v, QString t) { setProgress(v, t); });
}

void PluginSlicerDeal::watchUiMode_()
{
    connect(WindowOpHub::getInstance(), &WindowOpHub::uiMode_Notify, this, &PluginSlicerDeal::onUiModeChanged,
            static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::UniqueConnection));
}

PluginSlicerDeal::~PluginSlicerDeal()
{
    removeLoadedMiddleFile_();
}

void PluginSlicerDeal::appendSuffixSlot(QStringList inputSuffix, QStringList outputSuffix)
{
    // The loader registry matches paths in lower case; "QFS" in a manifest
    // must still catch part.qfs and PART.QFS.
    suffixList << lowerCase(inputSuffix) << lowerCase(outputSuffix);
    suffixList.removeDuplicates();
    suffixList.removeAll(QString()); // an empty suffix would match files without one
}

void PluginSlicerDeal::removeSuffixSlot(QStringList inputSuffix, QStringList outputSuffix)
{
    for (const QString& s : lowerCase(inputSuffix + outputSuffix))
        suffixList.removeAll(s);
}

void PluginSlicerDeal::cancel()
{
    Job::cancel();
    if (MeshLoaderBase* middle = middleLoader.load())
        middle->cancel();
    emit PluginManager::getInstance()->pluginRunCancelSig();
}

void PluginSlicerDeal::updateThreadIsNotRun(void* pluginPtr, int exitCode, QProcess::ExitStatus exitStatus)
{
    auto* plugin = static_cast<ExecutablePlugin*>(pluginPtr);
    {
        QMutexLocker lock(&runStateMutex);
        PluginRunState& s = runStates[pluginPtr];
        s.exitStatus = exitStatus == QProcess::NormalExit ? 0 : 1;
        s.exitCode = exitCode;
        s.done = true;
        s.run = plugin->endedRun;
    }
    disconnect(PluginManager::getInstance().data(), &PluginManager::pluginRunCancelSig, plugin,
               &PluginBase::deRun);
}

void PluginSlicerDeal::setProgress(float value, QString text)
{
    if (!reportProgress)
        return;
    if (std::fabs(value - progress) >= 0.01f) {
        progress = value;
        emit pogressSig(value);
    }
    emit infoSig(text);
}

void PluginSlicerDeal::onUiModeChanged()
{
    if (WindowOpHub::getInstance()->getUiMode() == QLatin1String("model") && !loadedMiddleFile.isEmpty())
        QFile::remove(loadedMiddleFile);
}

void PluginSlicerDeal::removeLoadedMiddleFile_()
{
    if (loadedMiddleFile.isEmpty())
        return;
    QFile::remove(loadedMiddleFile);
    // The middle file of a load lives in a folder of its own.
    QDir().rmdir(QFileInfo(loadedMiddleFile).absolutePath());
}

PluginSlicerDeal::PluginRunState PluginSlicerDeal::stateOf_(PluginBase* plugin)
{
    QMutexLocker lock(&runStateMutex);
    return runStates.value(plugin);
}

bool PluginSlicerDeal::ownsSuffix_(const QString& path) const
{
    return suffixList.contains(suffixOf(path), Qt::CaseInsensitive);
}

int PluginSlicerDeal::fail_(const QString& text)
{
    errorText = text;
    return errOwnMessage;
}

bool PluginSlicerDeal::runAndWait_(int command, QVariantList& arguments, PluginBase* plugin, PluginRunState* end)
{
    auto* exec = qobject_cast<ExecutablePlugin*>(plugin);
    {
        QMutexLocker lock(&runStateMutex);
        runStates[plugin] = PluginRunState();
    }
    if (!exec || !PluginManager::getInstance()->runCommand(command, arguments, plugin))
        return false;
    // Only the end of this run counts: an earlier run's late report does not.
    const int run = exec->lastRequestedRun();
    QElapsedTimer clock;
    clock.start();
    qint64 stopAskedAt = -1;
    bool stoppedForTime = false;
    for (;;) {
        const PluginRunState s = stateOf_(plugin);
        if (s.done && s.run == run) {
            *end = s;
            end->timedOut = stoppedForTime;
            return true;
        }
        const bool overdue = clock.elapsed() > converterTimeoutMs.load();
        if ((overdue || cancelRequested) && stopAskedAt < 0) {
            qCDebug(pluginLog) << "PluginSlicerDeal: stopping the converter" << (overdue ? "(time-out)" : "(cancel)");
            stopAskedAt = clock.elapsed();
            stoppedForTime = overdue && !cancelRequested;
            QMetaObject::invokeMethod(exec, "deRun", Qt::QueuedConnection);
        }
        if (stopAskedAt >= 0 && clock.elapsed() - stopAskedAt > kStopGraceMs) {
            *end = PluginRunState{1, -1, true, run, stoppedForTime};
            return true;
        }
        QThread::msleep(kPollMs);
    }
}

QString PluginSlicerDeal::stoppedText_(const PluginRunState& end) const
{
    if (cancelRequested)
        return QString();
    if (end.timedOut)
        return tr("The converter did not finish within %1 seconds and was stopped.")
            .arg(converterTimeoutMs.load() / 1000.0);
    return tr("The converter stopped unexpectedly.");
}

int PluginSlicerDeal::save(const QString& target)
{
    const ConvertingScope scope(converting);

    PluginManager* manager = PluginManager::getInstance().data();
    QVariantList arguments{target};
    // Held for the whole conversion: the registry may drop it meanwhile.
    const QSharedPointer<PluginBase> held = manager->findPlugin(PluginManager::CommandSave, target);
    PluginBase* plugin = held.data();
    if (!plugin || !manager->runCommand(PluginManager::CommandMiddleSuffix, arguments, plugin))
        return errInvalid;
    const QString middleName = arguments.value(0).toString();
    if (ownsSuffix_(middleName))
        return errInvalid;
    // The middle file and the converted one wait beside the target, where a
    // later save finds them should this one be killed.
    PluginSaveScratch scratchFiles(target);
    if (!scratchFiles.create()) {
        if (DiskSpace::noteFailedWrite(target, errno))
            return fail_(DiskSpace::fullDiskText(DiskSpace::takeFullFolder()));
        return fail_(tr("The folder of %1 cannot be written.").arg(target));
    }
    const QString middle = scratchFiles.pathFor(suffixOf(middleName));
    setProgress(1.1f, tr("Save File") + QStringLiteral("..."));
    MeshLoaderProxy* proxy = MeshLoaderProxy::getInstance();
    MeshLoaderBase* writer = proxy->loaderForPath(middle);
    if (!writer)
        return errInvalid;
    middleLoader = writer;
    const int saveCode = proxy->save(middle, false, true);
    const bool written = saveCode == 0 && !writer->cancelRequested && writer->resultCode >= 0 && QFileInfo(middle).size() > 0;
    middleLoader = nullptr;
    if (!written) {
        if (cancelRequested || writer->cancelRequested)
            return 0;
        // The middle file's own save has said why, a full disk included.
        if (writer->resultCode == errOwnMessage && !writer->errorText.isEmpty())
            return fail_(writer->errorText);
        if (DiskSpace::noteFailedWrite(middle))
            return fail_(DiskSpace::fullDiskText(DiskSpace::takeFullFolder()));
        return fail_(tr("The intermediate slice file could not be written."));
    }

    const QString scratch = scratchFiles.pathFor(QFileInfo(target).suffix());
    setProgress(0.1f, tr("Converting format") + QStringLiteral("..."));
    QVariantList run{scratch, middle};
    PluginRunState end;
    const bool started = runAndWait_(PluginManager::CommandSave, run, plugin, &end);
    QFile::remove(middle);
    const qint64 written2 = QFileInfo(scratch).size();
    QString failure;
    if (!started)
        failure = tr("The plugin refused to save the file.");
    else if (end.exitStatus != 0)
        failure = stoppedText_(end);
    else if (end.exitCode != 0)
        failure = tr("The converter failed (exit code %1).").arg(end.exitCode);
    else if (written2 <= 0)
        failure = tr("The converter wrote no file.");
    if (failure.isEmpty() && !(started && end.exitStatus != 0)) {
        if (replaceWithSynced(scratch, target))
            return 0;
        // The earlier file is untouched; the converted one is not lost.
        const QString kept = scratchFiles.keep(scratch);
        if (kept.isEmpty())
            return fail_(tr("The file %1 cannot be replaced.").arg(target));
        return fail_(tr("The file %1 cannot be replaced. The converted file was kept as %2.").arg(target, kept));
    }
    if (cancelRequested)
        return 0;
    return fail_(failure);
}

// The middle file of an open is named after the source, its middle suffix
// appended; a source name near the longest the folder takes is shortened
// before that suffix, which picks the middle file's reader.
QString PluginSlicerDeal::middleNameIn_(const QString& folder, const QString& named)
{
    const QFileInfo middle(named);
    const QString suffix = QLatin1Char('.') + middle.suffix();
    const int room = int(PluginSaveScratch::longestNameIn(folder)) - int(QFile::encodeName(suffix).size());
    return PluginSaveScratch::shortened(middle.completeBaseName(), room) + suffix;
}

int PluginSlicerDeal::load(const QString& source, Model* model)
{
    const ConvertingScope scope(converting);

    PluginManager* manager = PluginManager::getInstance().data();
    QVariantList arguments{source};
    const QSharedPointer<PluginBase> held = manager->findPlugin(PluginManager::CommandLoad, source);
    PluginBase* plugin = held.data();
    if (!plugin || !manager->runCommand(PluginManager::CommandMiddleSuffix, arguments, plugin))
        return errInvalid;
    if (ownsSuffix_(arguments.value(0).toString())) {
        qCWarning(pluginLog) << "plugin load error : plugin middle suffix " << arguments.value(0).toString()
                             << __LINE__;
        return errInvalid;
    }
    // The middle file goes to a folder of our own, never beside the user's file.
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/volmirax-open-XXXXXX"));
    if (!folder.isValid())
        return errWrite;
    const QString middle = folder.filePath(middleNameIn_(folder.path(), arguments.value(0).toString()));
    setProgress(0.1f, tr("Converting format") + QStringLiteral("..."));
    QVariantList run{source, middle};
    PluginRunState end;
    if (!runAndWait_(PluginManager::CommandLoad, run, plugin, &end))
        return errInvalid;
    if (end.exitStatus != 0)
        return cancelRequested ? 0 : fail_(stoppedText_(end));
    if (end.exitCode != 0 || QFileInfo(middle).size() <= 0)
        return fail_(tr("The converter could not read %1.").arg(QFileInfo(source).fileName()));
    MeshLoaderProxy* proxy = MeshLoaderProxy::getInstance();
    MeshLoaderBase* reader = proxy->loaderForPath(middle);
    if (!reader)
        return errInvalid;
    std::unique_ptr<Model> made;
    if (!model) {
        made = std::make_unique<Model>(source);
        model = made.get();
    }
    removeLoadedMiddleFile_();
    folder.setAutoRemove(false);
    loadedMiddleFile = middle;
    middleLoader = reader;
    const int read = proxy->load(middle, model);
    middleLoader = nullptr;
    if (read != 0) {
        removeLoadedMiddleFile_();
        loadedMiddleFile.clear();
        return fail_(tr("The converted file could not be read."));
    }
    if (reader->result && reader->result != model) {
        result = reader->result;
    } else {
        result = model;
        made.release(); // the open request's completion takes it over
    }
    QMetaObject::invokeMethod(this, "watchUiMode_", Qt::QueuedConnection);
    return 0;
}
