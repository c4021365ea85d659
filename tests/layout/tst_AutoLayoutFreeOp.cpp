#include <QSignalSpy>
#include <QTest>

#include <QMatrix4x4>
#include <QMutexLocker>
#include <QThread>

#include <atomic>
#include <cmath>
#include <thread>

#include "core/GuiRenderLock.h"
#include "core/MeshElement.h"
#include "core/Model.h"
#include "core/ViewStatePort.h"
#include "core/ModelSet.h"
#include "common/JobThreadGate.h"
#include "layout/AutoLayoutFreeOp.h"
#include "core/MeshIterator.h"
#include "layout/support/ModelScene.h"
#include "support/SupportPart.h"
#include "settings/CurrentMachinePara.h"
#include "tools/ToolsProxy.h"
#include "view/WindowOpPara.h"

namespace {

QVector3D pos(Model* m)
{
    return m->_m_position;
}

// What a frame draws of a model: its placement, and its vertices as the
// render pass reads them, under the model's lock.
QVector<float> drawnOf(const Model* m)
{
    QMatrix4x4 placement;
    m->getModelMatrix(placement);
    QVector<float> drawn(placement.constData(), placement.constData() + 16);
    QMutexLocker lock(&m->_m_mutex);
    for (const MeshElement* element : m->_m_mesh.elements)
        for (const QVector3D& v : element->_m_vertexDat)
            drawn << v.x() << v.y() << v.z();
    return drawn;
}
} // namespace

class TestAutoLayoutFreeOp : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanupTestCase();
    void otherTypesAreRefused();
    void methodsLayOutEveryModel_data();
    void methodsLayOutEveryModel();
    void undoReturnsToBeforeEachRecordedRun();
    void undoSkipsTheUnrecordedRunsThatFollowed();
    void undoWhileQueuedLeavesModelsAlone();
    void historyStepsBehindALongJob_data();
    void historyStepsBehindALongJob();
    void modelDeletedWhileQueuedIsLeftAlone();
    void modelFreedWhileQueuedWaitsForTheJob();
    void tooLargeModelIsParkedAndReported();
    void fitNoteGoesOnceAllFit_data();
    void fitNoteGoesOnceAllFit();
    void archesAreTurnedToNest();
    void supportsOfATurnedArchStayOnIt();
    void frameNeverSeesTheBakeHalfDone();

private:
    Model* a = nullptr;
    Model* b = nullptr;
    Model* c = nullptr;
};

void TestAutoLayoutFreeOp::init()
{
    modelscene::clear();
    CurrentMachinePara* m = CurrentMachinePara::getInstance();
    m->machineWidth = 120;
    m->machineDepth = 68;
    m->autoLayoutMinDistance = 2;
    a = modelscene::addBox(QVector3D(20, 10, 5));
    b = modelscene::addBox(QVector3D(10, 10, 5));
    c = modelscene::addBox(QVector3D(15, 12, 5));
}

void TestAutoLayoutFreeOp::cleanupTestCase()
{
    modelscene::clear();
}

void TestAutoLayoutFreeOp::otherTypesAreRefused()
{
    const int records = ToolsProxy::getInstance()->history().size();
    ToolsProxy::getInstance()->doOperation("autoLayout", "Method", "Centered");
    ToolsProxy::getInstance()->doOperation("autoLayout", "", "Centered");
    QVERIFY(modelscene::waitForJobs());
    QCOMPARE(ToolsProxy::getInstance()->history().size(), records);
    QCOMPARE(pos(a), QVector3D(0, 0, 2.5));
}

void TestAutoLayoutFreeOp::methodsLayOutEveryModel_data()
{
    QTest::addColumn<QString>("method");
    for (const char* m : {"X-Side", "Y-Side", "Centered", "Default", "default", ""})
        QTest::newRow(m[0] ? m : "empty") << QString(m);
}

