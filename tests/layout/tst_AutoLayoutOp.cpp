/*
 * Starts the "autoLayout_pro" operation on small scenes and checks that the models end on the
 * plate, 2 mm or more apart, with a support still attached to its model. ToolsProxy::doOperation
 * sets a job going, so a test calls modelscene::waitForJobs before it reads a position. Scene,
 * plate size and layout settings are shared by the tests: initTestCase fixes the settings once,
 * while init empties the scene and restores the plate size before each test. Two tests run clicks
 * or drawn frames beside the job and stop them before they judge the outcome.
 */
#include <QTest>

#include <cmath>

#include "app/GlobalPara.h"
#include "common/FramesOfModel.h"
#include "common/TypedMoves.h"
#include "core/MeshIterator.h"
#include "core/Model.h"
#include "layout/support/ModelScene.h"
#include "settings/CurrentMachinePara.h"
#include "support/SupportPart.h"
#include "tools/ToolsProxy.h"
#include "view/WindowOpPara.h"

namespace {

// The plate is centred on the origin, so the caller passes half its size: 60 and 34 for 120 x 68.
// A box touching the edge still counts as on the plate.
bool onPlate(Model* m, float halfWidth, float halfDepth)
{
    QVector3D lo, hi;
    modelscene::placedBox(m, lo, hi);
    return lo.x() >= -halfWidth && hi.x() <= halfWidth && lo.y() >= -halfDepth && hi.y() <= halfDepth;
}

} // namespace

class TestAutoLayoutOp : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void valuesWithoutBothFieldsAreRefused();
    void selectedModelsArePackedAroundTheOthers();
    void selectedModelsArePackedWhileAnotherIsHiddenAndShown();
    void supportsStayOnTheirModel();
    void undoChangesNothing();
    void framesDrawTheModelBeforeOrAfterTheLayout_data();
    void framesDrawTheModelBeforeOrAfterTheLayout();
};

void TestAutoLayoutOp::initTestCase()
{
    GlobalPara* g = GlobalPara::getInstance();
    g->setBLayoutPlatformPlacement(false);
    g->setLayoutPlatformOffsetLeft(0);
    g->setLayoutPlatformOffsetRight(0);
    g->setLayoutPlatformOffsetTop(0);
    g->setLayoutPlatformOffsetBottom(0);
    // This is the gap the tests later pass to apart as 2; the two have to change together.
    g->setLayoutSpacing(2);
    g->setBLayoutFixRotationAngle(false);
}

void TestAutoLayoutOp::init()
{
    modelscene::clear();
    CurrentMachinePara* m = CurrentMachinePara::getInstance();
    // Two tests narrow the width to 40 and leave it so; the next test relies on this line.
    m->machineWidth = 120;
    m->machineDepth = 68;
}

void TestAutoLayoutOp::cleanupTestCase()
{
    modelscene::clear();
}

void TestAutoLayoutOp::valuesWithoutBothFieldsAreRefused()
{
    Model* box = modelscene::addBox(QVector3D(10, 10, 5), 0, 0, true);
    const int records = ToolsProxy::getInstance()->history().size();
    ToolsProxy::getInstance()->doOperation("autoLayout_pro", "params", "1");
    ToolsProxy::getInstance()->doOperation("autoLayout_pro", "param", "1,1");
    // Waiting comes before the checks, so that a layout started by mistake would have added its
    // record or moved the box by then.
    QVERIFY(modelscene::waitForJobs());
    QCOMPARE(ToolsProxy::getInstance()->history().size(), records);
    QCOMPARE(box->_m_position.x(), 0.0f);
}

void TestAutoLayoutOp::selectedModelsArePackedAroundTheOthers()
{
    // The obstacle covers x 5 to 35 and y -10 to 20. The six boxes below start on one spot at the
    // origin and reach x = 6, so each begins in conflict with it and with the others.
    Model* obstacle = modelscene::addBox(QVector3D(30, 30, 5), 20, 5);
    Model* offPlate = modelscene::addBox(QVector3D(10, 10, 5), 200, 0);
    std::vector<Model*> moving;
    for (int i = 0; i < 6; ++i)
        moving.push_back(modelscene::addBox(QVector3D(12, 8, 5), 0, 0, true));
    ToolsProxy::getInstance()->doOperation("autoLayout_pro", "params", "0,0");
    QVERIFY(modelscene::waitForJobs());
    QCOMPARE(obstacle->_m_position, QVector3D(20, 5, 2.5));
    QCOMPARE(offPlate->_m_position, QVector3D(200, 0, 2.5));
    for (size_t i = 0; i < moving.size(); ++i) {
        QVERIFY(onPlate(moving[i], 60, 34));
        QVERIFY(modelscene::apart(moving[i], obstacle, 2));
        for (size_t k = i + 1; k < moving.size(); ++k)
            QVERIFY(modelscene::apart(moving[i], moving[k], 2));
    }
    QCOMPARE(WindowOpPara::getInstance()->progressVal, 0.0f);
}

