#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QSemaphore>
#include "common/PatientWaits.h"
#include <QTest>

#include <atomic>
#include <functional>
#include <thread>

#include "common/RecordedMessages.h"
#include "core/MeshElement.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "jobs/Job.h"
#include "jobs/JobSequence.h"
#include "scene/ModelHintData.h"
#include "settings/MessagePort.h"
#include "support/SupportEngine.h"
#include "support/SupportEnginePrepareJob.h"
#include "support/SupportGroup.h"
#include "support/SupportPara.h"
#include "support/SupportPart.h"
#include "support/SupportPartType.h"
#include "supportmode/SupportSet.h"
#include "tools/SwitchToSupModeOp.h"
#include "tools/ToolsProxy.h"
#include "view/WindowOpPara.h"

class TestSupportSet : public QObject
{
    Q_OBJECT
private slots:
    void groupsAreCreatedOncePerModel();
    void clearPartsEmptiesGroup();
    void setDirtyMarksEveryElement();
    void flaggingAndCountingLeaveSharedListsAttached();
    void groupMadeOnJobThreadLivesOnGuiThread();
    void retiredGroupsLeaveTheListAndGoLater();
    void readByIdKeepsTheGroupUntilItEnds();
    void missingTemplateRefusesSupportMode();
    void deletedModelCancelsItsRun();
    void tipParametersChangedWhileEditingAreRestored_data();
    void tipParametersChangedWhileEditingAreRestored();
    void grabbedAxisPointFollowsTheMouse_data();
    void grabbedAxisPointFollowsTheMouse();
    void leavingTellsEachEngineUnlessTheSwitchRuns_data();
    void leavingTellsEachEngineUnlessTheSwitchRuns();
    void pickWhileThePrepareJobIsPendingPreparesNothing();
    void leavingWhileThePrepareJobIsPendingLeavesTheResetToIt();
    void hoverRingCirclesTheJointFacingTheViewer_data();
    void hoverRingCirclesTheJointFacingTheViewer();
};

namespace {
// An engine that only counts the mode switches it is told of.
class SwitchCountingEngine : public SupportEngine
{
public:
    std::unique_ptr<float[]> raftFootprintRecord(int, int& size) override
    {
        size = 0;
        return nullptr;
    }
    SupportGroup* restoreRaftFootprint(int, const float*) override { return nullptr; }
    void onSupportModeSwitched() override { ++switches; }
    void preprocess(int modelId, QObject* job) override
    {
        ++preparations;
        SupportEngine::preprocess(modelId, job);
    }
    int switches = 0;
    std::atomic<int> preparations{0};
};

// Holds the job queue until opened: jobs queued behind it wait.
class GateJob : public Job
{
public:
    void exec() override
    {
        entered.release();
        open.acquire();
    }
    QSemaphore entered, open;
};

// A model whose engine has a prepare job queued behind a closed gate.
struct PendingPreparation
{
    PendingPreparation()
    {
        ModelSet::getInstance()->addModel(model);
        group = SupportSet::getInstance()->getSupportGroup(model->_m_id);
        delete group->engine;
        group->engine = engine = new SwitchCountingEngine;
        JobSequence::getInstance()->addJob(&gate);
        gate.entered.acquire();
        (new SupportEnginePrepareJob(model->_m_id))->start();
    }
    ~PendingPreparation()
    {
        SupportSet::getInstance()->deleteSupportGroupsOf(model->_m_id);
        ModelSet::getInstance()->removeModel(model);
        delete model;
    }
    // Lets the prepare job run to its end.
    bool finish()
    {
        gate.open.release();
        return QTest::qWaitFor([] { return JobSequence::getInstance()->isIdle(); }, kPatientWaitMs);
    }
    Model* model = new Model(QString());
    SupportGroup* group = nullptr;
    SwitchCountingEngine* engine = nullptr;
    GateJob gate;
};
} // namespace

void TestSupportSet::groupsAreCreatedOncePerModel()
{
    SupportSet* supports = SupportSet::getInstance();
    QVERIFY(!supports->findSupportGroup(7));
    QCOMPARE(supports->supportGroups.size(), 0);
    SupportGroup* group = supports->getSupportGroup(7);
    QCOMPARE(group->modelId, 7);
    QCOMPARE(group->name, QString("supportGroup"));
    QCOMPARE(supports->getSupportGroup(7), group);
    QCOMPARE(supports->findSupportGroup(7), group);
    QCOMPARE(supports->supportGroups.size(), 1);
}

