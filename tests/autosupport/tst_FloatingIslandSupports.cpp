// What still floats once the automatic supports stand, found in the sliced
// result with the printer's own pixels and layers: an island gets a support
// of its own at its lowest point, and one that can be given none comes back
// to be shown.

#include <QtTest>

#include "autosupport/AddSupportCtx.h"
#include "autosupport/DetermineSupPnt.h"
#include "autosupport/zqAddSupport.h"
#include "common/PatientWaits.h"
#include "common/TypedMoves.h"
#include "core/Model.h"
#include "jobs/JobSequence.h"
#include "scene/CurrentModelPara.h"
#include "settings/support/SettingsFixture.h"
#include "support/ScannedMeshScene.h"
#include "support/SupportTestKit.h"
#include "support/UnsupportedPoints.h"
#include "view/WindowOpPara.h"

using namespace ScannedMeshScene;

namespace {

const float cubeSide = 6.0f;
const QVector3D plateOffset(7.0f, 4.0f, 0.0f);

TriangleList cube()
{
    return MeshGenerators::cube(QVector3D(-cubeSide / 2, -cubeSide / 2, 0.0f), cubeSide);
}

// A point of the model's coordinates on the cube's underside.
bool onUnderside(const Model* model, const QVector3D& p)
{
    const QVector3D lo = model->_m_boxMin, hi = model->_m_boxMax;
    return p.x() >= lo.x() && p.x() <= hi.x() && p.y() >= lo.y() && p.y() <= hi.y() &&
           std::fabs(p.z() - lo.z()) <= 0.5f;
}

int tipCount(const SupportGroup* group)
{
    int tips = 0;
    for (const SupportPart* part : group->parts)
        tips += part->type == TopTip ? 1 : 0;
    return tips;
}

} // namespace

class TestFloatingIslandSupports : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void anIslandGetsASupportUnderItsMiddle();
    void anIslandTooLowForAnySupportComesBack();
    void aRunMarksTheTooLowIslandOnce();
    void aRunWhileTheHeightIsTyped_data();
    void aRunWhileTheHeightIsTyped();

private:
    // The cube lifted above the plate, off its middle on both axes, so that
    // a support placed at a mirrored spot misses it.
    Model* cubeOffCentre_(float lift);
    // That cube prepared for supports as a run is,
    // without one.
    zqAddSupport* preparedCube_(float lift);

    SettingsFixture settings;
    Model* model = nullptr;
    SupportGroup* group = nullptr;
};

void TestFloatingIslandSupports::initTestCase()
{
    settings.freshStore();
    SupportPara* para = SupportPara::getInstance();
    para->updateUI();
    para->raftShape = QStringLiteral("None");
}

void TestFloatingIslandSupports::cleanup()
{
    QTRY_VERIFY(JobSequence::getInstance()->isIdle());
    SupportTestKit::clearScene();
    SupportSet::getInstance()->clearUndoRedoList();
    UnsupportedPoints::getInstance()->clear();
    model = nullptr;
    group = nullptr;
}

Model* TestFloatingIslandSupports::cubeOffCentre_(float lift)
{
    model = AutoSupportScene::addModel(cube(), lift);
    model->_m_position += plateOffset;
    return model;
}

zqAddSupport* TestFloatingIslandSupports::preparedCube_(float lift)
{
    cubeOffCentre_(lift);
    group = SupportSet::getInstance()->getSupportGroup(model->_m_id);
    if (!group || !group->engine)
        return nullptr;
    group->engine->preprocess(group->modelId, nullptr);
    group->prepareAutoSupportRun(true);
    group->engine->refresh(group->modelId);
    return static_cast<zqAddSupport*>(group->engine);
}

// Nothing holds the cube: its first layer is one island, which gets one
// support, touching the underside near its middle rather than at an edge,
// and the sliced scene then floats nowhere.
void TestFloatingIslandSupports::anIslandGetsASupportUnderItsMiddle()
{
    zqAddSupport* engine = preparedCube_(5.0f);
    QVERIFY(engine);
    QVERIFY(group->parts.isEmpty());
    const std::vector<QVector3D> bare = engine->supportFloatingIslands();
    QVERIFY(bare.empty());
    QCOMPARE(tipCount(group), 1);
    for (const SupportPart* part : group->parts)
        if (part->type == TopTip) {
            QVERIFY(onUnderside(model, part->start));
            const QVector2D fromMiddle =
                part->start.toVector2D() - ((model->_m_boxMin + model->_m_boxMax) / 2).toVector2D();
            QVERIFY2(fromMiddle.length() < cubeSide / 4, qPrintable(QString::number(double(fromMiddle.length()))));
        }
    TriangleList placed = cube();
    for (QVector3D& v : placed)
        v += plateOffset;
    const Floating floating = findFloating(placed);
    QVERIFY(floating.layers > 0);
    QVERIFY2(floating.programIslands.isEmpty(), qPrintable(floating.programIslands.join(", ")));
    QCOMPARE(floating.regionCount(), 0);
}

