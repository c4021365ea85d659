#include "picture/ScreenShot.h"

#include "core/CommonUtils.h"
#include "core/ViewStatePort.h"
#include "jobs/JobSequence.h"
#include "picture/PictureLog.h"
#include "picture/SaveGifJob.h"
#include "picture/ScreenShotPainter.h"
#include "platform/GlobalShortcut.h"
#include "slicer/ToolDialogsPort.h"

#include <QClipboard>
#include <QCursor>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QUrl>

#include <cmath>

namespace {
constexpr int kBlinkMs = 300;
// The record clock's tick; frames fall on whole intervals of the clock.
constexpr int kTickMs = 5;

double displayScale()
{
    return double(ViewStatePort::instance()->devicePixelRatio);
}

// The 500 ms the dialog needs to leave the screen before the grab.
void letDialogClose()
{
    QDeadlineTimer deadline(500);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, int(deadline.remainingTime()));
}
} // namespace

ScreenShot* ScreenShot::getInstance()
{
    static ScreenShot* instance = new ScreenShot();
    return instance;
}

ScreenShot::ScreenShot(QObject* parent) : QObject(parent)
{
    recordTimer.setTimerType(Qt::PreciseTimer);
    recordTimer.setInterval(kTickMs);
    connect(&recordTimer, &QTimer::timeout, this, &ScreenShot::captureOnePic);
    const struct
    {
        const char* key;
        void (ScreenShot::*slot)();
    } keys[] = {{"Ctrl+F1", &ScreenShot::startGifAnimation_slot},
                {"Ctrl+F2", &ScreenShot::stopGifAnimation},
                {"Ctrl+F3", &ScreenShot::grabToImage}};
    for (const auto& key : keys) {
        auto* shortcut = new GlobalShortcut(QKeySequence(QString::fromLatin1(key.key)), this);
        connect(shortcut, &GlobalShortcut::activated, this, key.slot);
        hotKeys.append(shortcut);
    }
    emit recordFps_Notify();
}

ScreenShot::~ScreenShot() = default;

QString ScreenShot::getImagePath() const
{
    return screenShotFile ? QUrl::fromLocalFile(screenShotFile->fileName()).toString() : QString();
}

void ScreenShot::setScreenShotVisible(bool visible)
{
    screenShotVisible = visible;
    // The grab is needed only while the selection window shows it.
    if (!visible && screenShotFile) {
        screenShotFile.reset();
        lastGrab = QPixmap();
        emit imagePath_Notify();
    }
    emit screenShotVisible_Notify();
}

QString ScreenShot::getCountDownText() const
{
    if (!recordTimer.isActive())
        return QString();
    return QString::number(recordRemainingMs / 1000.0, 'f', 1) + QLatin1Char('s');
}

void ScreenShot::setRecordFps(int fps)
{
    recordFps = fps;
    emit recordFps_Notify();
}

QString ScreenShot::localFileName(const QString& fileName, const QString& defaultSuffix)
{
    const QUrl url(fileName);
    QString path = url.isLocalFile() ? url.toLocalFile() : fileName;
    if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty())
        path += QLatin1Char('.') + defaultSuffix;
    return path;
}

QPixmap ScreenShot::grabScreen_() const
{
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->grabWindow(0) : QPixmap();
}

void ScreenShot::grabToImage()
{
    ToolDialogsPort::instance()->setDialogScreenShotVisible(false);
    letDialogClose();
    const QPixmap screen = grabScreen_();
    auto file = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/screenShot-XXXXXX.png"));
    if (!file->open() || !screen.save(file.get(), "PNG") || !file->flush()) {
        qCWarning(pictureLog) << "The screenshot could not be kept:" << file->errorString();
        ViewStatePort::instance()->setProgressText(tr("The screenshot could not be taken."));
        return;
    }
    screenShotFile = std::move(file);
    lastGrab = screen;
    emit imagePath_Notify();
    screenShotVisible = true;
    emit screenShotVisible_Notify();
    screenShotObjectName = QString::number(++screenShotCounter);
    emit screenShotObjectName_Notify();
}

void ScreenShot::keepRegion_(const QPixmap& screen, int left, int top, int right, int bottom)
{
    const double s = displayScale();
    capturedPixmap = screen.copy(int(left * s), int(top * s), int((right - left) * s), int((bottom - top) * s));
    // The user's drawings over the region belong to the saved picture.
    if (const ScreenShotPainter* annotation = ScreenShotPainter::current()) {
        const QImage drawn = annotation->annotations();
        if (!drawn.isNull() && !capturedPixmap.isNull()) {
            QPainter painter(&capturedPixmap);
            painter.drawImage(QRectF(QPointF(0, 0), QSizeF(capturedPixmap.size())), drawn,
                              QRectF(QPointF(0, 0), QSizeF(capturedPixmap.size()) / s));
        }
    }
}

void ScreenShot::captureScreen(int leftTopX, int leftTopY, int rightBottomX, int rightBottomY)
{
    keepRegion_(lastGrab.isNull() ? grabScreen_() : lastGrab, leftTopX, leftTopY, rightBottomX, rightBottomY);
    saveButtonObjectName = QString::number(++saveButtonCounter);
    emit saveButtonObjectName_Notify();
}

bool ScreenShot::save(QString fileName)
{
    const QString path = localFileName(fileName, QStringLiteral("png"));
    if (path.isEmpty() || capturedPixmap.isNull() || !capturedPixmap.save(path)) {
        ViewStatePort::instance()->setProgressText(tr("The screenshot could not be written to %1.").arg(path));
        return false;
    }
    ViewStatePort::instance()->setProgressText(writeSuccessText(QFileInfo(path).absolutePath()));
    return true;
}

