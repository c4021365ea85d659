/*
 * Finds the loader for a path by its suffix and either runs a request on the calling thread or
 * queues it as a job. Loaders come in through the format table or registerLoader, and lookups walk
 * a copy of that list in the order of registration. load and save refuse a path that no loader
 * matches before anything is queued; past that, a load into a given model calls the loader
 * directly, while the other cases put a request on the loader first.
 */
#include "io/MeshLoaderProxy.h"

#include "io/IoLog.h"
#include "settings/MessagePort.h"
#include "jobs/JobSequence.h"
#include "slicer/SlicerJob.h"

#include <QFileInfo>

namespace {
// The table and the registry may come in either order: whichever is second finds the other here,
// and the registry is then passed to the table.
std::atomic<MeshLoaderProxy::FormatTable> builtinFormats{nullptr};
std::atomic<MeshLoaderProxy*> madeRegistry{nullptr};
} // namespace

MeshLoaderProxy* MeshLoaderProxy::getInstance()
{
    // Created with new and never deleted, so the registry stays usable while other static objects
    // are destroyed at exit.
    static MeshLoaderProxy* instance = new MeshLoaderProxy();
    return instance;
}

MeshLoaderProxy::MeshLoaderProxy()
{
    // requestFinished can cross threads, and a queued connection can only carry a type that Qt's
    // meta-type system knows.
    qRegisterMetaType<FileRequestOutcome>();
    mainSlicerJob = SlicerJob::getInstance();
    // A table called here has to work on the pointer it is given: getInstance would enter the
    // initialisation of its static again before it has finished.
    if (FormatTable table = builtinFormats.load())
        table(this);
    madeRegistry = this;
}

void MeshLoaderProxy::installBuiltinFormats(FormatTable table)
{
    builtinFormats = table;
    if (MeshLoaderProxy* registry = madeRegistry.load())
        table(registry);
}

void MeshLoaderProxy::registerLoader(MeshLoaderBase* loader)
{
    QMutexLocker lock(&registryMutex);
    // A loader registered twice keeps its first place, so a repeated registration does not change
    // which loader wins a shared suffix.
    if (!registry.contains(loader))
        registry.append(loader);
}

QVector<MeshLoaderBase*> MeshLoaderProxy::loaders() const
{
    QMutexLocker lock(&registryMutex);
    // The caller gets its own list and walks it without the lock; a loader registered meanwhile is
    // not in it.
    return registry;
}

bool MeshLoaderProxy::previewsOpenedFile() const
{
    for (const MeshLoaderBase* loader : loaders()) {
        if (loader->holdsOpenedFile)
            return true;
    }
    return false;
}

MeshLoaderBase* MeshLoaderProxy::loaderForPath(const QString& path) const
{
    const QString lower = formatName(path).toLower();
    for (MeshLoaderBase* loader : loaders()) {
        for (const QString& suffix : loader->suffixList) {
            // The suffixes have to be listed in lower case and without the dot. "Part.STL " is
            // compared as "part.stl" and matches "stl", while "mystl" does not, for want of the
            // dot.
            if (lower.endsWith('.' + suffix))
                return loader;
        }
    }
    return nullptr;
}

QString MeshLoaderProxy::formatName(const QString& path)
{
    int end = path.size();
    // Only white space at the end goes; a path of nothing but white space becomes empty.
    while (end > 0 && path.at(end - 1).isSpace())
        --end;
    return path.left(end);
}

QString MeshLoaderProxy::formatSuffix(const QString& path)
{
    return QFileInfo(formatName(path)).suffix().toLower();
}

void MeshLoaderProxy::refuseUnknownFormat_(const QString& path)
{
    const QString suffix = formatSuffix(path);
    if (!suffix.isEmpty()) {
        MessagePort::instance()->showUnsupportedSuffix(suffix);
        return;
    }
    // "The suffix  is not supported" told the user nothing.
    MessagePort::instance()->showError(
        tr("Error"), tr("The file %1 has no suffix, such as .stl or .obj, that names its format.")
                         .arg(QFileInfo(path).fileName()));
}

quint64 MeshLoaderProxy::newTicket()
{
    // The first ticket is 1, which leaves 0, the default of load and save, for requests without
    // one. The atomic increment gives concurrent callers different numbers.
    return ++lastTicket;
}

void MeshLoaderProxy::announceFinished(const FileRequestOutcome& outcome)
{
    emit requestFinished(outcome);
}

int MeshLoaderProxy::load(const QString& path, Model* target, quint64 ticket)
{
    MeshLoaderBase* loader = loaderForPath(path);
    if (!loader) {
        refuseUnknownFormat_(path);
        return MeshLoaderBase::errInvalid;
    }
    const QFileInfo info(path);
    // Asked before isReadable, which is false for a missing file too and would give the wrong
    // message.
    if (!info.exists()) {
        loader->sendInfo(tr("File does not exist!"));
        return MeshLoaderBase::errOpen;
    }
    if (!info.isReadable()) {
        loader->sendInfo(tr("Unable to open file!"));
        return MeshLoaderBase::errWrite;
    }
    // No request is made on this way, so the ticket goes unused.
    if (target)
        return loader->load(path, target);

    QMutexLocker lock(&MeshLoaderBase::requestMutex());
    loader->enqueueRequest(path, QStringLiteral("load"), ticket);
    qCDebug(ioLog) << "ready to load:" << path;
    JobSequence::getInstance()->addJob(loader);
    return 0;
}

int MeshLoaderProxy::save(const QString& path, bool report, bool runNow, quint64 ticket)
{
    MeshLoaderBase* loader = loaderForPath(path);
    if (!loader) {
        refuseUnknownFormat_(path);
        return MeshLoaderBase::errOpen;
    }
    // The mode is settled when save is called, not when a queued job gets its turn.
    const QString mode = loader->holdsOpenedFile ? QStringLiteral("copy") : QStringLiteral("save");
    if (runNow) {
        loader->enqueueRequest(path, mode, ticket, report);
        // exec is called here without the job queue, so a cancel left over from an earlier run
        // would otherwise still be set during this one.
        loader->cancelRequested = false;
        loader->exec();
        return 0;
    }
    QMutexLocker lock(&MeshLoaderBase::requestMutex());
    loader->enqueueRequest(path, mode, ticket, report);
    JobSequence::getInstance()->addJob(loader);
    return 0;
}
