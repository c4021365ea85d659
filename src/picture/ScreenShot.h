#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QString>
#include <QTemporaryFile>
#include <QTimer>
#include <QVector>

#include <memory>

#include "io/ScreenCapturePort.h"

class GlobalShortcut;
class Job;

// Screenshots of the screen and GIF recordings of the program's window. A
// screenshot grabs the whole screen into a private temporary file that the
// selection window shows, keeps the selected region and saves it or copies
// it to the clipboard. A recording takes a frame of the window every
// interval for a given length, marks the pointer, and hands the frames to a
// GIF job when the user chose a file. Ctrl+F1 starts, Ctrl+F2 cancels a
// recording, Ctrl+F3 takes a screenshot, system-wide. GUI thread.
class ScreenShot : public QObject, public ScreenCapturePort
{
    Q_OBJECT
    Q_PROPERTY(QString imagePath READ getImagePath NOTIFY imagePath_Notify)
    Q_PROPERTY(bool screenShotVisible READ getScreenShotVisible WRITE setScreenShotVisible NOTIFY
                   screenShotVisible_Notify)
    Q_PROPERTY(QString screenShotObjectName READ getScreenShotObjectName NOTIFY screenShotObjectName_Notify)
    Q_PROPERTY(QString saveButtonObjectName READ getSaveButtonObjectName NOTIFY saveButtonObjectName_Notify)
    Q_PROPERTY(QString screenRecordObjectName READ getScreenRecordObjectName NOTIFY screenRecordObjectName_Notify)
    Q_PROPERTY(bool bRecordIndicator READ getBRecordIndicator NOTIFY bRecordIndicator_Notify)
    Q_PROPERTY(QString countDownText READ getCountDownText NOTIFY countDownText_Notify)
    Q_PROPERTY(bool screenRecordVisible READ getScreenRecordVisible NOTIFY screenRecordVisible_Notify)
    Q_PROPERTY(int recordFps READ getRecordFps WRITE setRecordFps NOTIFY recordFps_Notify)
public:
    static ScreenShot* getInstance();
    explicit ScreenShot(QObject* parent = nullptr);
    ~ScreenShot() override;

    QString getImagePath() const;
    bool getScreenShotVisible() const { return screenShotVisible; }
    void setScreenShotVisible(bool visible);
    QString getScreenShotObjectName() const { return screenShotObjectName; }
    QString getSaveButtonObjectName() const { return saveButtonObjectName; }
    QString getScreenRecordObjectName() const { return screenRecordObjectName; }
    bool getBRecordIndicator() const { return bRecordIndicator; }
    QString getCountDownText() const;
    bool getScreenRecordVisible() const { return screenRecordVisible; }
    int getRecordFps() const { return recordFps; }
    void setRecordFps(int fps);

    Q_INVOKABLE void captureScreen(int leftTopX, int leftTopY, int rightBottomX, int rightBottomY);
    Q_INVOKABLE bool save(QString fileName) override;
    Q_INVOKABLE void saveToClipboard(int leftTopX, int leftTopY, int rightBottomX, int rightBottomY);
    Q_INVOKABLE void startGifAnimation(float interval_ms, float totalTime_ms);
    Q_INVOKABLE void saveGifAnimation(QString fileName) override;
    Q_INVOKABLE void setGifAnimationPara(float interval_ms, float totalTime_ms);

    // A path the dialogs or the QML give, as a local file: file URLs are
    // turned into their path, the suffix added when there is none.
    static QString localFileName(const QString& fileName, const QString& defaultSuffix);

    int frameCount() const { return gifFrames.size(); }
    int captureThresholdMs() const { return captureThreshold; }
    // How many frames a recording with the stored parameters takes.
    int plannedFrameCount() const;
    const QPixmap& captured() const { return capturedPixmap; }
    // The GIF job queued last; null when none is queued or running.
    Job* pendingGifJob() const { return gifJob_; }

public slots:
    void grabToImage();
    void captureOnePic();
    void startGifAnimation_slot();
    void stopGifAnimation();

signals:
    void imagePath_Notify();
    void screenShotVisible_Notify();
    void screenRecordVisible_Notify();
    void screenShotObjectName_Notify();
    void saveButtonObjectName_Notify();
    void screenRecordObjectName_Notify();
    void bRecordIndicator_Notify();
    void countDownText_Notify();
    void recordFps_Notify();

private:
    QPixmap grabScreen_() const;
    void keepRegion_(const QPixmap& screen, int left, int top, int right, int bottom);
    void takeFrame_();
    void finishRecording_();
    void setRecordVisible_(bool visible);
    void setIndicator_(bool on);
    void onGifDone_(Job* job);

    bool screenShotVisible = false;
    bool screenRecordVisible = false;
    bool bRecordIndicator = false;
    int recordFps = 3;
    QString screenShotObjectName, saveButtonObjectName, screenRecordObjectName;
    int screenShotCounter = 0, saveButtonCounter = 0, screenRecordCounter = 0;
    // The whole-screen grab the selection window shows: readable by this
    // user only, removed with the next grab or the object.
    std::unique_ptr<QTemporaryFile> screenShotFile;
    // The same grab in memory: the region is cut from it, not from a new
    // grab that would show the selection itself.
    QPixmap lastGrab;
    QPixmap capturedPixmap;
    QVector<QImage> gifFrames;
    QTimer recordTimer;
    QElapsedTimer recordClock;
    int captureIntervalMs = 333;
    int recordTotalMs = 10000;
    int recordRemainingMs = 10000;
    int captureThreshold = 10;
    // The remaining time at which the next frame is due.
    int nextFrameAtRemaining = 0;
    Job* gifJob_ = nullptr;
    QVector<GlobalShortcut*> hotKeys;
};
