#include <QDir>
#include <QImage>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "io/MyFileDialog.h"
#include "jobs/JobSequence.h"
#include "picture/PreviewPaiter.h"
#include "picture/ScreenShot.h"
#include "slicer/SignalHubPort.h"
#include "slicer/SlicerJob.h"
#include "startup/ProgramStart.h"
#include "view/WindowOpPara.h"

#include <memory>

// The slice preview as a user meets it in the running program: zoom by the
// buttons and the wheel, drag to pan, the magnifying glass, the parameter
// editor of the summary, a screenshot of a region and a recorded animation.
class TestPreviewArea : public QObject
{
    Q_OBJECT
public:
    TestPreviewArea();

private slots:
    void initTestCase();
    void summaryShowsTheSlicedResin();
    void zoomButtonsAndWheelScaleTheLayer();
    void draggingPansTheLayer();
    void magnifierShowsAroundThePointer();
    void editedExposureChangesTheTime();
    void screenshotRegionIsSaved();
    void recordingIsSavedAsGif();

private:
    QQuickItem* item_(const char* name) const;
    void click_(QQuickItem* item);
    QImage shot_(const QString& name);
    void answerDialogWith_(const QString& path);

    QTemporaryDir home;
    std::unique_ptr<ProgramStart> program;
    QQuickWindow* window = nullptr;
    PreviewPaiter* painter = nullptr;
};

TestPreviewArea::TestPreviewArea()
{
    for (const char* kind : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(kind, home.filePath(kind).toUtf8());
}

void TestPreviewArea::initTestCase()
{
    QVERIFY(home.isValid());
    static QByteArray programPath("VOLMIRAX");
    static QByteArray modelPath(VOLMIRAX_FIXTURES "/sample.stl");
    static char* argv[] = {programPath.data(), modelPath.data(), nullptr};
    program = std::make_unique<ProgramStart>();
    QVERIFY(program->start(2, argv, 1.0f));
    window = program->window();
    QVERIFY(window);
    window->resize(1400, 860);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QTRY_VERIFY_WITH_TIMEOUT(item_("sliceButton") && item_("sliceButton")->isVisible(), 20000);
    QTest::qWait(500);
    click_(item_("sliceButton"));
    QTRY_COMPARE_WITH_TIMEOUT(WindowOpPara::getInstance()->uiMode, QString("preview"), 60000);
    QTRY_VERIFY_WITH_TIMEOUT(SlicerJob::getInstance()->sliceDataValid, 60000);
    QTRY_VERIFY_WITH_TIMEOUT(JobSequence::getInstance()->isIdle(), 60000);
    painter = qobject_cast<PreviewPaiter*>(item_("layerPreview"));
    QVERIFY(painter);
    QTRY_VERIFY(painter->isVisible());
}

namespace {
// Items a Repeater made have a visual parent only: search the item tree.
QQuickItem* findItem(QQuickItem* root, const QString& name)
{
    if (root->objectName() == name)
        return root;
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* found = findItem(child, name))
            return found;
    return nullptr;
}
} // namespace

QQuickItem* TestPreviewArea::item_(const char* name) const
{
    const QString wanted = QString::fromLatin1(name);
    if (QQuickItem* item = window->findChild<QQuickItem*>(wanted))
        return item;
    return findItem(window->contentItem(), wanted);
}

void TestPreviewArea::click_(QQuickItem* item)
{
    QVERIFY(item);
    QVERIFY(item->isVisible());
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

QImage TestPreviewArea::shot_(const QString& name)
{
    const QImage image = window->grabWindow();
    const QString folder = qEnvironmentVariable("VOLMIRAX_TEST_SNAPSHOT_DIR");
    if (!folder.isEmpty())
        image.save(QDir(folder).filePath(name));
    return image;
}

void TestPreviewArea::answerDialogWith_(const QString& path)
{
    MyFileDialog::getInstance()->dialogRunner = [path](const MyFileDialog::Request&) {
        return MyFileDialog::Answer{{path}, QString()};
    };
}

// The sample is a 10 mm cube: 1000 mm^3 of resin, 1 ml.
void TestPreviewArea::summaryShowsTheSlicedResin()
{
    QVERIFY2(qAbs(painter->getVolume() - 1.0) < 0.1, qPrintable(QString::number(painter->getVolume())));
    QCOMPARE(painter->getTotalLayer(), SlicerJob::getInstance()->layerCount());
}

void TestPreviewArea::zoomButtonsAndWheelScaleTheLayer()
{
    const double fitted = painter->getViewScale();
    click_(item_("previewZoomIn"));
    QTRY_COMPARE(painter->getViewScale(), fitted / 2);
    click_(item_("previewZoomOut"));
    QTRY_COMPARE(painter->getViewScale(), fitted);
    const QPoint centre = painter->mapToScene(QPointF(painter->width() / 2, painter->height() / 2)).toPoint();
    QWheelEvent wheel(centre, window->mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(window, &wheel);
    QTRY_VERIFY(qAbs(painter->getViewScale() - fitted * 0.95) < 1e-6);
}

void TestPreviewArea::draggingPansTheLayer()
{
    const QPointF before = painter->viewCentre();
    const QPoint from = painter->mapToScene(QPointF(painter->width() / 2, painter->height() / 2)).toPoint();
    const QPoint to = from + QPoint(40, 0);
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(window, from + QPoint(20, 0));
    QTest::mouseMove(window, to);
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, to);
    // The picture follows the pointer: the centre moves the other way.
    QTRY_VERIFY(painter->viewCentre().x() < before.x() - 10);
    QCOMPARE(painter->viewCentre().y(), before.y());
}

void TestPreviewArea::magnifierShowsAroundThePointer()
{
    const QPoint inside = painter->mapToScene(QPointF(painter->width() / 2, painter->height() / 2)).toPoint();
    const QRect lensArea(inside - QPoint(20, 20), QSize(160, 160));
    const QImage without = window->grabWindow().copy(lensArea);
    click_(item_("previewMagnifier"));
    QTRY_VERIFY(SignalHubPort::instance()->getOpenMagnifyingGlass());
    QTest::mouseMove(window, inside + QPoint(-3, -3));
    QTest::mouseMove(window, inside);
    QTest::qWait(200);
    // The lens lies below and right of the pointer and shows the layer
    // enlarged: the picture there changes.
    const QImage with = shot_(QStringLiteral("preview-magnifier.png")).copy(lensArea);
    int changed = 0;
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x)
            changed += with.pixel(x, y) != without.pixel(x, y) ? 1 : 0;
    QVERIFY2(changed > 1000, qPrintable(QString::number(changed)));
    // A click gives the layer the keys; Escape closes the lens.
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, inside);
    QTest::keyClick(window, Qt::Key_Escape);
    QTRY_VERIFY(!SignalHubPort::instance()->getOpenMagnifyingGlass());
}

