#include "io/MeshLoaderBase.h"

#include "io/IoLog.h"
#include "settings/MessagePort.h"
#include "io/MeshLoaderProxy.h"
#include "io/SaveTargetProblem.h"
#include "jobs/JobSequence.h"
#include "slicer/DisplayCorrection.h"
#include "slicer/LayerPreviewPort.h"
#include "slicer/LonelyIsland.h"
#include "slicer/SlicerJob.h"
#include "core/DiskSpace.h"
#include "core/ViewStatePort.h"
#include "jobs/GuiThreadCall.h"

#include <QFileInfo>
#include <QMatrix4x4>
#include <QMetaObject>

#include <cmath>
#include <new>

std::atomic<bool> MeshLoaderBase::tooLargeFlag{false};

namespace {
const char* const loaderJobName = "meshLoaderBase";
const int reportDelayMs = 3000;

// The dialog belongs to the GUI thread; loaders run on the job thread.
void showErrorOnDialogThread(const QString& title, const QString& message)
{
    postToGuiThread([title, message] { MessagePort::instance()->showError(title, message); });
}
} // namespace

MeshLoaderBase::MeshLoaderBase()
{
    name = QString::fromLatin1(loaderJobName);
    reportProgress = true;
    ViewStatePort* view = ViewStatePort::instance();
    connect(this, &Job::pogressSig, view, &ViewStatePort::setProgressValue);
    connect(this, &Job::infoSig, view, &ViewStatePort::setProgressText);
}

QMatrix4x4* MeshLoaderBase::getDisplayCorrectMatrix()
{
    // One per thread: the render thread and a writer ask at once.
    static thread_local QMatrix4x4 matrix;
    const std::optional<QMatrix4x4> installed =
        DisplayCorrection::install(DisplayCorrection::ofCurrentPrinter(), *SlicerJob::getInstance());
    if (!installed)
        return nullptr;
    matrix = *installed;
    return &matrix;
}

QRecursiveMutex& MeshLoaderBase::requestMutex()
{
    static QRecursiveMutex mutex;
    return mutex;
}

void MeshLoaderBase::enqueueRequest(const QString& path, const QString& mode, quint64 ticket, bool report)
{
    QMutexLocker lock(&requestMutex());
    requests.append(Request{path, mode, ticket, report});
}

int MeshLoaderBase::pendingRequestCount() const
{
    QMutexLocker lock(&requestMutex());
    return requests.size();
}

void MeshLoaderBase::dropPendingRequests()
{
    QMutexLocker lock(&requestMutex());
    requests.clear();
}

bool MeshLoaderBase::takeRequest_(Request* out)
{
    QMutexLocker lock(&requestMutex());
    if (requests.isEmpty())
        return false;
    *out = requests.takeFirst();
    return true;
}

void MeshLoaderBase::sendInfo(const QString& text)
{
    if (reportProgress)
        emit infoSig(text);
}

void MeshLoaderBase::exec()
{
    // The cancel was reset where this run was taken (the queue, or a save
    // run at once): clearing it here would lose one that came in since.
    Request request;
    // A run without a request (its job outlived its request) reports
    // nothing: the previous one has had its answer already.
    if (takeRequest_(&request)) {
        extra = request.path;
        reportProgress = request.report;
        runRequest_(request);
        reportOutcome_(request);
        MeshLoaderProxy::getInstance()->announceFinished(outcomeOf_(request));
    }
    // Flips a writer set for its format must not reach the next request.
    MeshLoaderProxy::getInstance()->mainSlicerJob->setImageFlips(std::vector<int>());
    reportProgress = true;
}

namespace {

// A failed write says what stood in its way: what is wrong with the target
// first (a missing or refusing folder is no full disk, whatever the disk
// reports of its room), else a disk that ran out of room, and where; "cannot
// write 0398.png" does not tell the user what to do about it.
void nameWriteFailure(int& resultCode, QString& errorText, const QString& path)
{
    const QString full = DiskSpace::takeFullFolder();
    if (resultCode == MeshLoaderBase::errWrite) {
        const QString problem = SaveTargetProblem::of(path);
        if (!problem.isEmpty()) {
            errorText = problem;
            resultCode = MeshLoaderBase::errOwnMessage;
            return;
        }
    }
    if (resultCode >= 0 || full.isEmpty())
        return;
    errorText = DiskSpace::fullDiskText(full);
    resultCode = MeshLoaderBase::errOwnMessage;
}

} // namespace

void MeshLoaderBase::runRequest_(const Request& request)
{
    resultCode = errOpen;
    result = nullptr;
    errorText.clear();
    // A file too large for the memory left fails as a refused file does:
    // with its message and its callback, the user's other work kept.
    try {
        runMode_(request);
    } catch (const std::bad_alloc&) {
        resultCode = errOwnMessage;
        errorText = tr("There is not enough memory for the file %1.").arg(QFileInfo(request.path).fileName());
        MeshLoaderProxy::getInstance()->saving = false;
    }
}

