/*
 * Runs the "autoScale" operation on a build volume of 100 x 100 x 200 and compares the models'
 * scale and position with values worked out by hand. The results are read as soon as the call
 * returns, with no wait for a job. Several tests then change something between the run and its
 * undo or redo, such as the offsets, the current model or the set of models, to check that both
 * work from what the run recorded. Machine settings and scene are shared, and init resets what the
 * tests depend on.
 */
#include <QTest>

#include <cmath>

#include "core/Model.h"
#include "core/ModelSet.h"
#include "layout/support/ModelScene.h"
#include "scene/LoadedFileListModel.h"
#include "settings/CurrentMachinePara.h"
#include "support/SupportPara.h"
#include "tools/ToolsProxy.h"
#include "view/WindowOpPara.h"

namespace {

// The default tolerance suits float positions in millimetres; the scale checks use tighter bounds
// of their own.
bool near(float a, float b, float eps = 1e-3f)
{
    return std::fabs(a - b) <= eps;
}

} // namespace

class TestAutoScaleOp : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanupTestCase();
    void fillsTheBuildVolume();
    void groupScalesAboutItsCommonCentre();
    void rotatedModelIsBakedFirst();
    void undoUsesTheRunsOffsets();
    void redoAfterUndoScalesTheSameModels();
    void marginsWithoutRoomAreRefused();
    void modelDeletedBeforeUndoIsSkipped();
};

void TestAutoScaleOp::init()
{
    modelscene::clear();
    CurrentMachinePara* m = CurrentMachinePara::getInstance();
    m->machineWidth = 100;
    m->machineDepth = 100;
    m->machineHeight = 200;
    // Two tests switch the offsets on. The four offset values are not reset here, so a test that
    // enables them has to set those it depends on.
    m->bBuildAreaOffsetEnable = false;
    SupportPara::getInstance()->zLiftHeightInSupportMode = 0.0;
}

void TestAutoScaleOp::cleanupTestCase()
{
    modelscene::clear();
}

void TestAutoScaleOp::fillsTheBuildVolume()
{
    Model* cube = modelscene::addBox(QVector3D(50, 50, 50));
    WindowOpPara::getInstance()->execCMD(QStringLiteral("@CMD:AUTOSCALE:%1").arg(cube->_m_id));
    // 84 mm of usable width over 50 mm; the height would allow 4.
    QVERIFY(std::fabs(cube->_m_scale.x - 1.68) < 1e-6);
    QVERIFY(std::fabs(cube->_m_scale.z - 1.68) < 1e-6);
    QVERIFY(near(cube->_m_position.x(), 0) && near(cube->_m_position.y(), 0));
    // _m_boxMin is relative to the position, so the sum is the underside: at 1.68 the cube is 84
    // mm high, its centre at 42 and its lower face at -42 from there.
    QVERIFY(near(cube->_m_position.z() + cube->_m_boxMin.z(), 0));
    ToolsProxy::getInstance()->undoOperation();
    QVERIFY(std::fabs(cube->_m_scale.x - 1.0) < 1e-6);
    QVERIFY(near(cube->_m_position.z(), 25));
}

void TestAutoScaleOp::groupScalesAboutItsCommonCentre()
{
    Model* left = modelscene::addBox(QVector3D(10, 10, 10), -20, 0, true);
    Model* right = modelscene::addBox(QVector3D(10, 10, 10), 20, 0, true);
    LoadedFileListModel::getInstance()->bSelectAll = true;
    // "-1" names no model; here the run takes the selected pair, in other tests the current model.
    ToolsProxy::getInstance()->doOperation("autoScale", "", "-1");
    // The pair spans 50 mm: s = 84 / 50.
    const float s = 84.0f / 50.0f;
    // The centres move out to -33.6 and 33.6. With boxes now 16.8 mm wide the outer faces lie at
    // -42 and 42, which fills the 84 mm.
    QVERIFY(near(left->_m_position.x(), -20 * s) && near(right->_m_position.x(), 20 * s));
    ToolsProxy::getInstance()->undoOperation();
    QVERIFY(near(left->_m_position.x(), -20) && near(right->_m_position.x(), 20));
}

