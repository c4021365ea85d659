#include <QTest>

#include "core/Model.h"
#include "jobs/JobSequence.h"
#include "support/SupportEngine.h"
#include "support/SupportGroup.h"
#include "support/SupportPara.h"
#include "support/SupportPart.h"
#include "support/SupportPartType.h"
#include "supportmode/SupportSet.h"
#include "tools/ToolsProxy.h"
#include "tools/support/Scene.h"

// The operations that ready models for support editing and rebuild rafts.
class TestSupportModeOps : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void switchLiftsAndPreparesSelectedModels();
    void raftShapeRebuildsOrRemovesTheRaft_data();
    void raftShapeRebuildsOrRemovesTheRaft();

private:
    int raftPieces_(SupportGroup* group) const;
    Model* box = nullptr;
};

void TestSupportModeOps::init()
{
    scene::clear();
    box = scene::addBox(QVector3D(10, 10, 10));
    box->_m_selected = true;
    SupportPara* para = SupportPara::getInstance();
    para->raftShape = "None";
    para->raftThickness = 0.5;
    para->raftHeight = 2.0;
    para->raftAngle = 45.0;
    para->raftAreaRatio = 100.0;
    para->supportMiddleDiameter = 1.0;
    para->zLiftHeightInSupportMode = 5.0;
}

void TestSupportModeOps::cleanup()
{
    QTRY_VERIFY(JobSequence::getInstance()->isIdle());
    scene::clear();
}

int TestSupportModeOps::raftPieces_(SupportGroup* group) const
{
    QMutexLocker lock(&group->mutex);
    int count = 0;
    for (const SupportPart* part : group->parts)
        count += part->type == RaftPiece ? 1 : 0;
    return count;
}

void TestSupportModeOps::switchLiftsAndPreparesSelectedModels()
{
    Model* other = scene::addBox(QVector3D(5, 5, 5), 30, 0); // not selected, no supports
    ToolsProxy::getInstance()->doOperation("switchToSupMode", "", "", false);
    QTRY_VERIFY(JobSequence::getInstance()->isIdle());
    SupportGroup* group = SupportSet::getInstance()->findSupportGroup(box->_m_id);
    QVERIFY(group);
    QCOMPARE(box->_m_lift, 5.0f);
    QVERIFY(group->engine && group->engine->isPrepared());
    QCOMPARE(group->platformLevel, -box->_m_position.z() - 5.0f);
    QCOMPARE(other->_m_lift, 0.0f);
}

void TestSupportModeOps::raftShapeRebuildsOrRemovesTheRaft_data()
{
    QTest::addColumn<QString>("shape");
    QTest::addColumn<int>("pieces");
    QTest::newRow("skate") << "Skate" << 1;
    QTest::newRow("none") << "None" << 0;
}

void TestSupportModeOps::raftShapeRebuildsOrRemovesTheRaft()
{
    QFETCH(QString, shape);
    QFETCH(int, pieces);
    SupportGroup* group = SupportSet::getInstance()->getSupportGroup(box->_m_id);
    scene::addSupport(box);
    // An old raft of another shape goes first.
    group->appendPart(new SupportPart(RaftPiece, {0, 0, -1e8f}, {0, 0, -1e9f}, 1, 1));
    group->appendPart(new SupportPart(RaftPiece, {0, 0, -1e8f}, {0, 0, -1e9f}, 1, 1));
    SupportPara::getInstance()->raftShape = shape;
    ToolsProxy::getInstance()->doOperation("updateRaftShape", "", "", true);
    QTRY_VERIFY(JobSequence::getInstance()->isIdle());
    QCOMPARE(raftPieces_(group), pieces);
    QCOMPARE(group->raftBox.isEmpty(), pieces == 0);
    QVERIFY(group->parts.size() > pieces); // the support stays
}

QTEST_MAIN(TestSupportModeOps)
#include "tst_SupportModeOps.moc"