void MeshLoaderBase::runMode_(const Request& request)
{
    if (request.mode == QLatin1String("load")) {
        holdsOpenedFile = false;
        sendInfo(tr("Loading file..."));
        tooLargeFlag = false;
        loadNote.clear();
        resultCode = load(request.path, nullptr);
        if (resultCode >= 0 && tooLargeFlag)
            showErrorOnDialogThread(
                tr("Warn"),
                tr("The file is too large, so only part of the 3d model and all layered images can be displayed!"));
        // Named: of several files opened at once, the user is told which.
        if (resultCode >= 0 && !loadNote.isEmpty())
            showErrorOnDialogThread(tr("Warn"), tr("%1: %2").arg(QFileInfo(request.path).fileName(), loadNote));
    } else if (request.mode == QLatin1String("save")) {
        sendInfo(tr("Writing file..."));
        MeshLoaderProxy* proxy = MeshLoaderProxy::getInstance();
        proxy->saving = true;
        DiskSpace::takeFullFolder();
        resultCode = save(request.path);
        nameWriteFailure(resultCode, errorText, request.path);
        proxy->saving = false;
    } else if (request.mode == QLatin1String("copy")) {
        sendInfo(tr("Writing File..."));
        DiskSpace::takeFullFolder();
        resultCode = copy(request.path);
        nameWriteFailure(resultCode, errorText, request.path);
    }
}

QString MeshLoaderBase::writtenText(const QString& path)
{
    return tr("Write successfully,<a href=\"%1\" style='color:\"#4eaeee\"'>open the folder</a>").arg(path);
}

void MeshLoaderBase::reportOutcome_(const Request& request)
{
    const bool writes = request.mode == QLatin1String("save") || request.mode == QLatin1String("copy");
    if (resultCode < 0) {
        if (resultCode != errOwnMessage)
            errorText = resultText(resultCode);
        if (reportProgress) {
            emit infoSig(errorText);
            emit infoSig(QStringLiteral("@@:delay:%1").arg(reportDelayMs));
        }
    } else if (writes && !cancelRequested) {
        sendInfo(writtenText(request.path));
    } else {
        // A cancelled write has already dropped its partial output; the
        // user's earlier file at the target stays.
        sendInfo(QString());
    }
    if (reportProgress && std::fabs(progress) >= 0.01f) {
        progress = 0.0f;
        emit pogressSig(0.0f);
    }
}

bool MeshLoaderBase::loadsWaiting()
{
    return JobSequence::getInstance()->countJobs(QString::fromLatin1(loaderJobName), false) > 0;
}

// Taken while the request's values are still this loader's: the receiver
// reads the copy, never the loader, which may be on its next request by then.
FileRequestOutcome MeshLoaderBase::outcomeOf_(const Request& request)
{
    FileRequestOutcome outcome;
    outcome.ticket = request.ticket;
    outcome.path = request.path;
    outcome.kind = request.mode == QLatin1String("load")   ? FileRequestOutcome::Kind::Load
                   : request.mode == QLatin1String("copy") ? FileRequestOutcome::Kind::Copy
                                                           : FileRequestOutcome::Kind::Save;
    outcome.resultCode = resultCode;
    outcome.errorText = errorText;
    outcome.cancelled = cancelRequested;
    outcome.report = request.report;
    if (outcome.kind == FileRequestOutcome::Kind::Load) {
        outcome.model = static_cast<Model*>(result);
        outcome.openedSliceFile = holdsOpenedFile;
        outcome.moreLoadsWaiting = loadsWaiting();
    }
    return outcome;
}

QString MeshLoaderBase::resultText(int code)
{
    switch (code) {
    case errOpen:
        return tr("Cann't open file!");
    case errWrite:
        return tr("Cann't write file!");
    case errInvalid:
        return tr("Invalid file!");
    case errDirectory:
        return tr("Cann't create directory!");
    case errOwnMessage:
        return QString();
    default:
        return code < 0 ? tr("Other error!") : QString();
    }
}

void MeshLoaderBase::enterPreview(bool imageLayers)
{
    connectPreviewQuestions_();
    ViewStatePort* view = ViewStatePort::instance();
    QMetaObject::invokeMethod(view, [view] { view->setUiMode(QStringLiteral("preview")); });
    holdsOpenedFile = true;
    postToGuiThread([imageLayers] {
        if (LayerPreviewPort* painter = LayerPreviewPort::current())
            painter->greyMappingEnabled = imageLayers;
    });

    // Queued loader jobs go; their requests must go with them, or a later
    // run would pick up a request whose job was removed.
    QMutexLocker lock(&requestMutex());
    JobSequence::getInstance()->removeJobs(QString::fromLatin1(loaderJobName), false);
    for (MeshLoaderBase* loader : MeshLoaderProxy::getInstance()->loaders())
        loader->requests.clear();
}