void TestSupportSet::clearPartsEmptiesGroup()
{
    SupportGroup group(3);
    group.parts.append(new SupportPart);
    group.raftOutlines.push_back(RaftOutline());
    group.clearPending = true;
    group.clearParts();
    QVERIFY(group.parts.isEmpty());
    QVERIFY(group.raftOutlines.empty());
    QVERIFY(!group.clearPending);
}

void TestSupportSet::setDirtyMarksEveryElement()
{
    SupportPart part;
    part.mesh.addTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    part.setDirty(true);
    QVERIFY(part.dirty);
    QVERIFY(part.mesh.elements[0]->_m_needUpload);
    part.setDirty(false);
    QVERIFY(!part.mesh.elements[0]->_m_needUpload);
}

// A job copies a part's element list and a group's part list while the GUI
// thread highlights the part and counts the parts: those walks must not
// detach (reallocate) the lists the job is reading.
void TestSupportSet::flaggingAndCountingLeaveSharedListsAttached()
{
    SupportSet* supports = SupportSet::getInstance();
    SupportGroup* group = supports->getSupportGroup(43);
    const int countBefore = supports->supportPartCount();
    auto* part = new SupportPart;
    part->mesh.addTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    group->parts.append(part);
    const QVector<MeshElement*> jobsElements = part->mesh.elements;
    const QList<SupportPart*> jobsParts = group->parts;
    part->setHighlighted(0xff0000);
    part->mesh.setHighlightFrom(0, QVector3D(1, 0, 0));
    QCOMPARE(supports->supportPartCount(), countBefore + 1);
    const bool elementsShared = part->mesh.elements.constData() == jobsElements.constData();
    const bool partsShared = &qAsConst(group->parts).at(0) == &jobsParts.at(0);
    supports->deleteSupportGroupsOf(43);
    QVERIFY(elementsShared);
    QVERIFY(partsShared);
}

// A job's request makes the group, but its signals are answered, and it is
// deleted, on the GUI thread.
void TestSupportSet::groupMadeOnJobThreadLivesOnGuiThread()
{
    SupportSet* supports = SupportSet::getInstance();
    SupportGroup* made = nullptr;
    std::thread job([&] { made = supports->getSupportGroup(41); });
    job.join();
    QVERIFY(made);
    QCOMPARE(made->thread(), QCoreApplication::instance()->thread());
    QCOMPARE(supports->findSupportGroup(41), made);
    supports->deleteSupportGroupsOf(41);
    QVERIFY(!supports->findSupportGroup(41));
}

// The render pass takes a deleted model's groups out of the list at once;
// they are deleted by the GUI thread's event loop.
void TestSupportSet::retiredGroupsLeaveTheListAndGoLater()
{
    SupportSet* supports = SupportSet::getInstance();
    QPointer<SupportGroup> group = supports->getSupportGroup(42);
    group->parts.append(new SupportPart);
    std::thread render([supports] { supports->retireSupportGroupsOf(42); });
    render.join();
    QVERIFY(!supports->findSupportGroup(42));
    QVERIFY(!supports->groupsSnapshot().contains(group.data()));
    QTRY_VERIFY(group.isNull());
}

