/*
 * Drives the whole program through its window and checks what a user would get, by reading back
 * the items, the grabbed window picture and the saved files. One run is started and sliced before
 * the first test and shared by the others. Qt Test calls the slots in the order they are declared,
 * so the wheel's zoom, the pan and the edited exposure stay in force for the tests that follow.
 * Input goes in as events at window coordinates, and as the program answers through the event
 * loop, results are mostly awaited with the QTRY macros instead of being read at once.
 */
#include <QImage>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTest>

#include "common/ProgramUnderTest.h"
#include "picture/PreviewPaiter.h"
#include "picture/ScreenShot.h"
#include "slicer/SignalHubPort.h"
#include "slicer/SlicerJob.h"
#include "view/WindowOpPara.h"


// The slice preview as a user meets it in the running program: zoom by the
// buttons and the wheel, drag to pan, the magnifying glass, the parameter
// editor of the summary, a screenshot of a region and a recorded animation.
class TestPreviewArea : public QObject
{
    Q_OBJECT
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
    // Lives as long as the test object, so the items looked up in it serve every test. The painter
    // below points into its scene and is not owned here.
    ProgramUnderTest program{ProgramUnderTest::Visible};
    PreviewPaiter* painter = nullptr;
};

// A missing item and one of another type both leave painter null. A failed check here keeps the
// tests from running at all, which is why they use painter without testing it again.
void TestPreviewArea::initTestCase()
{
    QVERIFY(program.startAndSlice({VOLMIRAX_FIXTURES "/sample.stl"}));
    painter = qobject_cast<PreviewPaiter*>(program.item("layerPreview"));
    QVERIFY(painter);
}

// The sample is a 10 mm cube: 1000 mm^3 of resin, 1 ml.
void TestPreviewArea::summaryShowsTheSlicedResin()
{
    QVERIFY2(qAbs(painter->getVolume() - 1.0) < 0.1, qPrintable(QString::number(painter->getVolume())));
    QCOMPARE(painter->getTotalLayer(), SlicerJob::getInstance()->layerCount());
}

