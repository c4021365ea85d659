/*
 * Checks the "rotate" operation from typed values and ring drags to the steps stored in the model,
 * the history records and their undo. Most tests go through ToolsProxy, which hands the text to
 * the tool; a few call the shared RotateOp directly to reach merging, dragging and hover state. A
 * single-axis record keeps the change in angle, while reset and Euler undo bring back the angles
 * from before. Records made close together merge, so tests that need separate ones wait in
 * between. Models with supports add a question that must be answered before the step runs.
 */
#include <QMouseEvent>
#include <QTest>

#include "core/Model.h"
#include "scene/CurrentModelPara.h"
#include "tools/RotateOp.h"
#include "tools/ToolsProxy.h"
#include "tools/support/RefusedRequest.h"
#include "tools/support/Scene.h"
#include "support/SupportGroup.h"
#include "supportmode/SupportSet.h"
#include "ui/MyMessageDialog.h"
#include "view/WindowOpPara.h"

namespace {

RotateOp* rotateTool()
{
    // The cast is unchecked and relies on the name "rotate" being registered for a RotateOp.
    return static_cast<RotateOp*>(ToolsProxy::getInstance()->getTool("rotate"));
}

int supportCount(Model* m)
{
    return SupportSet::getInstance()->getSupportGroup(m->_m_id)->parts.size();
}

} // namespace

class TestRotateOp : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void absoluteAngleReplacesSameAxisStep();
    void absoluteAngleAppendsOtherAxisStep();
    void oppositeStepsMergeAndDropZeroStep();
    void wrongPartCountIsRefused_data();
    void wrongPartCountIsRefused();
    void anglesThatAreNoNumberAreRefused_data();
    void anglesThatAreNoNumberAreRefused();
    void onlySingleAxisRecordsMerge_data();
    void onlySingleAxisRecordsMerge();
    void combinedCentreOrbitsTargets();
    void resetAndEulerUndo();
    void modelRestsOnPlateAfterTurn();
    void eulerUndoGivesEachTargetItsAngles();
    void supportedModelAsksFirst();
    void acceptingRunsAndRecordsTheStep();
    void zTurnKeepsSupportsButItsUndoAsks();
    void ringDragAmount_data();
    void ringDragAmount();
    void hiddenRingsAreNotGrabbed();

private:
    Model* box = nullptr;
};

void TestRotateOp::init()
{
    scene::clear();
    box = scene::addBox(QVector3D(10, 20, 30));
    scene::makeCurrent(box);
    // The combined-centre test turns this on in a shared object, so it is put back for each test.
    CurrentModelPara::getInstance()->bRotateByCombinationCenter = false;
}

void TestRotateOp::absoluteAngleReplacesSameAxisStep()
{
    ToolsProxy::getInstance()->doOperation("rotate", "xRotate", "10");
    QTest::qWait(650); // a separate record
    ToolsProxy::getInstance()->doOperation("rotate", "xRotate", "30");
    // The typed angle is absolute but the record holds the difference, 30 - 10 = 20. Undo takes 20
    // off again and arrives at 10.
    QCOMPARE(ToolsProxy::getInstance()->history().at(ToolsProxy::getInstance()->historyCursor() - 1).params[0], 20.0);
    // The last step is about the same axis, so it is changed from 10 to 30 and no second step is
    // added.
    QCOMPARE(int(box->_m_rotationSteps.size()), 1);
    QCOMPARE(box->_m_rotationSteps.back().a, 30.0f);
    ToolsProxy::getInstance()->undoOperation();
    QCOMPARE(RotateOp::currentRotationX(box), 10.0);
}

void TestRotateOp::absoluteAngleAppendsOtherAxisStep()
{
    // With a Z step last, an X turn cannot be folded into it: turns about different axes do not
    // commute, so the order of steps has to be kept.
    box->addRotationStep(2, 15);
    ToolsProxy::getInstance()->doOperation("rotate", "xrotate", "30");
    QCOMPARE(int(box->_m_rotationSteps.size()), 2);
    QCOMPARE(box->_m_rotationSteps.back().type, 0);
    QCOMPARE(box->_m_rotationSteps.back().a, 30.0f);
}