// The layer view and island detection ask this loader from now on, and no
// earlier source.
void MeshLoaderBase::connectPreviewQuestions_()
{
    ViewStatePort* view = ViewStatePort::instance();
    LonelyIsland* islands = LonelyIsland::getInstance();
    disconnect(view, &ViewStatePort::requestPaintPreview, nullptr, nullptr);
    disconnect(view, &ViewStatePort::requestPaintPreviewNr, nullptr, nullptr);
    disconnect(view, &ViewStatePort::requestPaintPreviewIndexHeight, nullptr, nullptr);
    disconnect(view, &ViewStatePort::requestPaintPreviewHeightIndex, nullptr, nullptr);
    disconnect(view, &ViewStatePort::requestPaintPreviewLayerCnt, nullptr, nullptr);
    disconnect(islands, &LonelyIsland::getLayerImageSizeSig, nullptr, nullptr);
    disconnect(islands, &LonelyIsland::getLayerImageSig, nullptr, nullptr);
    // Answers come back through reference arguments, so these run on the
    // asking thread.
    connect(islands, &LonelyIsland::getLayerImageSizeSig, this, &MeshLoaderBase::getLayerImageSizeSlot,
            Qt::DirectConnection);
    connect(islands, &LonelyIsland::getLayerImageSig, this, &MeshLoaderBase::getLayerImageDataSlot,
            Qt::DirectConnection);
    connect(view, &ViewStatePort::requestPaintPreview, this, &MeshLoaderBase::paintPreviewImage);
    connect(view, &ViewStatePort::requestPaintPreviewNr, this, &MeshLoaderBase::paintPreviewImageNr);
    connect(view, &ViewStatePort::requestPaintPreviewLayerCnt, this, &MeshLoaderBase::paintPreviewLayerCnt,
            Qt::DirectConnection);
    connect(view, &ViewStatePort::requestPaintPreviewIndexHeight, this, &MeshLoaderBase::paintPreviewGetIndexHeight,
            Qt::DirectConnection);
    connect(view, &ViewStatePort::requestPaintPreviewHeightIndex, this, &MeshLoaderBase::paintPreviewGetHeightIndex,
            Qt::DirectConnection);
}

int MeshLoaderBase::refuseNumber(const QString& why)
{
    qCWarning(ioLog).noquote() << "file refused:" << why;
    errorText = tr("The file cannot be opened: its value %1.").arg(why);
    return errOwnMessage;
}

quint32 MeshLoaderBase::versionFromString(const QString& text)
{
    if (!text.startsWith('v') && !text.startsWith('V'))
        return 0;
    const QStringList parts = text.mid(1).split('.');
    quint32 version = 0;
    for (int i = 0; i < 4; ++i)
        version = version * 256 + (i < parts.size() ? parts[i].toUInt() : 0u);
    return version;
}

QString MeshLoaderBase::versionToString(quint32 version)
{
    return QStringLiteral("V%1.%2.%3.%4")
        .arg(version >> 24)
        .arg((version >> 16) & 0xff)
        .arg((version >> 8) & 0xff)
        .arg(version & 0xff);
}

void MeshLoaderBase::paintPreviewImage(float height, int& layer)
{
    Q_UNUSED(layer);
    qCDebug(ioLog) << "MeshLoaderBase::paintPreviewImage" << height;
}

void MeshLoaderBase::paintPreviewImageNr(int layer)
{
    qCDebug(ioLog) << "MeshLoaderBase::paintPreviewImageNr" << layer;
}

void MeshLoaderBase::paintPreviewLayerCnt(int& count)
{
    qCDebug(ioLog) << "MeshLoaderBase::paintPreviewLayerCnt" << count;
}

void MeshLoaderBase::paintPreviewGetIndexHeight(int index, float& height)
{
    Q_UNUSED(height);
    qCDebug(ioLog) << "MeshLoaderBase::paintPreviewGetIndexHeight" << index;
}

void MeshLoaderBase::paintPreviewGetHeightIndex(float height, int& index)
{
    Q_UNUSED(index);
    qCDebug(ioLog) << "MeshLoaderBase::paintPreviewGetHeightIndex" << height;
}

int MeshLoaderBase::load(const QString& path, Model* target)
{
    Q_UNUSED(target);
    qCDebug(ioLog) << "MeshLoaderBase::load" << path;
    return 0;
}

int MeshLoaderBase::save(const QString& path)
{
    qCDebug(ioLog) << "MeshLoaderBase::save" << path;
    return 0;
}

int MeshLoaderBase::copy(const QString& path)
{
    qCDebug(ioLog) << "MeshLoaderBase::copy" << path;
    return 0;
}

void MeshLoaderBase::getLayerImageDataSlot(int layer, QVector<unsigned char>& data)
{
    Q_UNUSED(layer);
    Q_UNUSED(data);
}

void MeshLoaderBase::getLayerImageSizeSlot(QSize& size)
{
    Q_UNUSED(size);
}
