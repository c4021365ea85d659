// Automatic runs on a scan as a user varies them: cancelled at any stage,
// the scene afterwards is one undo step from where it was, and the next run
// gives the supports an uncancelled one gives.

#include <QtTest>

#include "common/ScannedMeshes.h"
#include "core/Model.h"
#include "jobs/JobSequence.h"
#include "support/PartSnapshot.h"
#include "support/ScannedMeshScene.h"
#include "support/SupportTestKit.h"

using namespace ScannedMeshScene;

namespace {

TriangleList wuson(float size)
{
    for (const ScannedMeshes::Scan& scan : ScannedMeshes::scans())
        if (qstrcmp(scan.name, "wuson") == 0)
            return ScannedMeshes::load(scan, size);
    return {};
}

} // namespace

class TestScanSupportRoads : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void cancelledRunIsOneUndoFromTheSceneBefore_data();
    void cancelledRunIsOneUndoFromTheSceneBefore();
};

void TestScanSupportRoads::init()
{
    AutoSupportScene::useTypicalParameters();
}

void TestScanSupportRoads::cleanup()
{
    QTRY_VERIFY(JobSequence::getInstance()->isIdle());
    SupportTestKit::clearScene();
    SupportSet::getInstance()->clearUndoRedoList();
}

void TestScanSupportRoads::cancelledRunIsOneUndoFromTheSceneBefore_data()
{
    QTest::addColumn<float>("at");
    // Finding the points, tips, routing, building the raft and the parts,
    // and the pass over the sliced result that follows them.
    QTest::newRow("finding points") << 0.3f;
    QTest::newRow("tips") << 0.6f;
    QTest::newRow("routing") << 0.8f;
    QTest::newRow("raft and parts") << 0.95f;
    QTest::newRow("islands of the sliced result") << 0.975f;
}

void TestScanSupportRoads::cancelledRunIsOneUndoFromTheSceneBefore()
{
    QFETCH(float, at);
    const TriangleList loaded = wuson(25.0f);
    if (loaded.empty())
        QSKIP("the assimp test models (assimp-testmodels) are not installed");
    // Support mode's raft stands alone before the run replaces it.
    SupportPara::getInstance()->raftShape = "Skate";
    Model* model = AutoSupportScene::addModel(loaded, lift);
    SupportGroup* group = SupportSet::getInstance()->getSupportGroup(model->_m_id);
    QVERIFY(group && group->engine);
    group->buildRaftOnly();
    const QStringList before = PartSnapshot::of(group);
    QVERIFY(!before.isEmpty());
    AutoSupportScene::run(group, true);
    const QStringList full = PartSnapshot::of(group);
    SupportSet* editor = SupportSet::getInstance();
    editor->undo();
    QCOMPARE(PartSnapshot::of(group), before);
    editor->clearUndoRedoList();

    bool cancelled = false;
    connect(group, &Job::pogressSig, this, [&](float value) {
        // The run's last step sets the progress to 1, then back to 0.
        if (value >= at && value < 0.999f) {
            cancelled = true;
            group->cancelRequested = true;
        }
    }, Qt::DirectConnection);
    group->engine->preprocess(group->modelId, nullptr);
    group->prepareAutoSupportRun(true);
    group->exec();
    disconnect(group, &Job::pogressSig, this, nullptr);
    QVERIFY(cancelled);
    const QStringList afterCancel = PartSnapshot::of(group);
    group->supportAddDone_Slot(group);
    QTRY_VERIFY(JobSequence::getInstance()->isIdle());
    QTRY_VERIFY(group->engine->isPrepared());
    // Either the run built nothing, or what it built goes with one undo:
    // never a support that undo cannot take, nor the old raft back beside
    // the new one.
    if (afterCancel != before)
        editor->undo();
    QCOMPARE(PartSnapshot::of(group), before);
    editor->clearUndoRedoList();

    AutoSupportScene::run(group, true);
    QCOMPARE(PartSnapshot::of(group), full);
}

QTEST_MAIN(TestScanSupportRoads)
#include "tst_ScanSupportRoads.moc"
