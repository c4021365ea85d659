/*
 * Tests both halves of SlicerScreenshots: fitting a picture into a preview size, and capturing one
 * picture per view from the slicing job. The fitting tests draw their own scenes and need no job.
 * The capture tests put a thread in place of the 3D view, which watches the job's request flag,
 * stores a picture coloured by the current view setting and lowers the flag. The view setting and
 * the first-frame flag live in singletons, so each capture test sets what it depends on before it
 * captures.
 */
#include <QTest>

#include "common/PatientWaits.h"
#include "formats/SlicerScreenshots.h"
#include "settings/ConfigSet.h"
#include "slicer/SlicerJob.h"
#include "slicer/SlicerJobPool.h"
#include "view/WindowOpPara.h"

#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <thread>

namespace {
// A background picture with an opaque red block of the given size.
QImage sceneWith(int width, int height, const QRect& block)
{
    // QRect's right and bottom are the last pixels inside it, hence the inclusive loops: QRect(50,
    // 60, 101, 21) fills columns 50 to 150 and rows 60 to 80.
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(SlicerScreenshots::kSceneBackground);
    for (int y = block.top(); y <= block.bottom(); ++y)
        for (int x = block.left(); x <= block.right(); ++x)
            image.setPixel(x, y, qRgb(255, 0, 0));
    return image;
}

int countColour(const QImage& image, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) == colour;
    return n;
}
// Stands in for the 3D view's render pass: answers each raised request with
// a picture whose red channel is the view code the setting asked for.
class FakeRenderPass
{
public:
    explicit FakeRenderPass(SlicerJob& job) : job_(job), thread_([this] { run(); }) {}
    // The thread uses the job by reference, so it has to end before the job does. The tests
    // declare the job first, which destroys this object first.
    ~FakeRenderPass()
    {
        stop_ = true;
        thread_.join();
    }
    int answered() const { return answered_; }

private:
    void run()
    {
        while (!stop_) {
            if (job_.screenshotRequested) {
                // Read when the request is answered, so the colour shows which view was set at
                // that moment.
                const int view = int(ConfigSet::getInstance()->getGlobalConfParaF("slicerScreenshotView", 0));
                QImage picture(8, 8, QImage::Format_ARGB32);
                picture.fill(qRgb(view, 0, 0));
                job_.setScreenshot(picture);
                ++answered_;
                // Lowered last: whoever sees the flag down finds the picture stored and already
                // counted.
                job_.screenshotRequested = false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    SlicerJob& job_;
    std::atomic<bool> stop_{false};
    std::atomic<int> answered_{0};
    // Declared last because members are initialised in this order, and the thread starts reading
    // the others as soon as it is constructed.
    std::thread thread_;
};
} // namespace

// Fitting the captured scene into the preview sizes of the slice files.
class TestSlicerScreenshots : public QObject
{
    Q_OBJECT
private slots:
    void resultHasTheTargetSize_data();
    void resultHasTheTargetSize();
    void wideContentFillsFiveSixths();
    void blackBackground();
    void emptySceneStillGivesAPicture();
    // Taking the pictures from the view.
    void initTestCase();
    void captureTakesOnePicturePerViewInOrder();
    void captureDoesNotWaitForAViewThatNeverPainted();
    void captureOffTheGuiThreadSetsTheViewOnIt();

private:
    QTemporaryDir home;
    // Outlives the jobs, which are locals of the tests and point to it.
    SlicerJobPool pool;
};

void TestSlicerScreenshots::resultHasTheTargetSize_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("116") << 116 << 116;
    QTest::newRow("290") << 290 << 290;
    QTest::newRow("300") << 300 << 300;
}

void TestSlicerScreenshots::resultHasTheTargetSize()
{
    QFETCH(int, width);
    QFETCH(int, height);
    // The block is six times as wide as it is high and the targets are square, so the size must
    // hold whatever shape the content has.
    const QImage fitted = SlicerScreenshots::fitImage(sceneWith(640, 480, QRect(100, 200, 300, 50)), width, height,
                                                      false);
    QCOMPARE(fitted.size(), QSize(width, height));
}

void TestSlicerScreenshots::wideContentFillsFiveSixths()
{
    // Content 101 x 21 pixels: W = 100, H = 20; the canvas is 120 x 120, so
    // the content covers 100 / 120 of the width in the middle.
    const QImage fitted = SlicerScreenshots::fitImage(sceneWith(400, 300, QRect(50, 60, 101, 21)), 120, 120, false);
    QCOMPARE(fitted.size(), QSize(120, 120));
    const int row = 60;
    int first = -1, last = -1;
    for (int x = 0; x < 120; ++x)
        if (qRed(fitted.pixel(x, row)) > 200 && qGreen(fitted.pixel(x, row)) < 60) {
            if (first < 0)
                first = x;
            last = x;
        }
    // A sixth of 120 is 20, which leaves 10 pixels on either side: the content runs from about 10
    // to 109, with one pixel of slack.
    QVERIFY(first >= 9 && first <= 11);
    QVERIFY(last >= 108 && last <= 110);
    QCOMPARE(fitted.pixel(60, 5), SlicerScreenshots::kSceneBackground);
}

void TestSlicerScreenshots::blackBackground()
{
    // A background pixel inside the content's box turns black too.
    QImage scene = sceneWith(200, 200, QRect(40, 40, 100, 100));
    // The hole lies in the middle of the block, so it lands on the centre of the result, where
    // (60, 60) is read; (2, 2) is in the margin.
    for (int y = 80; y < 100; ++y)
        for (int x = 80; x < 100; ++x)
            scene.setPixel(x, y, SlicerScreenshots::kSceneBackground);
    const QImage fitted = SlicerScreenshots::fitImage(scene, 120, 120, true);
    QCOMPARE(countColour(fitted, SlicerScreenshots::kSceneBackground), 0);
    QCOMPARE(fitted.pixel(60, 60), qRgb(0, 0, 0));
    QCOMPARE(fitted.pixel(2, 2), qRgb(0, 0, 0));
}

void TestSlicerScreenshots::emptySceneStillGivesAPicture()
{
    QImage empty(64, 48, QImage::Format_ARGB32);
    empty.fill(SlicerScreenshots::kSceneBackground);
    // Neither source has any content to measure: one is all background, the other a null image
    // without pixels.
    for (const QImage& source : {empty, QImage()}) {
        const QImage fitted = SlicerScreenshots::fitImage(source, 116, 116, true);
        QCOMPARE(fitted.size(), QSize(116, 116));
        QCOMPARE(fitted.pixel(50, 50), qRgb(0, 0, 0));
    }
}

void TestSlicerScreenshots::initTestCase()
{
    // Set before the capture tests first ask for the settings store, so that what is kept under
    // this folder stays out of the user's own configuration.
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
}

void TestSlicerScreenshots::captureTakesOnePicturePerViewInOrder()
{
    // 7 is not among the captured views, so finding it again at the end shows that the capture put
    // the former setting back.
    ConfigSet::getInstance()->setGlobalConfParaF("slicerScreenshotView", 7);
    WindowOpPara::getInstance()->firstFramePainted = true;
    SlicerJob job(&pool);
    FakeRenderPass view(job);
    SlicerScreenshots shots;
    shots.job = &job;
    shots.capture("1,2,3");
    QCOMPARE(shots.viewCount, 3);
    QCOMPARE(shots.pictures.size(), 3);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(qRed(shots.pictures[i].pixel(0, 0)), i + 1);
    QCOMPARE(view.answered(), 3);
    QCOMPARE(ConfigSet::getInstance()->getGlobalConfParaF("slicerScreenshotView", 0), 7.0f);
}

void TestSlicerScreenshots::captureDoesNotWaitForAViewThatNeverPainted()
{
    // No render pass runs in this test, so a capture that waited for an answer would get none. It
    // has to use the picture the job already holds.
    WindowOpPara::getInstance()->firstFramePainted = false;
    SlicerJob job(&pool);
    QImage held(4, 4, QImage::Format_ARGB32);
    held.fill(qRgb(9, 9, 9));
    job.setScreenshot(held);
    SlicerScreenshots shots;
    shots.job = &job;
    shots.capture("0,,2");
    // The empty entry between the commas counts as a view and gets its own picture.
    QCOMPARE(shots.views, QStringList({"0", "", "2"}));
    QCOMPARE(shots.pictures.size(), 3);
    for (const QImage& picture : shots.pictures)
        QCOMPARE(picture, held);
    // The unanswered request is withdrawn, so a later paint does not capture.
    QVERIFY(!job.screenshotRequested);
}

// A save takes its pictures on the job thread. The settings store's change
// announcements reach the interface's listeners on the thread that makes the
// change, so each view setting is made on the GUI thread.
void TestSlicerScreenshots::captureOffTheGuiThreadSetsTheViewOnIt()
{
    ConfigSet* config = ConfigSet::getInstance();
    config->setGlobalConfParaF("slicerScreenshotView", 5);
    WindowOpPara::getInstance()->firstFramePainted = true;
    SlicerJob job(&pool);
    FakeRenderPass view(job);
    std::atomic<int> onGuiThread{0}, elsewhere{0};
    QObject listener;
    // A direct connection runs the lambda on the thread that emits the signal, so the current
    // thread tells where the setting was changed. A queued one would run on the listener's thread
    // and hide it.
    connect(config, &ConfigSet::globalConfChangedSig, &listener,
            [&](const QString& key) {
                if (key == QLatin1String("slicerScreenshotView"))
                    ++(QThread::currentThread() == qApp->thread() ? onGuiThread : elsewhere);
            },
            Qt::DirectConnection);
    SlicerScreenshots shots;
    shots.job = &job;
    std::atomic<bool> captured{false};
    std::thread saving([&] {
        shots.capture("1,2");
        captured = true;
    });
    // Waits with the event loop running, so that work handed to the GUI thread gets done; joining
    // straight away would block it.
    const bool done = QTest::qWaitFor([&] { return captured.load(); }, kPatientWaitMs);
    // Joined before the check, because a failing QVERIFY returns, and destroying a thread that is
    // still joinable ends the program.
    saving.join();
    QVERIFY(done);
    QCOMPARE(shots.pictures.size(), 2);
    QCOMPARE(qRed(shots.pictures[1].pixel(0, 0)), 2);
    QCOMPARE(elsewhere.load(), 0);
    // One change for each of the two views and one to put 5 back; the 5 set at the start came
    // before the connection.
    QCOMPARE(onGuiThread.load(), 3);
    QCOMPARE(config->getGlobalConfParaF("slicerScreenshotView", 0), 5.0f);
}

QTEST_MAIN(TestSlicerScreenshots)
#include "tst_SlicerScreenshots.moc"