void TestAutoLayoutFreeOp::methodsLayOutEveryModel()
{
    QFETCH(QString, method);
    QSignalSpy redraw(WindowOpPara::getInstance(), &WindowOpPara::updateRequestSig);
    ToolsProxy::getInstance()->doOperation("autoLayout", "method", method);
    QVERIFY(modelscene::waitForJobs());
    QVERIFY(!redraw.isEmpty());
    for (Model* m : {a, b, c}) {
        QVector3D lo, hi;
        modelscene::placedBox(m, lo, hi);
        QVERIFY2(lo.x() >= -60 && hi.x() <= 60 && lo.y() >= -34 && hi.y() <= 34, qPrintable(method));
        QVERIFY(!(std::fabs(pos(m).x()) < 1e-5f && std::fabs(pos(m).y()) < 1e-5f));
    }
    QVERIFY(modelscene::apart(a, b, 2) && modelscene::apart(a, c, 2) && modelscene::apart(b, c, 2));
    ToolsProxy::getInstance()->undoOperation();
    for (Model* m : {a, b, c})
        QCOMPARE(pos(m), QVector3D(0, 0, 2.5));
}

void TestAutoLayoutFreeOp::undoReturnsToBeforeEachRecordedRun()
{
    ToolsProxy::getInstance()->doOperation("autoLayout", "method", "X-Side");
    QVERIFY(modelscene::waitForJobs());
    const QVector3D afterFirst[3] = {pos(a), pos(b), pos(c)};
    ToolsProxy::getInstance()->doOperation("autoLayout", "method", "Y-Side");
    QVERIFY(modelscene::waitForJobs());
    QVERIFY(pos(a) != afterFirst[0] || pos(b) != afterFirst[1]);
    ToolsProxy::getInstance()->undoOperation();
    QCOMPARE(pos(a), afterFirst[0]);
    QCOMPARE(pos(b), afterFirst[1]);
    QCOMPARE(pos(c), afterFirst[2]);
    ToolsProxy::getInstance()->undoOperation();
    for (Model* m : {a, b, c})
        QCOMPARE(pos(m), QVector3D(0, 0, 2.5));
    // Redo lays the scene out again with the recorded method.
    ToolsProxy::getInstance()->redoOperation();
    QVERIFY(modelscene::waitForJobs());
    QCOMPARE(pos(a), afterFirst[0]);
}

void TestAutoLayoutFreeOp::undoSkipsTheUnrecordedRunsThatFollowed()
{
    ToolsProxy::getInstance()->doOperation("autoLayout", "method", "Centered");
    QVERIFY(modelscene::waitForJobs());
    // A load: the program's own Default run places the new model.
    Model* d = modelscene::addBox(QVector3D(8, 8, 5));
    ToolsProxy::getInstance()->doOperation("autoLayout", "method", "Default", false);
    QVERIFY(modelscene::waitForJobs());
    const QVector3D placedD = pos(d);
    QVERIFY(!(std::fabs(placedD.x()) < 1e-5f && std::fabs(placedD.y()) < 1e-5f));
    ToolsProxy::getInstance()->undoOperation();
    // The laid out models go back to where the recorded run found them;
    // the one loaded later keeps its place.
    for (Model* m : {a, b, c})
        QCOMPARE(pos(m), QVector3D(0, 0, 2.5));
    QCOMPARE(pos(d), placedD);
}

void TestAutoLayoutFreeOp::undoWhileQueuedLeavesModelsAlone()
{
    ToolsProxy::getInstance()->doOperation("autoLayout", "method", "Centered");
    ToolsProxy::getInstance()->undoOperation();
    QVERIFY(modelscene::waitForJobs());
    for (Model* m : {a, b, c})
        QCOMPARE(pos(m), QVector3D(0, 0, 2.5));
}

void TestAutoLayoutFreeOp::historyStepsBehindALongJob_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<bool>("laidOut");
    QTest::newRow("do undo") << "u" << false;
    QTest::newRow("do undo redo") << "ur" << true;
    QTest::newRow("do undo redo undo") << "uru" << false;
    QTest::newRow("do undo redo undo redo") << "urur" << true;
}