void TestRotateOp::oppositeStepsMergeAndDropZeroStep()
{
    const int records = ToolsProxy::getInstance()->historyCursor();
    ToolsProxy::getInstance()->doOperation("rotate", "zrotateadd", "-45");
    ToolsProxy::getInstance()->doOperation("rotate", "zrotateadd", "45");
    // The two turns follow without a wait and share one record, whose amount is -45 + 45 = 0. The
    // model drops its step as well, so no turn by 0 stays behind.
    QCOMPARE(ToolsProxy::getInstance()->historyCursor(), records + 1);
    QCOMPARE(ToolsProxy::getInstance()->history().at(ToolsProxy::getInstance()->historyCursor() - 1).params[0], 0.0);
    QVERIFY(box->_m_rotationSteps.empty());
}

void TestRotateOp::wrongPartCountIsRefused_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("value");
    // The single-axis types take exactly one angle and "xyzrotate" takes three; any other count
    // must leave both the history and the steps alone.
    QTest::newRow("two angles for one axis") << "xrotate" << "10,20";
    QTest::newRow("two angles to add") << "yrotateadd" << "5,5";
    QTest::newRow("two Euler angles") << "xyzrotate" << "10,20";
    QTest::newRow("unknown type") << "wrotate" << "10";
}

void TestRotateOp::wrongPartCountIsRefused()
{
    QFETCH(QString, type);
    QFETCH(QString, value);
    const int records = ToolsProxy::getInstance()->historyCursor();
    ToolsProxy::getInstance()->doOperation("rotate", type, value);
    QCOMPARE(ToolsProxy::getInstance()->historyCursor(), records);
    QVERIFY(box->_m_rotationSteps.empty());
}

void TestRotateOp::anglesThatAreNoNumberAreRefused_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");
    QTest::newRow("a word about X") << "xrotate" << "ninety" << R"(rotate not run: "xrotate" is not a number ("ninety"))";
    QTest::newRow("a unit to add") << "zrotateadd" << "15deg" << R"(rotate not run: "zrotateadd" is not a number ("15deg"))";
    // For Euler angles the message names the axis of the bad part; here the second part is the
    // text "y", so the name and the value look alike.
    QTest::newRow("an Euler angle a word") << "xyzrotate" << "10,y,30" << R"(rotate not run: "y" is not a number ("y"))";
}

// A typed word must not turn the model to 0 degrees.
void TestRotateOp::anglesThatAreNoNumberAreRefused()
{
    QFETCH(QString, type);
    QFETCH(QString, value);
    QFETCH(QString, message);
    // A step of 30 is there first so that a word read as 0 would show: turning X to 0 would drop
    // the step and change the count.
    ToolsProxy::getInstance()->doOperation("rotate", "xrotate", "30");
    const size_t steps = box->_m_rotationSteps.size();
    QVERIFY(steps > 0);
    QVERIFY(refusedWithWarning("rotate", type, value, message));
    QCOMPARE(box->_m_rotationSteps.size(), steps);
}

void TestRotateOp::onlySingleAxisRecordsMerge_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("merges");
    QTest::newRow("about X") << 6 << true;
    QTest::newRow("about Z") << 8 << true;
    // Reset and Euler records carry the angles from before the step, which a merge would
    // overwrite.
    QTest::newRow("reset") << 9 << false;
    QTest::newRow("Euler") << 10 << false;
}

void TestRotateOp::onlySingleAxisRecordsMerge()
{
    QFETCH(int, kind);
    QFETCH(bool, merges);
    OperationRecord previous, next;
    previous.type = next.type = kind;
    // The two times are only 200 apart, close enough to merge, so the kind alone decides the
    // outcome.
    previous.time = 1000;
    next.time = 1200;
    previous.params[3] = 7; // the Euler angle before the step must survive
    previous.params[0] = 1;
    next.params[0] = 2;
    QCOMPARE(rotateTool()->mergeWithPrevious(next, previous), merges);
    // A merge adds the amounts, 1 + 2 = 3, and writes the sum to params[3] too; a refused merge
    // must leave the 7 there.
    QCOMPARE(previous.params[3], merges ? 3.0 : 7.0);
}