void TestPreviewArea::editedExposureChangesTheTime()
{
    click_(item_("summaryEditButton"));
    QQuickItem* field = nullptr;
    QTRY_VERIFY((field = item_("summaryField_normalExposureTime")));
    QQuickItem* input = field->findChild<QQuickItem*>(QStringLiteral("input"));
    QVERIFY(input);
    const PreviewPaiter::PrintSummary before = painter->printSummary();
    const QString timeBefore = painter->timeText();
    shot_(QStringLiteral("preview-parameters.png"));
    click_(input);
    QTRY_VERIFY(input->hasActiveFocus());
    QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
    const double exposure = before.normalExposureTime + 10;
    for (const QChar c : QString::number(exposure))
        QTest::keyClick(window, c.toLatin1());
    QTest::keyClick(window, Qt::Key_Return);
    QTRY_COMPARE(painter->printSummary().normalExposureTime, exposure);
    // Ten more seconds on every normal layer.
    const double expected = before.printTimeSeconds + 10.0 * (before.totalLayer - before.bottomLayerCount);
    QVERIFY(qAbs(painter->printSummary().printTimeSeconds - expected) < 1.0);
    QVERIFY(painter->timeText() != timeBefore);
    QQuickItem* shownTime = item_("printTime");
    QVERIFY(shownTime);
    QCOMPARE(shownTime->property("text").toString(), painter->timeText());
    shot_(QStringLiteral("preview-parameters.png"));
}

void TestPreviewArea::screenshotRegionIsSaved()
{
    const QString path = home.filePath(QStringLiteral("region.png"));
    answerDialogWith_(path);
    ScreenShot::getInstance()->grabToImage(); // as the View menu's entry does
    QQuickItem* selection = item_("screenShotSelection");
    QVERIFY(selection);
    QTRY_VERIFY(selection->isVisible());
    QTest::qWait(200);
    const QPoint from(300, 300), to(500, 400);
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(window, QPoint(400, 350));
    QTest::mouseMove(window, to);
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, to);
    QQuickItem* save = item_("screenShotSave");
    QTRY_VERIFY(save && save->isVisible());
    // A box drawn over the region is saved with it.
    click_(item_("annotate_rect"));
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, from + QPoint(20, 20));
    QTest::mouseMove(window, from + QPoint(60, 50));
    QTest::mouseMove(window, from + QPoint(100, 70));
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, from + QPoint(100, 70));
    shot_(QStringLiteral("screenshot-selection.png"));
    click_(save);
    QTRY_VERIFY(QFile::exists(path));
    const QImage saved(path);
    QCOMPARE(saved.size(), QSize(200, 100));
    const QColor edge = saved.pixelColor(20, 45); // on the box's left side
    QVERIFY2(edge.red() > 150 && edge.green() < 100, qPrintable(edge.name()));
    QTRY_VERIFY(!selection->isVisible());
}

void TestPreviewArea::recordingIsSavedAsGif()
{
    const QString path = home.filePath(QStringLiteral("rec.gif"));
    answerDialogWith_(path);
    QQuickItem* capture = item_("screenCapture");
    QVERIFY(capture);
    capture->setProperty("recordPanelOpen", true); // as the View menu's entry does
    QQuickItem* start = nullptr;
    QTRY_VERIFY((start = item_("recordStart")) && start->isVisible());
    ScreenShot::getInstance()->setRecordFps(4);
    QQuickItem* seconds = item_("recordSeconds");
    QVERIFY(seconds);
    seconds->setProperty("value", 1.0);
    click_(start);
    QTRY_VERIFY(item_("recordBar")->isVisible());
    shot_(QStringLiteral("recording-bar.png"));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(path), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(JobSequence::getInstance()->isIdle(), 20000);
    QVERIFY(!item_("recordBar")->isVisible());

    const QString giftext = QStandardPaths::findExecutable(QStringLiteral("giftext"));
    if (giftext.isEmpty())
        QSKIP("giftext (giflib-tools) is not installed");
    QProcess dump;
    dump.start(giftext, {path});
    QVERIFY(dump.waitForFinished(20000));
    QCOMPARE(dump.exitCode(), 0);
    const QString text = QString::fromLatin1(dump.readAllStandardOutput());
    QCOMPARE(text.count(QStringLiteral("Image #")), 4); // 4 frames a second for 1 s
    const QSize frame = WindowOpPara::getInstance()->applicationRect().size();
    QVERIFY2(text.contains(QStringLiteral("Width = %1, Height = %2").arg(frame.width()).arg(frame.height())),
             qPrintable(text.left(400)));
}

QTEST_MAIN(TestPreviewArea)
#include "tst_PreviewArea.moc"