// A job reads a group's parts by the model's id: the group cannot leave the
// list (and so cannot be deleted) before the read ends, and a thread that
// holds the group's own lock does not keep the list locked meanwhile.
void TestSupportSet::readByIdKeepsTheGroupUntilItEnds()
{
    SupportSet* supports = SupportSet::getInstance();
    SupportGroup* group = supports->getSupportGroup(46);
    group->parts.append(new SupportPart);
    QSemaphore inside, gate;
    int visits = 0;
    const auto holdInside = [&](const ElementMesh&) {
        ++visits;
        inside.release();
        gate.acquire();
    };
    std::thread job([&] { supports->visitModelPartMeshes(46, holdInside); });
    // A failed check returns at once; a thread still running then would end
    // the whole program. Free every thread the test holds, then join it.
    bool groupHeld = false;
    const auto freeAndJoin = [&](std::thread& thread) {
        if (groupHeld)
            group->mutex.unlock();
        groupHeld = false;
        gate.release(2);
        if (thread.joinable())
            thread.join();
    };
    struct Joins
    {
        std::function<void()> run;
        ~Joins() { run(); }
    };
    std::thread waiting;
    Joins joins{[&] {
        freeAndJoin(job);
        freeAndJoin(waiting);
    }};
    QVERIFY(inside.tryAcquire(1, kPatientWaitMs));
    QVERIFY(!supports->groupListMutex.tryLock());
    gate.release();
    job.join();
    QCOMPARE(visits, 1);

    group->mutex.lock();
    groupHeld = true;
    waiting = std::thread([&] { supports->visitModelPartMeshes(46, holdInside); });
    // The waiting reader lets go of the list between its tries for the
    // group: some try of ours finds the list free. One success is the answer
    // (a check repeated after it could meet the reader inside again).
    bool listFreed = false;
    for (QDeadlineTimer deadline(kPatientWaitMs); !listFreed && !deadline.hasExpired();) {
        listFreed = supports->groupListMutex.tryLock(100);
        if (listFreed)
            supports->groupListMutex.unlock();
    }
    QVERIFY(listFreed);
    group->mutex.unlock();
    groupHeld = false;
    QVERIFY(inside.tryAcquire(1, kPatientWaitMs));
    gate.release();
    waiting.join();
    QCOMPARE(visits, 2);

    supports->deleteSupportGroupsOf(46);
    QVERIFY(!supports->visitModelPartMeshes(46, holdInside));
    QCOMPARE(visits, 2);
}

// Without its template meshes the editor could build no support part.
void TestSupportSet::missingTemplateRefusesSupportMode()
{
    SupportSet* supports = SupportSet::getInstance();
    QVERIFY(supports->supportTemplate("Cone"));
    Model* cone = supports->partTemplates.take("Cone");
    supports->partTemplates.insert("Cone", new Model(QString()));
    RecordedMessages messages;
    WindowOpPara* view = WindowOpPara::getInstance();
    view->setSupportMode(true);
    QVERIFY(!view->isSupportMode);
    QCOMPARE(messages.errors.size(), 1);
    QVERIFY(messages.errors.front().contains("Cone"));
    delete supports->partTemplates.take("Cone");
    supports->partTemplates.insert("Cone", cone);
}

void TestSupportSet::deletedModelCancelsItsRun()
{
    SupportSet* supports = SupportSet::getInstance();
    SupportGroup* group = supports->getSupportGroup(43);
    supports->markModelDeleted(group);
    QVERIFY(group->modelDeleted);
    QVERIFY(group->cancelRequested);
    // Queued behind a job that holds the worker: deleting the group takes
    // it out of the queue, so the worker never runs a freed job.
    QSemaphore release;
    struct Holding : Job
    {
        QSemaphore* gate = nullptr;
        void exec() override { gate->acquire(); }
    };
    Holding holder;
    holder.gate = &release;
    JobSequence* queue = JobSequence::getInstance();
    queue->addJob(&holder);
    queue->addJob(group);
    QCOMPARE(queue->countJobs("supportGroup", true), 1);
    supports->deleteSupportGroupsOf(43);
    QCOMPARE(queue->countJobs("supportGroup", true), 0);
    release.release();
    QTRY_VERIFY(queue->isIdle());
}


void TestSupportSet::tipParametersChangedWhileEditingAreRestored_data()
{
    QTest::addColumn<QString>("leaveBy");
    QTest::addColumn<bool>("weightChanged");
    QTest::addColumn<bool>("restored");
    QTest::newRow("to add") << "add" << false << true;
    QTest::newRow("to delete") << "delete" << false << true;
    QTest::newRow("choosing an add kind") << "kind" << false << true;
    QTest::newRow("to another text") << "other" << false << false;
    QTest::newRow("after another weight preset") << "add" << true << false;
}