void TestRotateOp::combinedCentreOrbitsTargets()
{
    scene::clear();
    Model* left = scene::addBox(QVector3D(10, 10, 10), -10, 0);
    Model* right = scene::addBox(QVector3D(10, 10, 10), 10, 0);
    // Both boxes must be selected, since the shared centre is taken over all targets: here (-10,
    // 0) and (10, 0) give the origin.
    left->_m_selected = right->_m_selected = true;
    scene::makeCurrent(left);
    CurrentModelPara::getInstance()->bRotateByCombinationCenter = true;
    ToolsProxy::getInstance()->doOperation("rotate", "zrotate", "90");
    // A quarter turn about that centre takes the left box from (-10, 0) to (0, -10) and the right
    // one to (0, 10). Each also turns by 90 itself.
    QVERIFY(qAbs(left->_m_position.x()) < 1e-4f);
    QVERIFY(qAbs(left->_m_position.y() + 10) < 1e-4f);
    QVERIFY(qAbs(right->_m_position.y() - 10) < 1e-4f);
    QCOMPARE(RotateOp::currentRotationZ(right), 90.0);
    ToolsProxy::getInstance()->undoOperation();
    QVERIFY(qAbs(left->_m_position.x() + 10) < 1e-4f);
    QVERIFY(qAbs(left->_m_position.y()) < 1e-4f);
}

void TestRotateOp::resetAndEulerUndo()
{
    ToolsProxy::getInstance()->doOperation("rotate", "yrotate", "40");
    // Keeps the reset apart from the turn before it, so that one undo takes back the reset alone.
    QTest::qWait(650);
    ToolsProxy::getInstance()->doOperation("rotate", "rotateReset", "0");
    QVERIFY(box->_m_rotationSteps.empty());
    ToolsProxy::getInstance()->undoOperation();
    QCOMPARE(RotateOp::currentRotationY(box), 40.0);
    ToolsProxy::getInstance()->doOperation("rotate", "xyzrotate", "10,20,30");
    // Type 6 is a step holding three angles at once, in a, b and c.
    QCOMPARE(box->_m_rotationSteps.back().type, 6);
    ToolsProxy::getInstance()->undoOperation();
    // Undo does not bring back the old Y step but writes another three-angle step with the earlier
    // angles, 0, 40 and 0.
    QCOMPARE(box->_m_rotationSteps.back().type, 6);
    const RotationStep& back = box->_m_rotationSteps.back();
    QVERIFY(qAbs(back.a) < 1e-3f && qAbs(back.b - 40) < 1e-3f && qAbs(back.c) < 1e-3f);
}

void TestRotateOp::eulerUndoGivesEachTargetItsAngles()
{
    Model* other = scene::addBox(QVector3D(10, 10, 10), 30, 0);
    // The two targets start from different Y angles, 0 and 50. One remembered set for both would
    // pass for the first and fail for the second.
    other->addRotationStep(6, 0, 50, 0);
    box->_m_selected = other->_m_selected = true;
    ToolsProxy::getInstance()->doOperation("rotate", "xyzrotate", "10,20,30");
    ToolsProxy::getInstance()->undoOperation();
    QVERIFY(qAbs(box->_m_rotationSteps.back().b) < 1e-3f);
    QVERIFY(qAbs(other->_m_rotationSteps.back().b - 50) < 1e-3f);
}

void TestRotateOp::modelRestsOnPlateAfterTurn()
{
    box->_m_lift = 2;
    ToolsProxy::getInstance()->doOperation("rotate", "xrotate", "37");
    // Tilting the box moves its lowest corner, so its height is worked out again after the turn.
    // The lowest point must end at the lift of 2, and the lift itself stays unchanged.
    QVERIFY(qAbs(scene::lowestZ(box) - 2) < 1e-4f);
    QCOMPARE(box->_m_lift, 2.0f);
}

void TestRotateOp::supportedModelAsksFirst()
{
    scene::addSupport(box);
    const int records = ToolsProxy::getInstance()->historyCursor();
    ToolsProxy::getInstance()->doOperation("rotate", "xrotate", "30");
    MyMessageDialog* dialog = MyMessageDialog::getInstance();
    // A turn about X with supports present only opens the question; the step waits for the answer.
    QVERIFY(dialog->getVisible());
    QCOMPARE(dialog->getTitle(), QString("Delete support"));
    QCOMPARE(dialog->getType(), QString("question"));
    // Declined: nothing changed, nothing recorded.
    dialog->reject();
    QVERIFY(box->_m_rotationSteps.empty());
    QCOMPARE(supportCount(box), 1);
    QCOMPARE(ToolsProxy::getInstance()->historyCursor(), records);
}