// Lifted less than a tip is long, the cube can be given no support at all:
// its island comes back as one point on its underside, and nothing is built.
void TestFloatingIslandSupports::anIslandTooLowForAnySupportComesBack()
{
    const float lift = float(SupportPara::getInstance()->supportTipLength) / 2;
    zqAddSupport* engine = preparedCube_(lift);
    QVERIFY(engine);
    const std::vector<QVector3D> bare = engine->supportFloatingIslands();
    QCOMPARE(int(bare.size()), 1);
    QVERIFY(onUnderside(model, bare[0]));
    QVERIFY(group->parts.isEmpty());
}

// A whole run over the same cube leaves its underside bare too; the points
// the run could not support are shown, and the island they lie on adds no
// second mark of its own.
void TestFloatingIslandSupports::aRunMarksTheTooLowIslandOnce()
{
    const float lift = float(SupportPara::getInstance()->supportTipLength) / 2;
    cubeOffCentre_(lift);
    group = SupportSet::getInstance()->getSupportGroup(model->_m_id);
    QVERIFY(group && group->engine);
    group->engine->preprocess(group->modelId, nullptr);
    group->prepareAutoSupportRun(true);
    group->exec();
    const std::vector<QVector3D> open = UnsupportedPoints::getInstance()->all();
    const int counted = group->engine->pointsWithoutTip;
    group->supportAddDone_Slot(group);
    QVERIFY(!open.empty());
    QCOMPARE(counted, int(open.size()));
    int onIt = 0;
    for (const QVector3D& p : open)
        onIt += onUnderside(model, p - model->_m_position - QVector3D(0, 0, model->_m_lift)) ? 1 : 0;
    QCOMPARE(onIt, int(open.size()));
    zqAddSupport* engine = static_cast<zqAddSupport*>(group->engine);
    QCOMPARE(int(open.size()), int(engine->context().determination->points().size()));
}

void TestFloatingIslandSupports::aRunWhileTheHeightIsTyped_data()
{
    QTest::addColumn<QString>("raftShape");
    QTest::addColumn<bool>("outlined");
    QTest::newRow("skate raft") << "Skate" << true;
    QTest::newRow("bottom connected raft") << "Bottom connected" << false;
}

// The user may type a new height for the cube while a run supports it on
// the job thread: the run builds the raft where it routed the pillars, and
// the island pass, which slices a copy of the scene, looks for the island
// where the copy stood. Typed between two heights still too low for a tip,
// the island comes back unsupported either way.
void TestFloatingIslandSupports::aRunWhileTheHeightIsTyped()
{
    QFETCH(QString, raftShape);
    QFETCH(bool, outlined);
    SupportPara::getInstance()->raftShape = raftShape;
    const float lift = float(SupportPara::getInstance()->supportTipLength) / 2;
    cubeOffCentre_(lift);
    group = SupportSet::getInstance()->getSupportGroup(model->_m_id);
    QVERIFY(group && group->engine);
    group->engine->preprocess(group->modelId, nullptr);
    WindowOpPara::getInstance()->currentModel = model;
    CurrentModelPara::getInstance()->updateCurrentModel(model);
    TypedMoves typing("z", lift + 0.25, lift);
    group->prepareAutoSupportRun(true);
    JobSequence::getInstance()->addJob(group);
    typing.start();
    const bool idle = QTest::qWaitFor([] { return JobSequence::getInstance()->isIdle(); }, kPatientWaitMs);
    typing.stop();
    CurrentModelPara::getInstance()->forgetShownModel();
    WindowOpPara::getInstance()->currentModel = nullptr;
    SupportPara::getInstance()->raftShape = QStringLiteral("None");
    QVERIFY(idle);
    QVERIFY(!UnsupportedPoints::getInstance()->all().empty());
    QCOMPARE(tipCount(group), 0);
    if (outlined)
        QVERIFY(!group->raftOutlines.empty());
    if (typing.count() == 0)
        QSKIP("No move came while the run worked");
}

QTEST_MAIN(TestFloatingIslandSupports)
#include "tst_FloatingIslandSupports.moc"
