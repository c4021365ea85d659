#include <QQuickItem>
#include <QQuickWindow>
#include <QSemaphore>
#include <QTest>
#include <QThread>

#include "common/BinaryStl.h"
#include "common/ProgramUnderTest.h"
#include "core/ModelSet.h"
#include "jobs/Job.h"
#include "jobs/JobSequence.h"
#include "scene/QmlSignalProxy.h"
#include "support/MeshGenerators.h"
#include "ui/MyMessageDialog.h"
#include "view/WindowOpPara.h"


// The figures of the status bar as a user reads them: a triangle count of a
// million written out in full, no "0.00 ml" between opening a model and its
// measured volume, and, with supports, one volume in the status bar and the
// print summary.
class TestStatusBarFiguresWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void aMillionTrianglesAreWrittenInFull();
    void arrivingModelShowsNoFigure();
    void openedModelShowsNoZeroVolume();
    void supportsCountInTheOneVolume();

private:
    QString text_(const char* name) const { return program.item(name)->property("text").toString(); }
    void openModel_(const QString& path);
    void awaitMeasuredModel_();
    void emptyPlate_();

    ProgramUnderTest program;
};

namespace {
QString volumeText(double mm3)
{
    return QStringLiteral("Volume: %1 ml").arg(mm3 / 1000.0, 0, 'f', 2);
}
} // namespace

void TestStatusBarFiguresWindow::initTestCase()
{
    QVERIFY(program.start());
    QVERIFY(program.waitIdle());
}

void TestStatusBarFiguresWindow::cleanupTestCase()
{
    program.shutdown();
}

void TestStatusBarFiguresWindow::openModel_(const QString& path)
{
    const int before = ProgramUnderTest::liveModels();
    ProgramUnderTest::answerFileDialogWith(path);
    program.click(program.item("openButton"));
    QVERIFY(program.waitForModels(before + 1));
    QVERIFY(program.waitProgressGone());
}

// Until the bar shows the opened model's measured volume. The window takes
// the model in a frame after its load: until then no measurement of it runs.
void TestStatusBarFiguresWindow::awaitMeasuredModel_()
{
    const QmlSignalProxy* figures = QmlSignalProxy::getInstance();
    QTRY_VERIFY(figures->getModelVolume() > 0 && !figures->getVolumeMeasuring());
    QTRY_COMPARE(text_("modelVolume"), volumeText(figures->getModelVolume()));
}

void TestStatusBarFiguresWindow::emptyPlate_()
{
    QVERIFY(program.waitProgressGone());
    if (ModelSet::getInstance()->count() == 0)
        return;
    program.chooseFromMenu(QStringLiteral("fileMenu"), QStringLiteral("newProjectItem"));
    program.answerMessageBox(QStringLiteral("Whether to save the current project?"), "messageNo");
    QTRY_COMPARE(ModelSet::getInstance()->count(), 0);
    QVERIFY(program.waitProgressGone());
}

void TestStatusBarFiguresWindow::aMillionTrianglesAreWrittenInFull()
{
    emptyPlate_();
    // 2 × 1001 × 500 = 1,001,000 triangles.
    const QString path = program.homePath(QStringLiteral("dense-sphere.stl"));
    QVERIFY(writeBinaryStl(path, MeshGenerators::sphere(30, 501, 1001)));
    openModel_(path);
    QTRY_COMPARE(text_("triangleCount"), QStringLiteral("Triangles: 1,001,000"));
    QVERIFY(program.frames(2));
    program.shot(QStringLiteral("status-million-triangles.png"));
}

namespace {

// Stands in the job queue, holding it until released: what the window
// queues behind it (the volume measurement) waits.
struct QueueHold : Job
{
    QSemaphore release;
    void exec() override { release.acquire(); }
};

// Holds the job queue from the moment the loaded model joins the plate,
// before the window has measured it, until released. Going out of scope
// releases it, so a failed check cannot leave the job thread held.
struct ModelArrivalHold : QObject
{
    QSemaphore arrived;
    QueueHold queue;
    bool onGuiThread = false;
    ModelArrivalHold()
    {
        connect(WindowOpPara::getInstance(), &WindowOpPara::modelLoaded_Sig, this, [this](Model*) {
            // The scene is the GUI thread's: the load's model joins it there.
            onGuiThread = QThread::currentThread() == qApp->thread();
            JobSequence::getInstance()->addJob(&queue);
            arrived.release();
        }, Qt::DirectConnection);
    }
    ~ModelArrivalHold() override
    {
        disconnect(WindowOpPara::getInstance(), nullptr, this, nullptr);
        queue.release.release();
        // The queue lets go of the hold before it goes.
        if (!QTest::qWaitFor([] { return JobSequence::getInstance()->isIdle(); }, kWindowWaitMs))
            qWarning("the jobs did not end after the hold let go of the queue");
        QCoreApplication::sendPostedEvents();
    }
};

} // namespace

