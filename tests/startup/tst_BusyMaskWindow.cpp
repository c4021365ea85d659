#include <QQuickItem>
#include <QQuickWindow>
#include <QSemaphore>
#include <QTest>

#include <algorithm>
#include <atomic>

#include "common/BinaryStl.h"
#include "common/MouseTarget.h"
#include "common/ProgramUnderTest.h"
#include "core/ModelSet.h"
#include "jobs/Job.h"
#include "jobs/JobSequence.h"
#include "net/CheckUpdate.h"
#include "support/MeshGenerators.h"
#include "view/WindowOpPara.h"

// The busy mask over the window while long work runs: it blocks the
// interface, steps aside for the update dialog, and never covers the Stop
// of the progress box. A long automatic-support run is stopped with a click
// on that Stop.
class TestBusyMaskWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void stopEndsALongAutoSupport();
    void plainMessageIsClosedByItsButton();
    void cleanupTestCase();

private:
    std::atomic<bool> started{false};
    std::atomic<bool> finished{false};
    std::atomic<bool> cancelled{false};
    // The run waits at its first message until the test lets it go on,
    // so that it is still running when Stop is clicked however fast or loaded
    // the machine is.
    std::atomic<bool> held{false};
    QSemaphore goOn;
    ProgramUnderTest program{ProgramUnderTest::kShownSoon | ProgramUnderTest::Opaque};
};

namespace {

bool isInside(QQuickItem* item, QQuickItem* ancestor)
{
    for (QQuickItem* i = item; i; i = i->parentItem())
        if (i == ancestor)
            return true;
    return false;
}

} // namespace

void TestBusyMaskWindow::initTestCase()
{
    QVERIFY(program.home().isValid());
    // A large fine sphere: its underside takes many supports.
    const QString path = program.homePath("ball.stl");
    QVERIFY(writeBinaryStl(path, MeshGenerators::sphere(30, 200, 200)));
    QVERIFY(program.start({path}));
    QVERIFY(program.waitForModels(1));
    QVERIFY(program.waitIdle());
}

// A message shown without progress has its own close button, and no Stop.
void TestBusyMaskWindow::plainMessageIsClosedByItsButton()
{
    WindowOpPara* view = WindowOpPara::getInstance();
    view->setProgressValue(0.0f);
    view->setProgressText(QStringLiteral("The model is larger than the plate."));
    QQuickItem* close = program.item("progressClose");
    QVERIFY(close);
    QTRY_VERIFY(close->isVisible());
    QVERIFY(!program.item("cancelButton")->isVisible());
    program.click(close);
    QTRY_VERIFY(view->progressText.isEmpty());
    QTRY_VERIFY(!close->isVisible());
}

void TestBusyMaskWindow::cleanupTestCase()
{
    program.shutdown();
}

void TestBusyMaskWindow::stopEndsALongAutoSupport()
{
    JobSequence* queue = JobSequence::getInstance();
    // Written on the job thread, for as long as the test object lives.
    connect(queue, &JobSequence::jobStartedSig, this, [this](Job* job) {
        if (job->name != QLatin1String("supportGroup"))
            return;
        // The run's first text and progress have gone to the window before
        // it waits here.
        connect(job, &Job::infoSig, this, [this] {
            if (!held.exchange(true))
                goOn.acquire();
        }, Qt::DirectConnection);
        started = true;
    }, Qt::DirectConnection);
    // However the test ends, the run is not left waiting.
    struct LetGo
    {
        QSemaphore& gate;
        ~LetGo() { gate.release(); }
    } letGo{goOn};
    connect(queue, &JobSequence::jobFinishedSig, this, [this](Job* job) {
        if (job->name == QLatin1String("supportGroup")) {
            cancelled = job->cancelRequested.load();
            finished = true;
        }
    }, Qt::DirectConnection);

    program.chooseFromMenu(QStringLiteral("supportsMenu"), QStringLiteral("autoSupportItem"));
    WindowOpPara* view = WindowOpPara::getInstance();
    QTRY_VERIFY(started && held && view->progressVal > 0);
    QQuickItem* mask = program.item(QStringLiteral("busyMask"));
    QQuickItem* stop = program.item(QStringLiteral("cancelButton"));
    QVERIFY(mask && stop);
    QTRY_VERIFY(mask->isVisible() && stop->isVisible());

    // The update dialog lies above the work: the mask steps aside for it.
    CheckUpdate::getInstance()->setUiVisible(true);
    QTRY_VERIFY(!mask->isVisible());
    CheckUpdate::getInstance()->setUiVisible(false);
    QTRY_VERIFY(mask->isVisible());

    // Elsewhere the mask takes the clicks; on the Stop the button does.
    const QPointF stopCentre = stop->mapToScene(QPointF(stop->width() / 2, stop->height() / 2));
    QQuickItem* root = program.window()->contentItem();
    QCOMPARE(mouseTargetAt(root, QPointF(program.window()->width() / 2, program.window()->height() / 3)), mask);
    QVERIFY(isInside(mouseTargetAt(root, stopCentre), stop));
    QVERIFY(program.frames(2));
    program.shot(QStringLiteral("busy-stop.png"));

    QVERIFY(!finished);
    program.click(stop);
    goOn.release();
    QTRY_VERIFY(finished);
    QVERIFY(cancelled);
    QVERIFY(program.waitIdle());
    QTRY_VERIFY(!mask->isVisible());
    QVERIFY(program.frames(2));
    program.shot(QStringLiteral("busy-stopped.png"));
}

QTEST_MAIN(TestBusyMaskWindow)
#include "tst_BusyMaskWindow.moc"