// Every step is taken while the run's job still waits behind another one:
// the scene ends as the history says, laid out once at most, and an undo
// afterwards finds the places from before the run.
void TestAutoLayoutFreeOp::historyStepsBehindALongJob()
{
    QFETCH(QString, steps);
    QFETCH(bool, laidOut);
    JobThreadGate gate;
    QVERIFY(gate.close());
    ToolsProxy::getInstance()->doOperation("autoLayout", "method", "Centered");
    for (QChar step : steps) {
        if (step == QLatin1Char('u'))
            ToolsProxy::getInstance()->undoOperation();
        else
            ToolsProxy::getInstance()->redoOperation();
    }
    gate.open();
    QVERIFY(modelscene::waitForJobs());
    const bool moved = pos(a) != QVector3D(0, 0, 2.5) || pos(b) != QVector3D(0, 0, 2.5);
    QCOMPARE(moved, laidOut);
    if (laidOut) {
        QVERIFY(modelscene::apart(a, b, 2) && modelscene::apart(a, c, 2) && modelscene::apart(b, c, 2));
        ToolsProxy::getInstance()->undoOperation();
        QVERIFY(modelscene::waitForJobs());
    }
    for (Model* m : {a, b, c})
        QCOMPARE(pos(m), QVector3D(0, 0, 2.5));
}

void TestAutoLayoutFreeOp::modelDeletedWhileQueuedIsLeftAlone()
{
    ToolsProxy::getInstance()->doOperation("autoLayout", "method", "Centered");
    b->markDeleted();
    QVERIFY(modelscene::waitForJobs());
    QCOMPARE(pos(b), QVector3D(0, 0, 2.5));
    QVERIFY(modelscene::apart(a, c, 2));
}

// An undo that frees models (Mirror's kept copies) while the layout waits
// in the queue: the job would read the freed model on its thread.
void TestAutoLayoutFreeOp::modelFreedWhileQueuedWaitsForTheJob()
{
    ModelSet* scene = ModelSet::getInstance();
    JobThreadGate gate;
    QVERIFY(gate.close());
    ToolsProxy::getInstance()->doOperation("autoLayout", "method", "Centered");
    b->markDeleted();
    scene->deleteMarkedModels();
    const bool keptForTheJob = scene->contains(b);
    gate.open();
    QVERIFY(keptForTheJob);
    QVERIFY(modelscene::waitForJobs());
    QVERIFY(modelscene::apart(a, c, 2));
    QTRY_VERIFY(!scene->contains(b));
    QCOMPARE(scene->count(), 2);
}

void TestAutoLayoutFreeOp::tooLargeModelIsParkedAndReported()
{
    Model* huge = modelscene::addBox(QVector3D(300, 40, 5));
    ToolsProxy::getInstance()->doOperation("autoLayout", "method", "Centered");
    QVERIFY(modelscene::waitForJobs());
    QVector3D lo, hi;
    modelscene::placedBox(huge, lo, hi);
    // Beside the plate: behind its back edge.
    QVERIFY(lo.y() >= 34);
    QVERIFY(WindowOpPara::getInstance()->getProgressText().contains("did not fit"));
    QVERIFY(modelscene::apart(a, b, 2) && modelscene::apart(a, c, 2) && modelscene::apart(b, c, 2));
}

void TestAutoLayoutFreeOp::fitNoteGoesOnceAllFit_data()
{
    QTest::addColumn<QString>("shownSince");
    QTest::newRow("the note still shown") << QString();
    QTest::newRow("another text since") << QStringLiteral("Saved.");
}

// The box too large for the plate taken away, the next layout places every
// model: its note on a parked model goes, a text shown after it stays.
void TestAutoLayoutFreeOp::fitNoteGoesOnceAllFit()
{
    QFETCH(QString, shownSince);
    ModelSet* scene = ModelSet::getInstance();
    modelscene::addBox(QVector3D(300, 40, 5));
    ToolsProxy::getInstance()->doOperation("autoLayout", "method", "Centered");
    QVERIFY(modelscene::waitForJobs());
    WindowOpPara* view = WindowOpPara::getInstance();
    QVERIFY(view->getProgressText().contains("did not fit"));
    if (!shownSince.isEmpty())
        view->setProgressText(shownSince);
    for (Model* model : scene->models())
        if (model->_m_boxSize.x() > 200)
            model->markDeleted();
    scene->deleteMarkedModels();
    ToolsProxy::getInstance()->doOperation("autoLayout", "method", "Centered");
    QVERIFY(modelscene::waitForJobs());
    QCOMPARE(view->getProgressText(), shownSince);
}

