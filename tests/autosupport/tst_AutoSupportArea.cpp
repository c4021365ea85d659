#include <QtTest>

#include <algorithm>
#include <functional>

#include "autosupport/AddSupportCtx.h"
#include "autosupport/DetermineSupPnt.h"
#include "autosupport/zqAddSupport.h"
#include "core/Model.h"
#include "core/ViewStatePort.h"
#include "jobs/JobSequence.h"
#include "scene/AreaSelectData.h"
#include "support/AutoSupportScene.h"
#include "support/SupportPart.h"
#include "support/SupportPartType.h"
#include "support/SupportTestKit.h"

using namespace AutoSupportScene;

// Automatic runs over an area selection of suggested points. The model is a
// T raised above the plate: its two arms are separate overhangs (left x < 4,
// right x > 6 over the 4..6 stem), and the area covers the left arm only.
class TestAutoSupportArea : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void onlyTheAreaGetsTipsAndOtherSupportsStay_data();
    void onlyTheAreaGetsTipsAndOtherSupportsStay();
    void tipsInsideTheAreaAreReplacedInOneUndoStep();
    void areaOnAnotherModelChangesNothing();
    void tipsOfAMirroredModelAreFoundInTheArea();
    void cancelledRunKeepsItsRemovalsUndoable_data();
    void cancelledRunKeepsItsRemovalsUndoable();

private:
    QTemporaryDir home;
    void prepare_(float lift);
    // Selects the suggested points the predicate accepts; their number.
    int selectArea_(const std::function<bool(const QVector3D&)>& accept);
    // The group's job and its completion, as the queue runs them.
    void runJob_();
    QList<SupportPart*> parts_() const;
    std::vector<SupportPart*> tips_(const std::function<bool(const QVector3D&)>& where) const;
    zqAddSupport* engine() const { return static_cast<zqAddSupport*>(group->engine); }

    Model* model = nullptr;
    SupportGroup* group = nullptr;
};

namespace {

// Model coordinates have their origin inside the model: the arms are told
// apart from its box.
const Model* shape = nullptr;

bool leftArm(const QVector3D& p)
{
    const QVector3D q = p - shape->_m_boxMin;
    return q.x() < 3.8f && q.z() > 9.0f;
}

bool rightArm(const QVector3D& p)
{
    const QVector3D q = p - shape->_m_boxMin;
    return q.x() > 6.2f && q.z() > 9.0f;
}

void clearArea()
{
    QMutexLocker lock(&ViewStatePort::renderMutex());
    AreaSelectData* area = AreaSelectData::getInstance();
    area->currentModel = nullptr;
    area->pointSets[0].clear();
    area->pointSets[1].clear();
    area->pointBuffer = 0;
}

} // namespace

void TestAutoSupportArea::initTestCase()
{
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
}

void TestAutoSupportArea::init()
{
    useTypicalParameters();
}

void TestAutoSupportArea::cleanup()
{
    clearArea();
    QTRY_VERIFY(JobSequence::getInstance()->isIdle());
    SupportTestKit::clearScene();
    SupportSet::getInstance()->clearUndoRedoList();
    model = nullptr;
    group = nullptr;
}

void TestAutoSupportArea::prepare_(float lift)
{
    model = addModel(OverhangModels::tShape(), lift);
    shape = model;
    group = SupportSet::getInstance()->getSupportGroup(model->_m_id);
    QVERIFY(group && group->engine);
    group->engine->preprocess(group->modelId, nullptr);
    // The points a user sees on entering support mode.
    engine()->context().determination->determine(model, false, nullptr, 0, 100);
    QVERIFY(engine()->context().determination->pointCount() > 0);
}

int TestAutoSupportArea::selectArea_(const std::function<bool(const QVector3D&)>& accept)
{
    const QVector<float>& v = engine()->context().determination->data().pointVertices;
    QMutexLocker lock(&ViewStatePort::renderMutex());
    AreaSelectData* area = AreaSelectData::getInstance();
    area->currentModel = model;
    area->pointBuffer = 0;
    area->pointSets[0].clear();
    for (int i = 0; 3 * i + 2 < v.size(); ++i)
        if (accept(QVector3D(v[3 * i], v[3 * i + 1], v[3 * i + 2])))
            area->pointSets[0].insert(i);
    return int(area->pointSets[0].size());
}

