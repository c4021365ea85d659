/*
 * Drives the "MeshEdit" operation through ToolsProxy and checks the record that reaches
 * MeshFaceSet. The brush comes from GlobalPara and the picked face and point from WindowOpPara, so
 * both must be set before the operation is started. These are shared instances that outlive a
 * test, which is why counts are compared with a value taken beforehand and not with zero.
 */
#include <QTest>

#include "app/GlobalPara.h"
#include "common/PatientWaits.h"
#include "core/Model.h"
#include "io/MeshFaceSet.h"
#include "tools/ToolsProxy.h"
#include "tools/support/Scene.h"
#include "view/WindowOpPara.h"

class TestMeshEditOp : public QObject
{
    Q_OBJECT
private slots:
    void strokeAndItsUndo();
    void pressOverEmptySpaceMakesNoRecord();
};

void TestMeshEditOp::strokeAndItsUndo()
{
    scene::clear();
    Model* box = scene::addBox(QVector3D(10, 10, 10), 3, 0);
    scene::makeCurrent(box);
    GlobalPara* settings = GlobalPara::getInstance();
    settings->setEditBrushSize(4);
    settings->setEditBrushHeight(0.5f);
    settings->setEditBrushPop(false);
    WindowOpPara* view = WindowOpPara::getInstance();
    view->hoveredModel = box;
    view->hoveredFaceIndex = 7;
    // The record holds the point relative to the model: x 4 - 3 = 1, and z loses the model's own
    // height, which leaves 5.
    view->pickPoint = QVector3D(4, 1, 5 + box->_m_position.z());
    MeshFaceSet* job = MeshFaceSet::getInstance();
    const int requests = job->requestRecords.size();
    ToolsProxy::getInstance()->doOperation("MeshEdit", "", "");
    // The request may arrive after doOperation returns, so this polls for it.
    QTRY_COMPARE(job->requestRecords.size(), requests + 1);
    const OperationRecord stroke = job->requestRecords.last();
    QCOMPARE(stroke.type, op_type_t(27));
    QCOMPARE(stroke.params[0], 1.0);
    QCOMPARE(stroke.params[2], 5.0);
    // Size 4 is recorded as its half, 2, and with pop off the height 0.5 turns negative.
    QCOMPARE(stroke.params[3], 2.0);
    QCOMPARE(stroke.params[4], -0.5);
    QCOMPARE(stroke.extraValue.integer, 7);
    QCOMPARE(job->requestName, QString("doOperation"));
    ToolsProxy::getInstance()->undoOperation();
    // Undo sends the same stroke with params[3] negated; the height keeps its sign.
    QCOMPARE(job->requestRecords.last().params[3], -2.0);
    QCOMPARE(job->requestRecords.last().params[4], -0.5);
}

void TestMeshEditOp::pressOverEmptySpaceMakesNoRecord()
{
    WindowOpPara* view = WindowOpPara::getInstance();
    view->hoveredModel = nullptr;
    view->hoveredFaceIndex = -1;
    const int done = ToolsProxy::getInstance()->historyCursor();
    ToolsProxy::getInstance()->doOperation("MeshEdit", "", "");
    QCOMPARE(ToolsProxy::getInstance()->historyCursor(), done);
}

QTEST_GUILESS_MAIN(TestMeshEditOp)
#include "tst_MeshEditOp.moc"