void TestAutoLayoutFreeOp::archesAreTurnedToNest()
{
    modelscene::clear();
    Model* u1 = modelscene::addU(24, 20, 5);
    Model* u2 = modelscene::addU(24, 20, 5);
    ToolsProxy::getInstance()->doOperation("autoLayout", "method", "X-Side");
    QVERIFY(modelscene::waitForJobs());
    // One of the two arches stands turned half a turn, nested into the other.
    const int turned = int(!u1->_m_rotationMatrix.isIdentity()) + int(!u2->_m_rotationMatrix.isIdentity());
    QCOMPARE(turned, 1);
    QVector3D lo1, hi1, lo2, hi2;
    modelscene::placedBox(u1, lo1, hi1);
    modelscene::placedBox(u2, lo2, hi2);
    QVERIFY(lo1.y() < hi2.y() && lo2.y() < hi1.y());
    ToolsProxy::getInstance()->undoOperation();
    QVERIFY(u1->_m_rotationMatrix.isIdentity() && u2->_m_rotationMatrix.isIdentity());
}

// The half turn that nests an arch is left pending on the model; its
// supports must take it when the next layout bakes it, undo and redo
// included.
void TestAutoLayoutFreeOp::supportsOfATurnedArchStayOnIt()
{
    modelscene::clear();
    const auto firstVertex = [](Model* m) {
        MeshIterator it(&m->_m_mesh);
        QVector3D v;
        it.nextVertex(&v);
        return v;
    };
    Model* arches[] = {modelscene::addU(24, 20, 5), modelscene::addU(24, 20, 5)};
    SupportPart* supports[2];
    for (int i = 0; i < 2; ++i) {
        const QVector3D v = firstVertex(arches[i]);
        supports[i] = modelscene::addSupport(arches[i], v, v + QVector3D(0, 0, 6));
    }
    ToolsProxy* tools = ToolsProxy::getInstance();
    for (const char* step : {"layout", "undo", "redo"}) {
        if (step == QByteArray("layout"))
            tools->doOperation("autoLayout", "method", "X-Side");
        else if (step == QByteArray("undo"))
            tools->undoOperation();
        else
            tools->redoOperation();
        QVERIFY(modelscene::waitForJobs());
        // The next layout bakes what the last one left pending.
        tools->doOperation("autoLayout", "method", "Default", false);
        QVERIFY(modelscene::waitForJobs());
        for (int i = 0; i < 2; ++i) {
            QVERIFY2(arches[i]->_m_rotationMatrix.isIdentity(), step);
            QVERIFY2(modelscene::isMeshVertex(arches[i], supports[i]->start), step);
        }
    }
}

// A layout bakes a scaled model into its mesh on the way: a frame, which
// holds the render mutex, sees the model before or after the bake, never a
// mesh already scaled under a placement that still scales it.
void TestAutoLayoutFreeOp::frameNeverSeesTheBakeHalfDone()
{
    std::atomic<bool> stop{false};
    std::atomic<int> framesDrawn{0};
    std::atomic<int> changedInFrame{0};
    std::thread frames([&] {
        while (!stop) {
            {
                QMutexLocker frame(&ViewStatePort::renderMutex());
                const QVector<float> start = drawnOf(a);
                QThread::yieldCurrentThread();
                if (drawnOf(a) != start)
                    ++changedInFrame;
            }
            ++framesDrawn;
            QThread::yieldCurrentThread();
        }
    });
    for (int round = 0; round < 40; ++round) {
        {
            GuiRenderLock lock;
            a->_m_scale = round % 2 == 0 ? Vec3d(1.5, 1.5, 1.5) : Vec3d(1 / 1.5, 1 / 1.5, 1 / 1.5);
        }
        ToolsProxy::getInstance()->doOperation("autoLayout", "method", "Centered");
        QVERIFY(modelscene::waitForJobs());
    }
    stop = true;
    frames.join();
    QVERIFY(framesDrawn.load() > 0);
    QCOMPARE(changedInFrame.load(), 0);
}

QTEST_MAIN(TestAutoLayoutFreeOp)
#include "tst_AutoLayoutFreeOp.moc"