void TestAutoSupportArea::runJob_()
{
    group->prepareAutoSupportRun(false);
    group->exec();
    group->supportAddDone_Slot(group);
}

QList<SupportPart*> TestAutoSupportArea::parts_() const
{
    QMutexLocker lock(&group->mutex);
    return group->parts;
}

std::vector<SupportPart*> TestAutoSupportArea::tips_(const std::function<bool(const QVector3D&)>& where) const
{
    std::vector<SupportPart*> out;
    for (SupportPart* part : parts_())
        if (part->type == TopTip && where(part->start))
            out.push_back(part);
    return out;
}

void TestAutoSupportArea::onlyTheAreaGetsTipsAndOtherSupportsStay_data()
{
    QTest::addColumn<QString>("raft");
    QTest::newRow("no raft") << QStringLiteral("None");
    QTest::newRow("cross grid raft") << QStringLiteral("Cross grid");
}

void TestAutoSupportArea::onlyTheAreaGetsTipsAndOtherSupportsStay()
{
    QFETCH(QString, raft);
    SupportPara::getInstance()->raftShape = raft;
    prepare_(3.0f);
    // A raft as entering support mode builds it, and a support the user
    // placed under the right arm.
    group->buildRaftOnly();
    auto* standing = new SupportPart(Pillar, {8, 3, 9.5f}, {8, 3, -3}, 0.4f, 0.4f);
    group->appendPart(standing);
    const QList<SupportPart*> before = parts_();
    const auto raftsIn = [](const QList<SupportPart*>& list) {
        return std::count_if(list.begin(), list.end(), [](const SupportPart* p) { return p->type == RaftPiece; });
    };
    QVERIFY(selectArea_(leftArm) > 0);
    SupportSet* editor = SupportSet::getInstance();
    QCOMPARE(editor->supportReplaceCheck(), 1);

    runJob_();
    QVERIFY2(!tips_(leftArm).empty(), "the area got no tips");
    QVERIFY(tips_(rightArm).empty());
    const QList<SupportPart*> after = parts_();
    QVERIFY(after.contains(standing));
    // The raft is built anew under every support, not beside the old one.
    QCOMPARE(raftsIn(after), raftsIn(before));
    if (raft != QLatin1String("None"))
        QVERIFY(raftsIn(after) > 0);
    // The run is over: its selection is done with.
    QCOMPARE(editor->areaPointCount, 0);
    {
        QMutexLocker lock(&ViewStatePort::renderMutex());
        QVERIFY(AreaSelectData::getInstance()->pointSets[0].empty());
    }

    // One undo step takes the run back: the parts from before, no others.
    editor->undo();
    QList<SupportPart*> undone = parts_();
    QList<SupportPart*> expected = before;
    std::sort(undone.begin(), undone.end());
    std::sort(expected.begin(), expected.end());
    QCOMPARE(undone, expected);
    editor->redo();
    QCOMPARE(parts_().size(), after.size());
    QVERIFY(!tips_(leftArm).empty());
}

