/*
 * Lays chosen faces of a 10 x 20 x 30 box on the plate and checks the turn, the lift and the undo.
 * A face is named by its position in the mesh's index list, sent to the "setAsBottom" tool as
 * text; facePosition() finds that position from a normal. The tool also depends on flags in shared
 * singletons, which init() sets anew before each test. Refusals are recognised by a history cursor
 * that does not move.
 */
#include <QTest>

#include "core/Model.h"
#include "scene/CurrentModelPara.h"
#include "tools/SetAsBottomOp.h"
#include "tools/support/Scene.h"
#include "tools/ToolsProxy.h"
#include "ui/DialogManage.h"

namespace {

// Index position of the first box face whose normal is n.
int facePosition(Model* m, const QVector3D& n)
{
    // A triangle takes three indices, so the result is the place of its first index, not a
    // triangle number. Triangles without a normal are skipped.
    for (int p = 0; p < m->_m_mesh.indexCount(); p += 3) {
        const std::optional<QVector3D> normal = m->_m_mesh.faceNormalAt(p);
        if (normal && (*normal - n).length() < 1e-5f)
            return p;
    }
    return -1;
}

} // namespace

class TestSetAsBottomOp : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void anglesForFaces_data();
    void anglesForFaces();
    void laysFaceOnPlateAndUndoRestores();
    void keepFreeFaceTurnsUp();
    void positionBeyondMeshIsRefused();
    void switchOffRefuses();

private:
    Model* box = nullptr;
};

void TestSetAsBottomOp::init()
{
    scene::clear();
    box = scene::addBox(QVector3D(10, 20, 30));
    scene::makeCurrent(box);
    CurrentModelPara::getInstance()->bSetAsBottom = true;
    CurrentModelPara::getInstance()->specifyNoSupportFaceFlag = false;
    DialogManage::getInstance()->dialogAutoOrientationVisible = false;
}

void TestSetAsBottomOp::anglesForFaces_data()
{
    QTest::addColumn<QVector3D>("up");
    QTest::addColumn<float>("ax");
    QTest::addColumn<float>("ay");
    // The direction that must end up pointing up: the outward normal turned.
    QTest::newRow("face already down") << QVector3D(0, 0, 1) << 0.0f << 0.0f;
    QTest::newRow("face up") << QVector3D(0, 0, -1) << 0.0f << 180.0f;
    QTest::newRow("face along +X") << QVector3D(-1, 0, 0) << 0.0f << 90.0f;
    // Turned about Y first, (0, -1, 0) stays where it is; -90 about X then takes it to (0, 0, 1).
    QTest::newRow("face along +Y") << QVector3D(0, -1, 0) << -90.0f << -90.0f;
}

void TestSetAsBottomOp::anglesForFaces()
{
    QFETCH(QVector3D, up);
    QFETCH(float, ax);
    QFETCH(float, ay);
    float gotX, gotY;
    SetAsBottomOp::anglesTurningUp(up, &gotX, &gotY);
    // QCOMPARE on floats is relative, so an expected 0 is met by an exact 0 and not by a tiny
    // rest.
    QCOMPARE(gotX, ax);
    QCOMPARE(gotY, ay);
}

void TestSetAsBottomOp::laysFaceOnPlateAndUndoRestores()
{
    box->_m_lift = 4;
    // The earlier turn about z makes the tool work on a model that is already rotated; the face is
    // still looked up by its normal in the mesh's own axes.
    box->addRotationStep(2, 30);
    const int side = facePosition(box, QVector3D(1, 0, 0));
    QVERIFY(side >= 0);
    ToolsProxy::getInstance()->doOperation("setAsBottom", "", QString::number(side));
    QCOMPARE(box->_m_lift, 0.0f);
    QVERIFY(qAbs(scene::lowestZ(box)) < 1e-4f);
    // The box stood 30 high; lying on a 20 x 30 side it is 10 high.
    QVERIFY(qAbs(box->_m_boxSize.z() - 10) < 1e-3f);
    ToolsProxy::getInstance()->undoOperation();
    // The lift was dropped to 0 along with the turn, so undo has to bring back both.
    QCOMPARE(box->_m_lift, 4.0f);
    QVERIFY(qAbs(box->_m_boxSize.z() - 30) < 1e-3f);
}

void TestSetAsBottomOp::keepFreeFaceTurnsUp()
{
    CurrentModelPara::getInstance()->specifyNoSupportFaceFlag = true;
    DialogManage::getInstance()->dialogAutoOrientationVisible = true;
    const int top = facePosition(box, QVector3D(0, 0, 1));
    ToolsProxy::getInstance()->doOperation("setAsBottom", "", QString::number(top));
    // The cursor stands behind the last applied record, hence the - 1.
    const OperationRecord& record = ToolsProxy::getInstance()->history().at(ToolsProxy::getInstance()->historyCursor() - 1);
    // The top face already points up, so both angles are 0; laid on the plate instead, it would
    // need 180 about Y.
    QCOMPARE(float(record.params[0]), 0.0f);
    QCOMPARE(float(record.params[1]), 0.0f);
}

void TestSetAsBottomOp::positionBeyondMeshIsRefused()
{
    const int done = ToolsProxy::getInstance()->historyCursor();
    // Must be announced before the request and match the warning to the letter; the test also
    // fails if the warning never comes.
    QTest::ignoreMessage(QtWarningMsg, "###!!!WARN LINE 21 FILE ..\\core\\operation\\SetAsBottomOp  FUNC: SetAsBottomOp::gatherOperation");
    ToolsProxy::getInstance()->doOperation("setAsBottom", "", "9999");
    QCOMPARE(ToolsProxy::getInstance()->historyCursor(), done);
}

void TestSetAsBottomOp::switchOffRefuses()
{
    CurrentModelPara::getInstance()->bSetAsBottom = false;
    const int done = ToolsProxy::getInstance()->historyCursor();
    // Position 0 lies within the mesh, so the refusal comes from the switch and not from the
    // position.
    ToolsProxy::getInstance()->doOperation("setAsBottom", "", "0");
    QCOMPARE(ToolsProxy::getInstance()->historyCursor(), done);
}

QTEST_GUILESS_MAIN(TestSetAsBottomOp)
#include "tst_SetAsBottomOp.moc"