void TestRotateOp::acceptingRunsAndRecordsTheStep()
{
    ToolsProxy::getInstance()->doOperation("rotate", "xrotate", "-5"); // earlier history stays
    QTest::qWait(650);
    scene::addSupport(box);
    const int records = ToolsProxy::getInstance()->historyCursor();
    ToolsProxy::getInstance()->doOperation("rotate", "xrotate", "30");
    // Nothing has run yet while the question is open, so the angle is still -5.
    QCOMPARE(RotateOp::currentRotationX(box), -5.0);
    // Accepting removes the supports and then runs the waiting step, which adds exactly one
    // record. Its change is 30 - (-5) = 35, so undo leads back to -5.
    MyMessageDialog::getInstance()->accept();
    QCOMPARE(supportCount(box), 0);
    QCOMPARE(RotateOp::currentRotationX(box), 30.0);
    QCOMPARE(ToolsProxy::getInstance()->historyCursor(), records + 1);
    ToolsProxy::getInstance()->undoOperation();
    QCOMPARE(RotateOp::currentRotationX(box), -5.0);
    // The earlier record must still be there: undoing it brings the angle to 0, and the step is
    // dropped.
    ToolsProxy::getInstance()->undoOperation();
    QVERIFY(box->_m_rotationSteps.empty());
}

void TestRotateOp::zTurnKeepsSupportsButItsUndoAsks()
{
    scene::addSupport(box);
    ToolsProxy::getInstance()->doOperation("rotate", "zrotate", "30");
    QCOMPARE(RotateOp::currentRotationZ(box), 30.0);
    // A turn about the vertical axis keeps the supports, so it runs at once without a question.
    QCOMPARE(supportCount(box), 1);
    const int cursor = ToolsProxy::getInstance()->historyCursor();
    ToolsProxy::getInstance()->undoOperation();
    // Undo must ask first, even for a Z turn. Until the answer the cursor may not move, or the
    // history would no longer match the model.
    QCOMPARE(ToolsProxy::getInstance()->historyCursor(), cursor);
    QCOMPARE(RotateOp::currentRotationZ(box), 30.0);
    // Accepting removes the supports and carries out the undo, and only then does the cursor go
    // back by one.
    MyMessageDialog::getInstance()->accept();
    QCOMPARE(supportCount(box), 0);
    QVERIFY(box->_m_rotationSteps.empty());
    QCOMPARE(ToolsProxy::getInstance()->historyCursor(), cursor - 1);
}

void TestRotateOp::ringDragAmount_data()
{
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<double>("amount");
    QTest::newRow("plain") << int(Qt::NoModifier) << 15.0;
    // Ctrl makes the drag finer: 15 * 0.15 = 2.25.
    QTest::newRow("fine") << int(Qt::ControlModifier) << 2.25;
}

void TestRotateOp::ringDragAmount()
{
    QFETCH(int, modifiers);
    QFETCH(double, amount);
    WindowOpPara* view = WindowOpPara::getInstance();
    // The amount is measured under a fixed view, so the angles and viewport left by other code are
    // replaced and the matrix is rebuilt from them.
    view->xRot = view->yRot = view->zRot = 0;
    view->viewportWidth = 800;
    view->viewportHeight = 600;
    view->updateViewMatrix(false);
    // The drag is measured from this point: 10 to the right and 5 down, which add up to the 15 of
    // the plain row.
    view->lastMousePos = QPoint(400, 300);
    // The ring is grabbed by setting the field, without a press; handle 2 turns about Z.
    rotateTool()->grabbedHandle = 2;
    QMouseEvent move(QEvent::MouseMove, QPoint(410, 305), Qt::NoButton, Qt::LeftButton,
                     Qt::KeyboardModifiers(modifiers));
    rotateTool()->handleMouseEvent(&move);
    // Released before the check, because a failed QVERIFY leaves the function at once and the
    // shared tool would keep its ring.
    rotateTool()->grabbedHandle = -1;
    // Only the size of the turn is compared; its direction is left open.
    QVERIFY(qAbs(qAbs(RotateOp::currentRotationZ(box)) - amount) < 1e-4);
}

// In support mode the rings are not drawn: the one the pointer rested on
// before must not be grabbed by the next press.
void TestRotateOp::hiddenRingsAreNotGrabbed()
{
    WindowOpPara::getInstance()->isSupportMode = true;
    rotateTool()->setHoverHandle(2);
    // Drawing in support mode is what clears the hovered ring, so this call has to come before the
    // flag is put back.
    rotateTool()->drawPreview();
    WindowOpPara::getInstance()->isSupportMode = false;
    QCOMPARE(rotateTool()->hoverHandle, -1);
    // With no ring hovered there is nothing to take hold of, and the press is refused.
    QVERIFY(!rotateTool()->grabHandle());
}

QTEST_GUILESS_MAIN(TestRotateOp)
#include "tst_RotateOp.moc"