// The frames drawn while a loaded model stands on the plate and the window
// has not measured it yet: the empty plate's figure would sit beside it.
void TestStatusBarFiguresWindow::arrivingModelShowsNoFigure()
{
    emptyPlate_();
    QTRY_COMPARE(text_("modelVolume"), QStringLiteral("Volume: 0.00 ml"));
    {
        ModelArrivalHold hold;
        ProgramUnderTest::answerFileDialogWith(QStringLiteral(VOLMIRAX_FIXTURES "/sample.stl"));
        program.click(program.item("openButton"));
        QVERIFY(QTest::qWaitFor([&hold] { return hold.arrived.tryAcquire(); }, kWindowWaitMs));
        QVERIFY(hold.onGuiThread);
        QCOMPARE(ModelSet::getInstance()->count(), 1);
        QVERIFY(program.frames(2));
        QCOMPARE(text_("modelVolume"), QStringLiteral("Volume: …"));
    }
    QVERIFY(program.waitProgressGone());
    awaitMeasuredModel_();
}

// What the bar shows at each frame from the model's arrival on the plate
// until its volume is measured.
void TestStatusBarFiguresWindow::openedModelShowsNoZeroVolume()
{
    emptyPlate_();
    QTRY_COMPARE(text_("modelVolume"), QStringLiteral("Volume: 0.00 ml")); // an empty plate
    QStringList shown;
    QQuickItem* label = program.item("modelVolume");
    const QMetaObject::Connection watch =
        connect(program.window(), &QQuickWindow::afterAnimating, this, [&shown, label] {
            if (ModelSet::getInstance()->count() == 0)
                return;
            const QString text = label->property("text").toString();
            if (shown.isEmpty() || shown.last() != text)
                shown << text;
        });
    openModel_(QStringLiteral(VOLMIRAX_FIXTURES "/sample.stl"));
    awaitMeasuredModel_();
    const QmlSignalProxy* figures = QmlSignalProxy::getInstance();
    QVERIFY(program.frames(2));
    disconnect(watch);
    program.shot(QStringLiteral("status-volume-after-open.png"));
    QVERIFY(figures->getModelVolume() > 0);
    QVERIFY2(!shown.contains(QStringLiteral("Volume: 0.00 ml")), qPrintable(shown.join(" | ")));
}

// After Auto support the supports count in the bar's volume, as in its
// cost; in the preview the bar and the print summary give the same figure.
void TestStatusBarFiguresWindow::supportsCountInTheOneVolume()
{
    QCOMPARE(ModelSet::getInstance()->count(), 1);
    program.chooseFromMenu(QStringLiteral("supportsMenu"), QStringLiteral("autoSupportItem"));
    QTRY_VERIFY(WindowOpPara::getInstance()->isSupportMode);
    QVERIFY(program.waitProgressGone());
    // A note on the run (points it could not support) is closed as a user
    // closes it.
    if (MyMessageDialog::getInstance()->getVisible()) {
        auto* boxWindow = program.window()->findChild<QQuickWindow*>(QStringLiteral("messageBox"));
        QVERIFY(boxWindow && QTest::qWaitForWindowExposed(boxWindow, kPatientWaitMs));
        program.click(ProgramUnderTest::findInTree(boxWindow->contentItem(), "messageYes"));
        QTRY_VERIFY(!MyMessageDialog::getInstance()->getVisible());
    }
    const QmlSignalProxy* figures = QmlSignalProxy::getInstance();
    QTRY_VERIFY(figures->getSupportVolume() > 0 && !figures->getVolumeMeasuring());
    QTRY_COMPARE(text_("modelVolume"), volumeText(figures->getModelVolume() + figures->getSupportVolume()));
    QVERIFY(program.frames(2));
    program.shot(QStringLiteral("status-volume-with-supports.png"));

    program.chooseFromMenu(QStringLiteral("supportsMenu"), QStringLiteral("supportModeItem"));
    QTRY_VERIFY(!WindowOpPara::getInstance()->isSupportMode);
    QVERIFY(program.waitProgressGone());
    program.slice();
    QQuickItem* painter = program.item("layerPreview");
    QVERIFY(painter);
    QTRY_VERIFY(painter->property("bVolumeValid").toBool());
    const double summaryMl = painter->property("volume").toDouble();
    QVERIFY(summaryMl > figures->getModelVolume() / 1000.0);
    QTRY_COMPARE(text_("modelVolume"), QStringLiteral("Volume: %1 ml").arg(summaryMl, 0, 'f', 2));
    QVERIFY(program.frames(2));
    program.shot(QStringLiteral("status-volume-in-preview.png"));
    program.click(program.item("backButton"));
    QTRY_COMPARE(WindowOpPara::getInstance()->uiMode, QStringLiteral("model"));
}

QTEST_MAIN(TestStatusBarFiguresWindow)
#include "tst_StatusBarFiguresWindow.moc"