void TestAutoSupportArea::tipsInsideTheAreaAreReplacedInOneUndoStep()
{
    prepare_(3.0f);
    runJob_();
    const std::vector<SupportPart*> oldLeft = tips_(leftArm);
    const std::vector<SupportPart*> oldRight = tips_(rightArm);
    QVERIFY(!oldLeft.empty() && !oldRight.empty());
    const QList<SupportPart*> afterFullRun = parts_();
    // Leaving the run freed the points; entering again shows them.
    engine()->context().determination->determine(model, false, nullptr, 0, 100);
    QVERIFY(selectArea_(leftArm) > 0);

    runJob_();
    const std::vector<SupportPart*> newLeft = tips_(leftArm);
    QVERIFY(!newLeft.empty());
    for (SupportPart* tip : newLeft)
        QVERIFY2(std::find(oldLeft.begin(), oldLeft.end(), tip) == oldLeft.end(), "an old tip in the area stayed");
    // No tip doubles another.
    QCOMPARE(newLeft.size(), oldLeft.size());
    QCOMPARE(tips_(rightArm), oldRight);

    SupportSet::getInstance()->undo();
    QList<SupportPart*> undone = parts_();
    QList<SupportPart*> expected = afterFullRun;
    std::sort(undone.begin(), undone.end());
    std::sort(expected.begin(), expected.end());
    QCOMPARE(undone, expected);
    SupportSet::getInstance()->redo();
    QCOMPARE(tips_(leftArm).size(), newLeft.size());
    QCOMPARE(tips_(rightArm), oldRight);
}

void TestAutoSupportArea::tipsOfAMirroredModelAreFoundInTheArea()
{
    prepare_(3.0f);
    QVERIFY(selectArea_(rightArm) > 0);
    runJob_();
    const size_t placed = tips_(rightArm).size();
    QVERIFY(placed > 0 && tips_(leftArm).empty());
    // Mirrored across x the right arm's supports stand under the left one,
    // where the user now asks for the automatic supports again.
    model->mirror(0);
    const std::vector<SupportPart*> mirrored = tips_(leftArm);
    QCOMPARE(mirrored.size(), placed);
    group->engine->preprocess(group->modelId, nullptr);
    engine()->context().determination->determine(model, false, nullptr, 0, 100);
    QVERIFY(selectArea_(leftArm) > 0);

    runJob_();
    const std::vector<SupportPart*> replaced = tips_(leftArm);
    for (SupportPart* tip : replaced)
        QVERIFY2(std::find(mirrored.begin(), mirrored.end(), tip) == mirrored.end(), "a tip in the area stayed");
    QCOMPARE(replaced.size(), placed);
    QVERIFY(tips_(rightArm).empty());
}

void TestAutoSupportArea::areaOnAnotherModelChangesNothing()
{
    prepare_(3.0f);
    Model* first = model;
    SupportGroup* firstGroup = group;
    prepare_(3.0f);
    QVERIFY(selectArea_(leftArm) > 0);
    model = first;
    shape = first;
    group = firstGroup;
    runJob_();
    QVERIFY(parts_().isEmpty());
}

void TestAutoSupportArea::cancelledRunKeepsItsRemovalsUndoable_data()
{
    QTest::addColumn<float>("cancelAt");
    QTest::newRow("points chosen") << 0.57f;
    // The tip pass reports its last step and ends without looking again.
    QTest::newRow("tips placed") << 0.58f;
}

void TestAutoSupportArea::cancelledRunKeepsItsRemovalsUndoable()
{
    QFETCH(float, cancelAt);
    prepare_(3.0f);
    runJob_();
    std::vector<SupportPart*> oldLeft = tips_(leftArm);
    const std::vector<SupportPart*> oldRight = tips_(rightArm);
    QVERIFY(!oldLeft.empty());
    engine()->context().determination->determine(model, false, nullptr, 0, 100);
    QVERIFY(selectArea_(leftArm) > 0);
    // The area's supports are out by then, and nothing new is built.
    connect(group, &Job::pogressSig, this, [this, cancelAt](float value) {
        if (value >= cancelAt)
            group->cancelRequested = true;
    }, Qt::DirectConnection);
    runJob_();
    disconnect(group, &Job::pogressSig, this, nullptr);
    QVERIFY(tips_(leftArm).empty());
    QCOMPARE(tips_(rightArm), oldRight);
    QTRY_VERIFY(JobSequence::getInstance()->isIdle());

    SupportSet::getInstance()->undo();
    std::vector<SupportPart*> back = tips_(leftArm);
    std::sort(back.begin(), back.end());
    std::sort(oldLeft.begin(), oldLeft.end());
    QCOMPARE(back, oldLeft);
}

QTEST_MAIN(TestAutoSupportArea)

#include "tst_AutoSupportArea.moc"