// The view scale counts layer pixels per unit on screen, so zooming in makes it smaller. From a
// fitted scale of 2, the first button gives 1, the second gives 2 again and one wheel notch
// forward gives 1.9. The second click has to restore the fitted scale, because the wheel's result
// is worked out from it.
void TestPreviewArea::zoomButtonsAndWheelScaleTheLayer()
{
    const double fitted = painter->getViewScale();
    program.click(program.item("previewZoomIn"));
    QTRY_COMPARE(painter->getViewScale(), fitted / 2);
    program.click(program.item("previewZoomOut"));
    QTRY_COMPARE(painter->getViewScale(), fitted);
    const QPoint centre = painter->mapToScene(QPointF(painter->width() / 2, painter->height() / 2)).toPoint();
    QQuickWindow* window = program.window();
    // The event goes to the window, which hands it on by position, so the item's centre is first
    // mapped into the scene.
    QWheelEvent wheel(centre, window->mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(window, &wheel);
    QTRY_VERIFY(qAbs(painter->getViewScale() - fitted * 0.95) < 1e-6);
}

// The drag is purely sideways, which keeps the axes apart: x must move by more than 10, while y
// must stay as it was.
void TestPreviewArea::draggingPansTheLayer()
{
    const QPointF before = painter->viewCentre();
    const QPoint from = painter->mapToScene(QPointF(painter->width() / 2, painter->height() / 2)).toPoint();
    const QPoint to = from + QPoint(40, 0);
    QTest::mousePress(program.window(), Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(program.window(), from + QPoint(20, 0));
    QTest::mouseMove(program.window(), to);
    QTest::mouseRelease(program.window(), Qt::LeftButton, Qt::NoModifier, to);
    // The picture follows the pointer: the centre moves the other way.
    QTRY_VERIFY(painter->viewCentre().x() < before.x() - 10);
    QCOMPARE(painter->viewCentre().y(), before.y());
}

void TestPreviewArea::magnifierShowsAroundThePointer()
{
    const QPoint inside = painter->mapToScene(QPointF(painter->width() / 2, painter->height() / 2)).toPoint();
    // The compared square starts 20 pixels up and left of the pointer and reaches 140 beyond it,
    // over the side where the lens opens. It is grabbed before the lens is switched on.
    const QRect lensArea(inside - QPoint(20, 20), QSize(160, 160));
    const QImage without = program.window()->grabWindow().copy(lensArea);
    program.click(program.item("previewMagnifier"));
    QTRY_VERIFY(SignalHubPort::instance()->getOpenMagnifyingGlass());
    QTest::mouseMove(program.window(), inside + QPoint(-3, -3));
    QTest::mouseMove(program.window(), inside);
    QTest::qWait(200);
    // The lens lies below and right of the pointer and shows the layer
    // enlarged: the picture there changes.
    const QImage with = program.shot(QStringLiteral("preview-magnifier.png")).copy(lensArea);
    int changed = 0;
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x)
            changed += with.pixel(x, y) != without.pixel(x, y) ? 1 : 0;
    // The square holds 160 x 160 = 25600 pixels, so the limit asks for about 4 percent of them.
    // Flat parts of the layer can look the same when enlarged and do not count as changed.
    QVERIFY2(changed > 1000, qPrintable(QString::number(changed)));
    // A click gives the layer the keys; Escape closes the lens.
    QTest::mouseClick(program.window(), Qt::LeftButton, Qt::NoModifier, inside);
    QTest::keyClick(program.window(), Qt::Key_Escape);
    QTRY_VERIFY(!SignalHubPort::instance()->getOpenMagnifyingGlass());
}

void TestPreviewArea::editedExposureChangesTheTime()
{
    program.click(program.item("summaryEditButton"));
    QQuickItem* field = nullptr;
    // The field need not exist right after the click, so the lookup is part of the condition and
    // is repeated until it finds an item.
    QTRY_VERIFY((field = program.item("summaryField_normalExposureTime")));
    QQuickItem* input = field->findChild<QQuickItem*>(QStringLiteral("input"));
    QVERIFY(input);
    const PreviewPaiter::PrintSummary before = painter->printSummary();
    const QString timeBefore = painter->timeText();
    program.shot(QStringLiteral("preview-parameters.png"));
    const double exposure = before.normalExposureTime + 10;
    program.typeInto(input, QString::number(exposure));
    QTRY_COMPARE(painter->printSummary().normalExposureTime, exposure);
    // Ten more seconds on every normal layer.
    const double expected = before.printTimeSeconds + 10.0 * (before.totalLayer - before.bottomLayerCount);
    QVERIFY(qAbs(painter->printSummary().printTimeSeconds - expected) < 1.0);
    QVERIFY(painter->timeText() != timeBefore);
    QQuickItem* shownTime = program.item("printTime");
    QVERIFY(shownTime);
    QCOMPARE(shownTime->property("text").toString(), painter->timeText());
    program.shot(QStringLiteral("preview-parameters.png"));
}

void TestPreviewArea::screenshotRegionIsSaved()
{
    const QString path = program.homePath(QStringLiteral("region.png"));
    // The answer is laid down ahead of the save click, as nobody is there to fill in a file
    // dialog.
    ProgramUnderTest::answerFileDialogWith(path);
    ScreenShot::getInstance()->grabToImage(); // as the View menu's entry does
    QQuickItem* selection = program.item("screenShotSelection");
    QVERIFY(selection);
    QTRY_VERIFY(selection->isVisible());
    QTest::qWait(200);
    const QPoint from(300, 300), to(500, 400);
    QTest::mousePress(program.window(), Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(program.window(), QPoint(400, 350));
    QTest::mouseMove(program.window(), to);
    QTest::mouseRelease(program.window(), Qt::LeftButton, Qt::NoModifier, to);
    QQuickItem* save = program.item("screenShotSave");
    QTRY_VERIFY(save && save->isVisible());
    // A box drawn over the region is saved with it.
    program.click(program.item("annotate_rect"));
    QTest::mousePress(program.window(), Qt::LeftButton, Qt::NoModifier, from + QPoint(20, 20));
    QTest::mouseMove(program.window(), from + QPoint(60, 50));
    QTest::mouseMove(program.window(), from + QPoint(100, 70));
    QTest::mouseRelease(program.window(), Qt::LeftButton, Qt::NoModifier, from + QPoint(100, 70));
    program.shot(QStringLiteral("screenshot-selection.png"));
    program.click(save);
    QTRY_VERIFY(QFile::exists(path));
    const QImage saved(path);
    QCOMPARE(saved.size(), QSize(200, 100));
    // The saved picture begins at the region's corner, so the box drawn from (20, 20) to (100, 70)
    // has its left side at x = 20, and y = 45 is halfway down it. The colour limits ask for a
    // clear red without fixing its shade.
    const QColor edge = saved.pixelColor(20, 45); // on the box's left side
    QVERIFY2(edge.red() > 150 && edge.green() < 100, qPrintable(edge.name()));
    QTRY_VERIFY(!selection->isVisible());
}

void TestPreviewArea::recordingIsSavedAsGif()
{
    const QString path = program.homePath(QStringLiteral("rec.gif"));
    ProgramUnderTest::answerFileDialogWith(path);
    QQuickItem* capture = program.item("screenCapture");
    QVERIFY(capture);
    capture->setProperty("recordPanelOpen", true); // as the View menu's entry does
    QQuickItem* start = nullptr;
    QTRY_VERIFY((start = program.item("recordStart")) && start->isVisible());
    ScreenShot::getInstance()->setRecordFps(4);
    QQuickItem* seconds = program.item("recordSeconds");
    QVERIFY(seconds);
    seconds->setProperty("value", 1.0);
    program.click(start);
    QTRY_VERIFY(program.item("recordBar")->isVisible());
    program.shot(QStringLiteral("recording-bar.png"));
    QTRY_VERIFY(QFile::exists(path));
    // A file can exist before its last frame is written, so the frames are looked at only once the
    // program is idle.
    QVERIFY(program.waitIdle());
    QVERIFY(!program.item("recordBar")->isVisible());

    const QString giftext = QStandardPaths::findExecutable(QStringLiteral("giftext"));
    // The checks above need no outside tool; the skip gives up only the count and the size of the
    // frames.
    if (giftext.isEmpty())
        QSKIP("giftext (giflib-tools) is not installed");
    QProcess dump;
    dump.start(giftext, {path});
    QVERIFY(dump.waitForFinished(kPatientWaitMs));
    QCOMPARE(dump.exitCode(), 0);
    const QString text = QString::fromLatin1(dump.readAllStandardOutput());
    QCOMPARE(text.count(QStringLiteral("Image #")), 4); // 4 frames a second for 1 s
    const QSize frame = WindowOpPara::getInstance()->applicationRect().size();
    QVERIFY2(text.contains(QStringLiteral("Width = %1, Height = %2").arg(frame.width()).arg(frame.height())),
             qPrintable(text.left(400)));
}

QTEST_MAIN(TestPreviewArea)
#include "tst_PreviewArea.moc"