// Edits in "edit" change the selected supports, not the values new supports
// get; another weight preset brings values of its own that must stay.
void TestSupportSet::tipParametersChangedWhileEditingAreRestored()
{
    QFETCH(QString, leaveBy);
    QFETCH(bool, weightChanged);
    QFETCH(bool, restored);
    SupportSet* editor = SupportSet::getInstance();
    SupportPara* para = SupportPara::getInstance();
    editor->setCurrentSupportStatus("add");
    para->set_supportTipLength(2.0f);
    para->set_supportBottomThickness(0.75f);
    editor->setCurrentSupportStatus("edit");
    QVERIFY(editor->tipParamsSaved);
    // A second "edit" keeps what was remembered first.
    para->set_supportTipLength(3.0f);
    editor->setCurrentSupportStatus("edit");
    para->set_supportBottomThickness(1.5f);
    if (weightChanged)
        editor->onSupportParaChanged("supportWeight", "Heavy");
    if (leaveBy == "kind")
        editor->setSupportTypeIndex(2);
    else
        editor->setCurrentSupportStatus(leaveBy);
    QCOMPARE(float(para->supportTipLength), restored ? 2.0f : 3.0f);
    QCOMPARE(float(para->supportBottomThickness), restored ? 0.75f : 1.5f);
    QCOMPARE(editor->tipParamsSaved, !restored && !weightChanged);
    editor->setSupportTypeIndex(0);
}

void TestSupportSet::grabbedAxisPointFollowsTheMouse_data()
{
    QTest::addColumn<int>("axis");
    QTest::addColumn<QVector3D>("expected");
    // The mouse ray runs straight down through (20, 19).
    QTest::newRow("x") << 0 << QVector3D(20, 2, 3);
    QTest::newRow("y") << 1 << QVector3D(1, 19, 3);
    QTest::newRow("z, along the ray") << 2 << QVector3D(1, 2, 3);
    QTest::newRow("none") << -1 << QVector3D(1, 2, 3);
}

// A view looking straight down on 100 x 100 mm; the joint's centre is at
// (1, 2, 3) and its group has no model in the scene, so no offset applies.
void TestSupportSet::grabbedAxisPointFollowsTheMouse()
{
    QFETCH(int, axis);
    QFETCH(QVector3D, expected);
    WindowOpPara* view = WindowOpPara::getInstance();
    view->projectionMatrix.setToIdentity();
    view->projectionMatrix.ortho(-50, 50, -50, 50, -100, 100);
    view->viewTranslateMatrix.setToIdentity();
    view->viewRotateMatrix.setToIdentity();
    view->viewProjectionMatrix = view->projectionMatrix;
    view->viewportWidth = 100;
    view->viewportHeight = 100;
    view->devicePixelRatio = 1.0f;
    view->mousePos = QPointF(70, 30);
    SupportSet* editor = SupportSet::getInstance();
    SupportPart joint(Joint, {1, 2, 3.5f}, {1, 2, 2.5f}, 0.5f, 0.5f);
    editor->editTarget = &joint;
    editor->editTargetGroup = editor->getSupportGroup(-77);
    editor->gizmoAxis = axis;
    const QVector3D point = editor->getCurrNearPntAxis();
    editor->editTarget = nullptr;
    editor->editTargetGroup = nullptr;
    editor->gizmoAxis = -1;
    QVERIFY2((point - expected).length() < 1e-3f,
             qPrintable(QString("%1,%2,%3").arg(point.x()).arg(point.y()).arg(point.z())));
}

void TestSupportSet::leavingTellsEachEngineUnlessTheSwitchRuns_data()
{
    QTest::addColumn<bool>("switchRunning");
    QTest::addColumn<int>("switches");
    QTest::newRow("switch job idle") << false << 1;
    QTest::newRow("switch job still running") << true << 0;
}

void TestSupportSet::leavingTellsEachEngineUnlessTheSwitchRuns()
{
    QFETCH(bool, switchRunning);
    QFETCH(int, switches);
    auto* switchOp =
        qobject_cast<SwitchToSupModeOp*>(ToolsProxy::getInstance()->getTool(QStringLiteral("switchToSupMode")));
    QVERIFY(switchOp);
    SupportSet* supports = SupportSet::getInstance();
    // A new model takes the lowest id free in the scene, so each joins it
    // before the next is made.
    Model* models[2];
    SwitchCountingEngine* engines[2];
    for (int i = 0; i < 2; ++i) {
        models[i] = new Model(QString());
        ModelSet::getInstance()->addModel(models[i]);
        SupportGroup* group = supports->getSupportGroup(models[i]->_m_id);
        delete group->engine;
        group->engine = engines[i] = new SwitchCountingEngine;
    }
    switchOp->busy = switchRunning;
    supports->switchSupportMode_Slot(false);
    switchOp->busy = false;
    const int counted[2] = {engines[0]->switches, engines[1]->switches};
    for (Model* model : models) {
        supports->deleteSupportGroupsOf(model->_m_id);
        ModelSet::getInstance()->removeModel(model);
        delete model;
    }
    QCOMPARE(counted[0], switches);
    QCOMPARE(counted[1], switches);
}