void TestAutoScaleOp::rotatedModelIsBakedFirst()
{
    Model* box = modelscene::addBox(QVector3D(40, 20, 10));
    box->addRotationStep(2, 90.0f);
    WindowOpPara::getInstance()->currentModel = box;
    ToolsProxy::getInstance()->doOperation("autoScale", "", "-1");
    QVERIFY(box->_m_rotationMatrix.isIdentity());
    // After a quarter turn the footprint is 20 x 40, so the 40 mm side still sets the limit: 84 /
    // 40 = 2.1. Dividing by _m_referenceScale makes the check hold whatever reference the bake
    // leaves.
    QVERIFY(std::fabs(box->_m_scale.x / box->_m_referenceScale.x - 84.0 / 40.0) < 1e-6);
}

void TestAutoScaleOp::undoUsesTheRunsOffsets()
{
    CurrentMachinePara* m = CurrentMachinePara::getInstance();
    m->bBuildAreaOffsetEnable = true;
    m->buildAreaOffsetLeft = 10;
    m->buildAreaOffsetRight = 0;
    m->buildAreaOffsetTop = 0;
    m->buildAreaOffsetBottom = 0;
    Model* cube = modelscene::addBox(QVector3D(20, 20, 20), 7, -3);
    ToolsProxy::getInstance()->doOperation("autoScale", "", QString::number(cube->_m_id));
    // A left offset of 10 shrinks the range in x from -50..50 to -40..50, and its middle is 5.
    QVERIFY(near(cube->_m_position.x(), 5));
    // The printer's offsets change before the undo: the model still goes
    // back to where it stood.
    m->buildAreaOffsetLeft = 30;
    // With the offset now 30 the middle would be 15 instead of 5, so an undo that worked it out
    // afresh would miss the old place.
    ToolsProxy::getInstance()->undoOperation();
    QVERIFY2(near(cube->_m_position.x(), 7) && near(cube->_m_position.y(), -3),
             qPrintable(QString("%1 %2").arg(cube->_m_position.x()).arg(cube->_m_position.y())));
}

void TestAutoScaleOp::redoAfterUndoScalesTheSameModels()
{
    Model* first = modelscene::addBox(QVector3D(20, 20, 20));
    Model* other = modelscene::addBox(QVector3D(20, 20, 20), 40, 0);
    WindowOpPara::getInstance()->currentModel = first;
    ToolsProxy::getInstance()->doOperation("autoScale", "", "-1");
    const double s = first->_m_scale.x;
    ToolsProxy::getInstance()->undoOperation();
    // A redo that looked up the current model again would scale this one and leave first at 1.
    WindowOpPara::getInstance()->currentModel = other;
    ToolsProxy::getInstance()->redoOperation();
    QVERIFY(std::fabs(first->_m_scale.x - s) < 1e-9);
    QVERIFY(std::fabs(other->_m_scale.x - 1.0) < 1e-9);
}

void TestAutoScaleOp::marginsWithoutRoomAreRefused()
{
    CurrentMachinePara* m = CurrentMachinePara::getInstance();
    m->bBuildAreaOffsetEnable = true;
    // Together the two offsets take 120 mm from a plate 100 mm wide, so no width is left to scale
    // into.
    m->buildAreaOffsetLeft = 60;
    m->buildAreaOffsetRight = 60;
    Model* cube = modelscene::addBox(QVector3D(20, 20, 20), 3, 4);
    ToolsProxy::getInstance()->doOperation("autoScale", "", QString::number(cube->_m_id));
    QCOMPARE(cube->_m_scale.x, 1.0);
    QCOMPARE(cube->_m_position.x(), 3.0f);
    // Its undo changes nothing either.
    ToolsProxy::getInstance()->undoOperation();
    QCOMPARE(cube->_m_scale.x, 1.0);
    QCOMPARE(cube->_m_position.x(), 3.0f);
}

void TestAutoScaleOp::modelDeletedBeforeUndoIsSkipped()
{
    Model* gone = modelscene::addBox(QVector3D(20, 20, 20), -20, 0, true);
    Model* kept = modelscene::addBox(QVector3D(20, 20, 20), 20, 0, true);
    LoadedFileListModel::getInstance()->bSelectAll = true;
    ToolsProxy::getInstance()->doOperation("autoScale", "", "-1");
    // Marking comes first, as deleteMarkedModels takes out the marked models; gone is not used
    // after that.
    gone->markDeleted();
    ModelSet::getInstance()->deleteMarkedModels();
    ToolsProxy::getInstance()->undoOperation();
    QVERIFY(std::fabs(kept->_m_scale.x - 1.0) < 1e-6);
    // The pair was scaled about a common centre, yet the remaining model has to find its own old
    // place without its partner.
    QVERIFY(near(kept->_m_position.x(), 20));
}

QTEST_MAIN(TestAutoScaleOp)
#include "tst_AutoScaleOp.moc"