void ScreenShot::saveToClipboard(int leftTopX, int leftTopY, int rightBottomX, int rightBottomY)
{
    keepRegion_(lastGrab.isNull() ? grabScreen_() : lastGrab, leftTopX, leftTopY, rightBottomX, rightBottomY);
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setImage(capturedPixmap.toImage());
    setScreenShotVisible(false);
}

void ScreenShot::setGifAnimationPara(float interval_ms, float totalTime_ms)
{
    captureIntervalMs = int(interval_ms);
    captureThreshold = int(totalTime_ms - float(int(interval_ms) * recordFps) * (totalTime_ms / 1000.0f));
    recordTotalMs = int(totalTime_ms);
    qCDebug(pictureLog) << "captureOnePic " << totalTime_ms << interval_ms << captureThreshold;
}

int ScreenShot::plannedFrameCount() const
{
    if (captureIntervalMs <= 0)
        return 0;
    int frames = 0;
    for (int remaining = recordTotalMs - recordTotalMs % captureIntervalMs; remaining > captureThreshold;
         remaining -= captureIntervalMs)
        ++frames;
    return frames;
}

void ScreenShot::startGifAnimation(float interval_ms, float totalTime_ms)
{
    recordTimer.stop();
    gifFrames.clear();
    captureIntervalMs = int(interval_ms);
    recordTotalMs = recordRemainingMs = int(totalTime_ms);
    if (captureIntervalMs > 0 && recordTotalMs > 0) {
        // Frames are due whenever the remaining time passes a whole interval.
        nextFrameAtRemaining = recordTotalMs - recordTotalMs % captureIntervalMs;
        recordClock.start();
        recordTimer.start();
    }
    setRecordVisible_(true);
    emit countDownText_Notify();
}

void ScreenShot::startGifAnimation_slot()
{
    startGifAnimation(float(captureIntervalMs), float(recordTotalMs));
}

void ScreenShot::captureOnePic()
{
    const int elapsed = int(recordClock.elapsed());
    recordRemainingMs = std::max(0, recordTotalMs - elapsed);
    setIndicator_((elapsed / kBlinkMs) % 2 == 1);
    // One frame a tick: a late tick takes the frame that is due, the next
    // ones catch up, so a recording keeps its number of frames.
    const bool framesLeft = nextFrameAtRemaining > captureThreshold;
    if (framesLeft && recordRemainingMs <= nextFrameAtRemaining) {
        takeFrame_();
        nextFrameAtRemaining -= captureIntervalMs;
    }
    if (recordRemainingMs <= 0 && nextFrameAtRemaining <= captureThreshold)
        finishRecording_();
    emit countDownText_Notify();
}

void ScreenShot::takeFrame_()
{
    QPixmap screen = grabScreen_();
    if (screen.isNull())
        return;
    const double s = displayScale();
    {
        QPainter painter(&screen);
        painter.setPen(QPen(QColor(0x00FF00), 4));
        const QPoint pointer = QCursor::pos();
        painter.drawEllipse(QRectF((pointer.x() - 5) * s, (pointer.y() - 5) * s, int(s * 10), int(s * 10)));
    }
    const QRect window = ViewStatePort::instance()->applicationRect();
    // Without a known window the whole screen is recorded.
    const QImage frame = window.isEmpty() ? screen.toImage()
                                          : screen.copy(int(window.x() * s), int(window.y() * s),
                                                        int(window.width() * s), int(window.height() * s))
                                                .toImage();
    gifFrames.append(frame);
    qCDebug(pictureLog) << "capture screen Image" << gifFrames.size() << recordRemainingMs << captureIntervalMs
                        << captureThreshold;
}

void ScreenShot::finishRecording_()
{
    recordTimer.stop();
    setIndicator_(false);
    screenRecordObjectName = QString::number(++screenRecordCounter);
    emit screenRecordObjectName_Notify();
    setRecordVisible_(false);
}

void ScreenShot::stopGifAnimation()
{
    recordTimer.stop();
    gifFrames.clear();
    setRecordVisible_(false);
    setIndicator_(false);
    emit countDownText_Notify();
}

void ScreenShot::setRecordVisible_(bool visible)
{
    screenRecordVisible = visible;
    emit screenRecordVisible_Notify();
}

void ScreenShot::setIndicator_(bool on)
{
    if (bRecordIndicator == on)
        return;
    bRecordIndicator = on;
    emit bRecordIndicator_Notify();
}

void ScreenShot::saveGifAnimation(QString fileName)
{
    const QString path = localFileName(fileName, QStringLiteral("gif"));
    if (path.isEmpty() || gifFrames.isEmpty())
        return;
    // The job takes the frames: a new recording cannot touch them.
    auto* job = new SaveGifJob(path, std::exchange(gifFrames, {}), captureIntervalMs);
    ViewStatePort* view = ViewStatePort::instance();
    connect(job, &Job::pogressSig, view, &ViewStatePort::setProgressValue);
    connect(job, &Job::infoSig, view, &ViewStatePort::setProgressText);
    connect(job, &Job::doneSig, this, &ScreenShot::onGifDone_);
    gifJob_ = job;
    JobSequence::getInstance()->addJob(job);
}

void ScreenShot::onGifDone_(Job* job)
{
    auto* gif = static_cast<SaveGifJob*>(job);
    ViewStatePort* view = ViewStatePort::instance();
    view->setProgressValue(0);
    if (gif->cancelRequested)
        view->setProgressText(QString());
    else if (!gif->errorText.isEmpty())
        view->setProgressText(tr("The animation could not be written to %1: %2").arg(gif->gifPath, gif->errorText));
    else
        view->setProgressText(writeSuccessText(QFileInfo(gif->gifPath).absolutePath()));
    if (gifJob_ == job)
        gifJob_ = nullptr;
    job->deleteLater();
}
