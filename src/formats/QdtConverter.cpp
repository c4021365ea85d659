/*
 * Converts in one blocking call: the library is loaded, its two exports are resolved, the long
 * call goes to the global thread pool, and the calling thread then loops until it returns. The
 * library path and the message sink are process-wide and share one mutex, while the error text
 * belongs to the converter object. A request usually starts in requestFor, and its fields may
 * still be changed before convert. A failure is told by the returned code, with the text for
 * errorText stored beforehand.
 */
#include "formats/QdtConverter.h"

#include "formats/FormatsLog.h"
#include "jobs/GuiThreadAnchor.h"
#include "settings/MessagePort.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QLibrary>
#include <QMutex>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

namespace {
using SlcToDataFn = int (*)(const char*, const char*, const char*, int, int, int, int);
using ResultFn = int (*)(const char*);

const char* const libraryFileName = "libcontourpack.so";
const QLatin1String qdtSuffix(".qdt");
const int pollMilliseconds = 10;

// This and the two functions below hold their static locally, so each is built on first use and
// works even when called during static initialisation. The mutex is not recursive: whoever holds
// it must not call another function here that locks it.
QMutex& hookMutex()
{
    static QMutex mutex;
    return mutex;
}

QString& libraryPathOverride()
{
    static QString path;
    return path;
}

void queueMessageBox(const QString& title, const QString& text)
{
    // Without an application there is nobody to tell. Queued also on the
    // GUI thread: the message never opens inside the step that asks for it.
    QObject* gui = GuiThreadAnchor::get();
    if (!gui)
        return;
    QMetaObject::invokeMethod(
        gui, [title, text] { MessagePort::instance()->showInfo(title, text, {}, nullptr); }, Qt::QueuedConnection);
}

QdtConverter::MessageSink& messageSink()
{
    static QdtConverter::MessageSink sink = queueMessageBox;
    return sink;
}
} // namespace

QdtConverter::Request QdtConverter::requestFor(const QString& target, double layerHeightMm, int layers,
                                               const QString& projectType)
{
    Request r;
    const QFileInfo info(target);
    // For "/a/part.qdt" the request names the source "/a/part.qdt.tmp", the folder "/a" and the
    // name "part".
    r.srcFile = target + QStringLiteral(".tmp");
    r.dstPath = info.path();
    // The library adds the suffix back; only the final one may go, or a
    // ".qdt" inside the name would send the file onto another one.
    r.fileName = info.fileName();
    if (r.fileName.endsWith(qdtSuffix))
        r.fileName.chop(qdtSuffix.size());
    // A height of 0.035 mm becomes 35. A product that falls a hair below the whole number would
    // lose a micrometre in a bare cast.
    r.thicknessUm = int(std::lround(layerHeightMm * 1000.0));
    r.layers = layers;
    // The comparison is exact, so any type other than "Normal" asks for rotation.
    r.rotate = projectType == QLatin1String("Normal") ? 0 : 1;
    return r;
}

QString QdtConverter::messageFor(int code)
{
    switch (code) {
    case 101: return QCoreApplication::translate("SLCMesh", "Source file cannot be empty");
    case 102: return QCoreApplication::translate("SLCMesh", "Source file does not exist");
    case 103: return QCoreApplication::translate("SLCMesh", "Target path does not exist");
    case 104: return QCoreApplication::translate("SLCMesh", "The target file name is empty");
    case 112: return QCoreApplication::translate("SLCMesh", "Incorrect layer thickness");
    case 113: return QCoreApplication::translate("SLCMesh", "Incorrect rotation parameters");
    case 301: return QCoreApplication::translate("SLCMesh", "The X-axis direction exceeds the boundary");
    case 302: return QCoreApplication::translate("SLCMesh", "Y-axis direction exceeds the boundary");
    case 303: return QCoreApplication::translate("SLCMesh", "Coordinate data error");
    case 310: return QCoreApplication::translate("SLCMesh", "Unknown error");
    // convert appends the number to the text, so codes that share this sentence can still be told
    // apart.
    default: return QCoreApplication::translate("SLCMesh", "The conversion failed");
    }
}