// The user may hide and show a model in the list while the layout runs;
// the job reads once which models are shown and which selected, and packs
// the others apart on the plate whichever way the clicked one went.
void TestAutoLayoutOp::selectedModelsArePackedWhileAnotherIsHiddenAndShown()
{
    std::vector<Model*> moving;
    for (int i = 0; i < 4; ++i)
        moving.push_back(modelscene::addBox(QVector3D(12, 8, 5), 0, 0, true));
    moving.push_back(modelscene::addSphere(6));
    moving.back()->_m_selected = true;
    // The clicked model stays out of moving: whether the job finds it shown or hidden depends on
    // timing, so nothing is asked of its place.
    EyeClicks clicks(modelscene::addBox(QVector3D(10, 10, 5), 0, 0, true));
    ToolsProxy::getInstance()->doOperation("autoLayout_pro", "params", "0,0");
    clicks.start();
    // QVERIFY leaves the function on failure, so the result is held until the clicks are stopped.
    const bool done = modelscene::waitForJobs();
    clicks.stop();
    QVERIFY(done);
    for (size_t i = 0; i < moving.size(); ++i) {
        QVERIFY(onPlate(moving[i], 60, 34));
        for (size_t k = i + 1; k < moving.size(); ++k)
            QVERIFY(modelscene::apart(moving[i], moving[k], 2));
    }
    if (clicks.count() == 0)
        QSKIP("No click came while the layout ran");
}

void TestAutoLayoutOp::supportsStayOnTheirModel()
{
    // Too long for the plate's width: it fits only turned.
    CurrentMachinePara::getInstance()->machineWidth = 40;
    Model* box = modelscene::addBox(QVector3D(50, 10, 5), 0, 0, true);
    // The first point is half of 50 x 10 x 5, a corner of the mesh about its centre. A quarter
    // turn takes that corner from (25, 5) to (-5, 25), so a support left behind would no longer
    // meet a vertex.
    SupportPart* support = modelscene::addSupport(box, QVector3D(25, 5, 2.5), QVector3D(25, 5, 8));
    ToolsProxy::getInstance()->doOperation("autoLayout_pro", "params", "1,0");
    QVERIFY(modelscene::waitForJobs());
    QVERIFY(box->_m_boxSize.y() > box->_m_boxSize.x());
    QVERIFY(onPlate(box, 20, 34));
    QVERIFY(modelscene::isMeshVertex(box, support->start));
}

void TestAutoLayoutOp::undoChangesNothing()
{
    Model* a = modelscene::addBox(QVector3D(10, 10, 5), 0, 0, true);
    Model* b = modelscene::addBox(QVector3D(10, 10, 5), 0, 0, true);
    ToolsProxy::getInstance()->doOperation("autoLayout_pro", "params", "1,2");
    QVERIFY(modelscene::waitForJobs());
    // Taken after the layout: the undo has to leave the models where the job put them, not return
    // them to the spot they shared at first.
    const QVector3D pa = a->_m_position, pb = b->_m_position;
    QVERIFY(modelscene::apart(a, b, 2));
    ToolsProxy::getInstance()->undoOperation();
    QCOMPARE(a->_m_position, pa);
    QCOMPARE(b->_m_position, pb);
}

void TestAutoLayoutOp::framesDrawTheModelBeforeOrAfterTheLayout_data()
{
    QTest::addColumn<QString>("operation");
    // Both boxes of the test are selected and visible, so either operation lays out the same two
    // models.
    QTest::newRow("selected models") << QString("autoLayout_pro");
    QTest::newRow("every visible model") << QString("autoLayoutPro");
}

// A turned model laid out while frames draw it from their own thread, as the
// render pass does: the job bakes the turn, reads the mesh on its worker and
// turns the model again to fit the plate. Every frame shows the model where
// it stood before the layout or where it stands after it.
void TestAutoLayoutOp::framesDrawTheModelBeforeOrAfterTheLayout()
{
    QFETCH(QString, operation);
    // Too long for the plate's width: it fits only turned.
    CurrentMachinePara::getInstance()->machineWidth = 40;
    Model* box = modelscene::addBox(QVector3D(50, 10, 5), 0, 0, true);
    WindowOpPara::getInstance()->currentModel = box;
    // At 30 degrees the box still spans about 48 mm in x (50 cos 30 + 10 sin 30), more than the 40
    // mm plate, so the layout has to turn it further.
    ToolsProxy::getInstance()->doOperation("rotate", "zRotate", "30");
    WindowOpPara::getInstance()->currentModel = nullptr;
    QVERIFY(!box->_m_rotationMatrix.isIdentity());
    Model* other = modelscene::addBox(QVector3D(8, 8, 5), 0, 0, true);
    const Box3f before = FramesOfModel::boxNow(box);
    int misplaced = 0;
    {
        FramesOfModel frames(box);
        ToolsProxy::getInstance()->doOperation(operation, "params", "1,0");
        QVERIFY(modelscene::waitForJobs());
        const Box3f after = FramesOfModel::boxNow(box);
        frames.stop();
        // Without a single frame, a count of zero misplaced ones would prove nothing.
        QVERIFY(frames.frameCount() > 0);
        misplaced = frames.framesShowingNeither(before, after);
    }
    QCOMPARE(misplaced, 0);
    QVERIFY(onPlate(box, 20, 34));
    QVERIFY(modelscene::apart(box, other, 2));
}

QTEST_MAIN(TestAutoLayoutOp)
#include "tst_AutoLayoutOp.moc"