// The job thread frees and rebuilds the engine's working data: a pick must
// not prepare it on the GUI thread meanwhile.
void TestSupportSet::pickWhileThePrepareJobIsPendingPreparesNothing()
{
    PendingPreparation pending;
    QVector3D point, normal;
    const bool picked = pending.group->cursorSurfacePoint(point, normal);
    const int preparedMeanwhile = pending.engine->preparations;
    QVERIFY(pending.finish());
    QVERIFY(!picked);
    QCOMPARE(preparedMeanwhile, 0);
    QCOMPARE(pending.engine->preparations.load(), 1);
    QVERIFY(pending.group->cursorSurfacePoint(point, normal));
    QCOMPARE(pending.engine->preparations.load(), 1);
}

// Leaving support mode must not reset the working data the job thread
// rebuilds; the job forgets its preparation instead.
void TestSupportSet::leavingWhileThePrepareJobIsPendingLeavesTheResetToIt()
{
    PendingPreparation pending;
    SupportSet::getInstance()->switchSupportMode_Slot(false);
    const int switchesMeanwhile = pending.engine->switches;
    QVERIFY(pending.finish());
    QCOMPARE(switchesMeanwhile, 0);
    QCOMPARE(pending.engine->preparations.load(), 1);
    QVERIFY(!pending.engine->isPrepared());
    // With no job pending, leaving resets the engine itself again.
    SupportSet::getInstance()->switchSupportMode_Slot(false);
    QCOMPARE(pending.engine->switches, 1);
}

void TestSupportSet::hoverRingCirclesTheJointFacingTheViewer_data()
{
    QTest::addColumn<bool>("validPick");
    QTest::addColumn<bool>("invertibleView");
    QTest::addColumn<bool>("ring");
    QTest::newRow("joint of the picked model") << true << true << true;
    QTest::newRow("nothing picked") << false << true << false;
    QTest::newRow("view that cannot be inverted") << true << false << false;
}

// Looking straight down without perspective, the ring lies flat about the
// joint's centre, at the joint's size.
void TestSupportSet::hoverRingCirclesTheJointFacingTheViewer()
{
    QFETCH(bool, validPick);
    QFETCH(bool, invertibleView);
    QFETCH(bool, ring);
    auto* model = new Model(QString());
    ModelSet::getInstance()->addModel(model);
    WindowOpPara* view = WindowOpPara::getInstance();
    view->perspectiveFlag = false;
    view->viewTranslateMatrix.setToIdentity();
    view->viewRotateMatrix.setToIdentity();
    if (!invertibleView)
        view->viewRotateMatrix.fill(0.0f);
    const std::vector<Model*> models = ModelSet::getInstance()->models();
    view->hoveredModelIndex = validPick ? int(std::find(models.begin(), models.end(), model) - models.begin()) : -1;
    SupportSet* editor = SupportSet::getInstance();
    SupportPart joint(Joint, {1, 2, 3.5f}, {1, 2, 2.5f}, 0.5f, 0.5f);
    editor->hintPart = nullptr;
    editor->showHoverRing(&joint);

    std::vector<QVector3D> vertices;
    std::vector<int> colours;
    {
        ModelHintData* hints = ModelHintData::getInstance();
        QMutexLocker lock(&hints->mutex);
        const HintSlot& slot = hints->record(1, model->_m_id, 1)->slotB;
        vertices = slot.vertices;
        colours = slot.colours;
    }
    const SupportPart* carrier = editor->hintPart;
    editor->clearHoverHint();
    view->viewRotateMatrix.setToIdentity();
    view->hoveredModelIndex = -1;
    ModelSet::getInstance()->removeModel(model);
    delete model;

    QCOMPARE(carrier == &joint, ring);
    QCOMPARE(int(vertices.size()), ring ? 36 : 0);
    for (size_t i = 0; i < vertices.size(); ++i) {
        QCOMPARE(colours[i], int(editor->supportColorRgb + 0x330000));
        QVERIFY(qAbs(vertices[i].z() - 3.0f) < 1e-4f);
        QVERIFY(qAbs(vertices[i].distanceToPoint(QVector3D(1, 2, 3)) - 0.5f) < 1e-4f);
    }
}

QTEST_GUILESS_MAIN(TestSupportSet)
#include "tst_SupportSet.moc"
