/*
 * Drives the recorder and the screenshot grabber against a real display. A recording is started
 * with an interval and a total time, collects frames while the event loop runs, and reports its
 * end by a signal; saving then hands the frames to a background job. A screenshot goes from a
 * whole-screen grab in a file to a cut-out region and then to the saved picture. The data-driven
 * tests check the timing sums and the file names apart from that.
 */
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "common/PatientWaits.h"
#include "jobs/Job.h"
#include "jobs/JobSequence.h"
#include "picture/ScreenShot.h"

// Screenshots and recordings of the screen, on the test's own display.
class TestScreenShot : public QObject
{
    Q_OBJECT
private slots:
    void recordingPlan_data();
    void recordingPlan();
    void localFileName_data();
    void localFileName();
    void recordingTakesPlannedFramesIntoGif();
    void cancelledRecordingOffersNothing();
    void selectedRegionIsSaved();
};

void TestScreenShot::recordingPlan_data()
{
    QTest::addColumn<int>("fps");
    QTest::addColumn<float>("interval");
    QTest::addColumn<float>("total");
    QTest::addColumn<int>("threshold");
    QTest::addColumn<int>("frames");
    // 30 steps of 333 ms fill 9990 of the 10000 ms and leave 10. In the next row 20 steps of 200
    // ms fill the 4000 ms exactly and leave 0.
    QTest::newRow("defaults") << 3 << 333.33f << 10000.0f << 10 << 30;
    QTest::newRow("5 fps for 4 s") << 5 << 200.0f << 4000.0f << 0 << 20;
}

void TestScreenShot::recordingPlan()
{
    QFETCH(int, fps);
    QFETCH(float, interval);
    QFETCH(float, total);
    QFETCH(int, threshold);
    QFETCH(int, frames);
    ScreenShot shot;
    shot.setRecordFps(fps);
    shot.setGifAnimationPara(interval, total);
    QCOMPARE(shot.captureThresholdMs(), threshold);
    QCOMPARE(shot.plannedFrameCount(), frames);
}

void TestScreenShot::localFileName_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("path");
    // The scheme is stripped from a URL, and the default suffix is added just where the name has
    // none: a.jpg stays as it is although png is asked for.
    QTest::newRow("file url") << QStringLiteral("file:///home/u/shots/a") << QStringLiteral("/home/u/shots/a.png");
    QTest::newRow("with suffix") << QStringLiteral("file:///home/u/a.jpg") << QStringLiteral("/home/u/a.jpg");
    QTest::newRow("plain path") << QStringLiteral("/tmp/b") << QStringLiteral("/tmp/b.png");
}

void TestScreenShot::localFileName()
{
    QFETCH(QString, given);
    QFETCH(QString, path);
    QCOMPARE(ScreenShot::localFileName(given, QStringLiteral("png")), path);
}

void TestScreenShot::recordingTakesPlannedFramesIntoGif()
{
    ScreenShot shot;
    // The spy has to be connected before the recording starts, or an early end would be missed and
    // the wait would time out.
    QSignalSpy ended(&shot, &ScreenShot::screenRecordObjectName_Notify);
    shot.setRecordFps(10);
    shot.setGifAnimationPara(100, 500);
    shot.startGifAnimation(100, 500);
    QVERIFY(shot.getScreenRecordVisible());
    // The countdown text is there as soon as the start returns, before any event is handled: 500
    // ms reads as 0.5s.
    QCOMPARE(shot.getCountDownText(), QStringLiteral("0.5s"));
    QVERIFY(ended.wait(kPatientWaitMs));
    QVERIFY(!shot.getScreenRecordVisible());
    QVERIFY(shot.getCountDownText().isEmpty());
    QCOMPARE(shot.frameCount(), shot.plannedFrameCount());

    QTemporaryDir dir;
    shot.saveGifAnimation(QUrl::fromLocalFile(dir.filePath(QStringLiteral("rec"))).toString());
    QCOMPARE(shot.frameCount(), 0); // the job has them now
    // The job may already be done here: wait until the recorder let it go.
    QTRY_VERIFY(!shot.pendingGifJob());
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("rec.gif"))).size() > 0);
}

void TestScreenShot::cancelledRecordingOffersNothing()
{
    ScreenShot shot;
    QSignalSpy ended(&shot, &ScreenShot::screenRecordObjectName_Notify);
    // With 10 s planned, the 200 ms wait ends in the middle of the recording, after there was time
    // for a few frames at 50 ms each.
    shot.startGifAnimation(50, 10000);
    QTest::qWait(200);
    shot.stopGifAnimation();
    QVERIFY(!shot.getScreenRecordVisible());
    QCOMPARE(shot.frameCount(), 0);
    QTemporaryDir dir;
    // With no frames left, saving must start no job and create no file.
    shot.saveGifAnimation(dir.filePath(QStringLiteral("none.gif")));
    QVERIFY(!shot.pendingGifJob());
    // Leaves time for a late signal, so that the empty spy proves the cancel was silent.
    QTest::qWait(100);
    QVERIFY(ended.isEmpty());
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("none.gif"))));
}

void TestScreenShot::selectedRegionIsSaved()
{
    ScreenShot shot;
    QSignalSpy shown(&shot, &ScreenShot::screenShotObjectName_Notify);
    shot.grabToImage();
    QCOMPARE(shown.count(), 1);
    const QString grab = QUrl(shot.getImagePath()).toLocalFile();
    QVERIFY(QFileInfo::exists(grab));
    // The file holds the whole screen, so neither the group nor others may read it: both bits must
    // be clear.
    QCOMPARE(QFile::permissions(grab) & (QFile::ReadOther | QFile::ReadGroup), QFileDevice::Permissions());
    // The four numbers are two corners, not a corner and a size: 110 - 10 gives the width 100 and
    // 70 - 20 the height 50.
    shot.captureScreen(10, 20, 110, 70);
    QCOMPARE(shot.captured().size(), QSize(100, 50));
    QTemporaryDir dir;
    QVERIFY(shot.save(QUrl::fromLocalFile(dir.filePath(QStringLiteral("cut"))).toString()));
    QCOMPARE(QImage(dir.filePath(QStringLiteral("cut.png"))).size(), QSize(100, 50));
    QVERIFY(!shot.save(QStringLiteral("/nonexistent-folder/cut.png")));
    shot.setScreenShotVisible(false);
    QVERIFY(!QFileInfo::exists(grab)); // the whole-screen grab is gone
}

QTEST_MAIN(TestScreenShot)
#include "tst_ScreenShot.moc"