QString QdtConverter::libraryPath()
{
    // The lock covers the test and the copy made for the return value, so a setLibraryPath on
    // another thread cannot change the string in between.
    QMutexLocker lock(&hookMutex());
    if (!libraryPathOverride().isEmpty())
        return libraryPathOverride();
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QLatin1String(libraryFileName));
}

void QdtConverter::setLibraryPath(const QString& path)
{
    QMutexLocker lock(&hookMutex());
    libraryPathOverride() = path;
}

void QdtConverter::setMessageSink(MessageSink sink)
{
    QMutexLocker lock(&hookMutex());
    // An empty sink restores the default, so the stored one can be called without a test.
    messageSink() = sink ? std::move(sink) : MessageSink(queueMessageBox);
}

void QdtConverter::showMessage(const QString& title, const QString& text)
{
    MessageSink sink;
    {
        // The sink is copied under the lock but called after it is released; a sink that itself
        // used one of these hooks would otherwise block on the mutex.
        QMutexLocker lock(&hookMutex());
        sink = messageSink();
    }
    sink(title, text);
}

int QdtConverter::convert(const Request& request, const std::atomic<bool>* cancelFlag, const Progress& progress)
{
    if (progress)
        progress(0.01f);
    const QString path = libraryPath();
    // An absolute name keeps QLibrary from looking anywhere else.
    QLibrary library(QFileInfo(path).absoluteFilePath());
    if (!QFileInfo::exists(path) || !library.load()) {
        // The text names the path when the file is absent, and gives the loader's own reason when
        // it exists but does not load.
        error_ = QCoreApplication::translate("SLCMesh", "The conversion library could not be loaded: %1")
                     .arg(QFileInfo::exists(path) ? library.errorString() : path);
        return libraryMissing;
    }
    const auto slcToData = reinterpret_cast<SlcToDataFn>(library.resolve("SlcToData"));
    const auto result = reinterpret_cast<ResultFn>(library.resolve("Result"));
    qCDebug(formatsLog) << "SlcToData ptr1" << reinterpret_cast<void*>(slcToData) << "rotate =" << request.rotate;
    qCDebug(formatsLog) << "Result ptr2" << reinterpret_cast<void*>(result);
    if (!slcToData || !result) {
        error_ = QCoreApplication::translate("SLCMesh", "The conversion library at %1 lacks its functions.").arg(path);
        library.unload();
        return libraryMissing;
    }

    // The task captures these arrays by value, which keeps the character pointers valid for as
    // long as the pool thread uses them.
    const QByteArray src = QFile::encodeName(request.srcFile);
    const QByteArray dst = QFile::encodeName(request.dstPath);
    const QByteArray name = QFile::encodeName(request.fileName);
    QFuture<int> task = QtConcurrent::run(QThreadPool::globalInstance(), [=] {
        return slcToData(src.constData(), dst.constData(), name.constData(), request.ylength, request.thicknessUm,
                         request.layers, request.rotate);
    });
    bool cancelAsked = false;
    // Result is called here while SlcToData is still running on the pool thread; an answer of 37
    // is passed on as 0.37. A cancel does not leave the loop: the request is repeated each round,
    // and only the end of the task lets the caller go on.
    while (!task.isFinished()) {
        const int percent = result("1");
        if (progress)
            progress(float(percent) * 0.01f);
        if (cancelFlag && *cancelFlag) {
            cancelAsked = true;
            if (result("0") != cancelAccepted)
                qCWarning(formatsLog) << "cancel task fail";
        }
        QThread::msleep(pollMilliseconds);
    }
    const int code = task.result();
    // Unloading has to wait for the task, because the pool thread executes code that lives in the
    // library.
    library.unload();
    qCDebug(formatsLog) << "qdt conversion ended with" << code;

    // Code 220 is silent only if this call passed on a cancel. A run that ends with 301 after a
    // cancel request is still reported.
    if (code != success && !(cancelAsked && code == cancelAccepted)) {
        error_ = QCoreApplication::translate("SLCMesh", "%1, code: %2").arg(messageFor(code)).arg(code);
        showMessage(QCoreApplication::translate("SLCMesh", "warn"), error_);
    }
    return code;
}
