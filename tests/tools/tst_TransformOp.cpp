/*
 * Checks the move tool on small boxes standing on the plate: typed coordinates, centring, undo and
 * merging of steps, arrow and body drags, and panning. Typed steps mostly go through ToolsProxy,
 * so that the history takes part; drags call the tool's mouse handler directly, with the view
 * state set by hand. Before each case init() rebuilds the scene with one current model at X 4, Y 0
 * and resets the tool and view state that a drag case may have left. The expected numbers are
 * worked out from that start.
 */
#include <QMouseEvent>
#include <QTest>

#include "core/Model.h"
#include "scene/CurrentModelPara.h"
#include "tools/OperationHelpers.h"
#include "tools/support/Scene.h"
#include "tools/ToolsProxy.h"
#include "tools/TransformOp.h"
#include "tools/support/RefusedRequest.h"
#include "view/WindowOpPara.h"

namespace {

// The cast is not checked at run time: it relies on a TransformOp being registered under
// "transform".
TransformOp* moveTool()
{
    return static_cast<TransformOp*>(ToolsProxy::getInstance()->getTool("transform"));
}

// Gathers a model's place in the order an "xyz" step takes it. The height above the plate lives in
// _m_lift and not in the position, so it has to be fetched separately.
QVector3D placement(Model* m)
{
    return QVector3D(m->_m_position.x(), m->_m_position.y(), m->_m_lift);
}

// A straight-down view of the plate, 800 x 600 device pixels.
void topView()
{
    WindowOpPara* view = WindowOpPara::getInstance();
    view->xRot = view->yRot = view->zRot = 0;
    view->panX = view->panY = 0;
    view->viewDistance = -370;
    view->viewportWidth = 800;
    view->viewportHeight = 600;
    view->devicePixelRatio = 1;
    view->perspectiveFlag = true;
    // Comes last, so that the matrix is built from the values set above.
    view->updateViewMatrix(false);
}

// Sends a move with the left button held. A move event has no button of its own, so the third
// argument is NoButton and the held button goes into the fourth. The event skips the proxy, so the
// tool need not be active, but the caller must first set the press, last and current mouse
// positions in WindowOpPara.
void leftDrag(const QPoint& to)
{
    QMouseEvent move(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    moveTool()->handleMouseEvent(&move);
}

} // namespace

class TestTransformOp : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void typedCoordinates_data();
    void typedCoordinates();
    void sameCoordinateMakesNoRecord();
    void severalTargetsMoveByOffset();
    void undoPutsSeveralTargetsBackExactly_data();
    void undoPutsSeveralTargetsBackExactly();
    void xyzNeedsThreeParts_data();
    void xyzNeedsThreeParts();
    void coordinatesThatAreNoNumberAreRefused_data();
    void coordinatesThatAreNoNumberAreRefused();
    void centreOneAndSeveral();
    void centreSeveralTakesTheScaledBoxes();
    void mergeWithinWindow();
    void stepsFarApartDoNotMerge();
    void grabbedArrowMovesAlongItsAxisOnly();
    void grabbedArrowPastLimitDoesNothing();
    void frontViewBodyDragChangesOnlyX();
    void middleButtonPans();

private:
    // Made anew by init() for each case, since scene::clear() has removed the one before.
    Model* box = nullptr;
};

void TestTransformOp::init()
{
    scene::clear();
    box = scene::addBox(QVector3D(10, 10, 10), 4, 0);
    scene::makeCurrent(box);
    // The tool and the view outlive a case. Without these resets, a grabbed arrow or a body drag
    // from an earlier case would still be in force in the next; -1 means that no arrow is held.
    moveTool()->grabbedHandle = -1;
    WindowOpPara* view = WindowOpPara::getInstance();
    view->dragOnModel = false;
    view->isHoverModel = false;
    topView();
}

void TestTransformOp::typedCoordinates_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QVector3D>("expected");
    // The capital X shows that the case of the type does not matter. Coordinates that are not
    // typed keep the start values 4, 0 and 0.
    QTest::newRow("x") << "X" << "12.5" << QVector3D(12.5f, 0, 0);
    QTest::newRow("y") << "y" << "-3" << QVector3D(4, -3, 0);
    QTest::newRow("lift") << "z" << "7" << QVector3D(4, 0, 7);
    QTest::newRow("xyz") << "xyz" << "1,2,3" << QVector3D(1, 2, 3);
}

void TestTransformOp::typedCoordinates()
{
    QFETCH(QString, type);
    QFETCH(QString, value);
    QFETCH(QVector3D, expected);
    // The cursor is compared and not the size of the history, because a step run after undos drops
    // the undone records and the size need not grow.
    const int records = ToolsProxy::getInstance()->historyCursor();
    ToolsProxy::getInstance()->doOperation("transform", type, value);
    QCOMPARE(placement(box), expected);
    QCOMPARE(ToolsProxy::getInstance()->historyCursor(), records + 1);
    QVERIFY(CurrentModelPara::getInstance()->transformUiVisible);
    ToolsProxy::getInstance()->undoOperation();
    QCOMPARE(placement(box), QVector3D(4, 0, 0));
    ToolsProxy::getInstance()->redoOperation();
    QCOMPARE(placement(box), expected);
}

void TestTransformOp::sameCoordinateMakesNoRecord()
{
    const int records = ToolsProxy::getInstance()->historyCursor();
    // Both values lie within a hundredth of the box's place, 0.005 and 0.001 away, which counts as
    // no move.
    ToolsProxy::getInstance()->doOperation("transform", "x", "4.005");
    ToolsProxy::getInstance()->doOperation("transform", "xyz", "4,0.001,0");
    QCOMPARE(ToolsProxy::getInstance()->historyCursor(), records);
}

void TestTransformOp::severalTargetsMoveByOffset()
{
    Model* other = scene::addBox(QVector3D(10, 10, 10), -20, 5);
    box->_m_selected = other->_m_selected = true;
    // The typed 10 is the goal of the current model, box. It stands at 4, so the shift is 6, and
    // the other model goes by the same 6 from -20 to -14 and not to 10.
    ToolsProxy::getInstance()->doOperation("transform", "x", "10");
    QCOMPARE(box->_m_position.x(), 10.0f);
    QCOMPARE(other->_m_position.x(), -14.0f);
    ToolsProxy::getInstance()->undoOperation();
    QCOMPARE(box->_m_position.x(), 4.0f);
    QCOMPARE(other->_m_position.x(), -20.0f);
}

void TestTransformOp::undoPutsSeveralTargetsBackExactly_data()
{
    // Steps "type=value"; several steps are merged as a drag merges them.
    QTest::addColumn<QStringList>("steps");
    // Decimals such as 10.3 have no exact float form, so adding and then subtracting the shift can
    // leave a remainder.
    QTest::newRow("y") << QStringList{"y=10.3"};
    QTest::newRow("lift") << QStringList{"z=8.05"};
    QTest::newRow("x, y and lift") << QStringList{"xyz=10.3,-7.1,0.7"};
    // Its amounts happen to shift there and back exactly; it checks the
    // kind that puts back X and Y only.
    QTest::newRow("centred") << QStringList{"center=0"};
    QTest::newRow("a drag of merged steps") << QStringList{"xyz=4.37,0.11,0", "xyz=5.91,0.23,0", "xyz=9.13,0.41,0"};
}

// Several models moved by the same amounts, in float, and shifted back by
// them would land a few ulps off their places (-0.00 in the Move panel):
// undo puts each one back where it was, bit for bit.
void TestTransformOp::undoPutsSeveralTargetsBackExactly()
{
    // Does by hand what the proxy does for a step: gather, bind the serials, run, and merge into
    // the record before. This way the whole series ends up in one record that can be undone
    // directly.
    QFETCH(QStringList, steps);
    Model* other = scene::addBox(QVector3D(10, 10, 10), -20.1f, 0.3f);
    other->_m_lift = 1.3f;
    box->_m_selected = other->_m_selected = true;
    const QVector3D startBox = placement(box), startOther = placement(other);
    OperationRecord series;
    for (int i = 0; i < steps.size(); ++i) {
        const QStringList typeAndValue = steps.at(i).split(QLatin1Char('='));
        OperationRecord step;
        QVERIFY(moveTool()->gatherOperation(step, typeAndValue.at(0), typeAndValue.at(1)));
        // Merging compares the serials of the models, so they must be in the record before
        // mergeWithPrevious() sees it.
        step.bindModelSerials();
        // Steps 100 ms apart fall within the time in which steps merge.
        step.time = 1000 + 100 * i;
        moveTool()->redo(step);
        if (i == 0)
            series = step;
        else
            QVERIFY(moveTool()->mergeWithPrevious(step, series));
    }
    // Makes sure that the models moved at all; otherwise the comparisons after undo would prove
    // nothing.
    QVERIFY(placement(box) != startBox);
    moveTool()->undo(series);
    const auto describe = [](const QVector3D& v) {
        // Nine significant digits are enough to tell any two floats apart, so a failure shows even
        // a difference in the last bit.
        return QStringLiteral("%1,%2,%3").arg(double(v.x()), 0, 'g', 9).arg(double(v.y()), 0, 'g', 9).arg(double(v.z()), 0, 'g', 9);
    };
    QVERIFY2(placement(box) == startBox, qPrintable(describe(placement(box))));
    QVERIFY2(placement(other) == startOther, qPrintable(describe(placement(other))));
    // Redone, the step moves them by its amounts again.
    moveTool()->redo(series);
    QVERIFY(placement(box) != startBox);
}

void TestTransformOp::xyzNeedsThreeParts_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("moves");
    QTest::newRow("two parts") << "1,2" << false;
    QTest::newRow("four parts") << "1,2,3,4" << false;
    // The empty part still counts as a part: "9,,2" has three, with 0 for Y.
    QTest::newRow("empty middle part reads 0") << "9,,2" << true;
}

void TestTransformOp::xyzNeedsThreeParts()
{
    QFETCH(QString, value);
    QFETCH(bool, moves);
    ToolsProxy::getInstance()->doOperation("transform", "xyz", value);
    QCOMPARE(placement(box) != QVector3D(4, 0, 0), moves);
    if (moves)
        QCOMPARE(placement(box), QVector3D(9, 0, 2));
}

void TestTransformOp::coordinatesThatAreNoNumberAreRefused_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");
    QTest::newRow("x a word") << "x" << "left" << R"(transform not run: "x" is not a number ("left"))";
    // The whole text must be a number; the leading 3 is not taken on its own.
    QTest::newRow("x with a unit") << "x" << "3mm" << R"(transform not run: "x" is not a number ("3mm"))";
    // The message names the coordinate at fault, "y", and not the type "xyz" that was asked for.
    QTest::newRow("xyz with a word for y") << "xyz" << "9,abc,2" << R"(transform not run: "y" is not a number ("abc"))";
}

// A typed word must not move the model to 0; an empty part still reads 0.
void TestTransformOp::coordinatesThatAreNoNumberAreRefused()
{
    QFETCH(QString, type);
    QFETCH(QString, value);
    QFETCH(QString, message);
    QVERIFY(refusedWithWarning("transform", type, value, message));
    // Holds for the "xyz" row too: the valid 9 and 2 are not applied when the part between them is
    // refused.
    QCOMPARE(placement(box), QVector3D(4, 0, 0));
}

void TestTransformOp::centreOneAndSeveral()
{
    // X already stands at 4, so both coordinates have a way to go.
    box->_m_position.setY(7);
    ToolsProxy::getInstance()->doOperation("transform", "center", "0");
    QCOMPARE(placement(box), QVector3D(0, 0, 0));

    Model* other = scene::addBox(QVector3D(20, 10, 10), 30, 10);
    box->_m_selected = other->_m_selected = true;
    // X: -5 .. 40, Y: -5 .. 15; the shift centres that box on the plate.
    ToolsProxy::getInstance()->doOperation("transform", "center", "0");
    // The middle of -5 .. 40 is 17.5 and that of -5 .. 15 is 5. Each model moves by -17.5 and -5,
    // so the distance between them stays 30 and 10.
    QCOMPARE(box->_m_position.x(), -17.5f);
    QCOMPARE(other->_m_position.x(), 12.5f);
    QCOMPARE(box->_m_position.y(), -5.0f);
    QCOMPARE(other->_m_position.y(), 5.0f);
}

// A scaled model's box is kept as it stands on the plate, scaled already.
void TestTransformOp::centreSeveralTakesTheScaledBoxes()
{
    box->_m_position.setX(0);
    Model* other = scene::addBox(QVector3D(20, 10, 10), 30, 10);
    other->_m_scale = Vec3d(2, 2, 2);
    seatModelOnPlate(other);
    box->_m_selected = other->_m_selected = true;
    // X: -5 .. 50, Y: -5 .. 20.
    ToolsProxy::getInstance()->doOperation("transform", "center", "0");
    // With its scale of 2 the other model is 40 wide and reaches from 10 to 50, which puts the
    // middle at 22.5. Taken at its unscaled width it would end at 40 and box would land on -17.5.
    QCOMPARE(box->_m_position.x(), -22.5f);
    QCOMPARE(other->_m_position.x(), 7.5f);
    QCOMPARE(box->_m_position.y(), -7.5f);
    QCOMPARE(other->_m_position.y(), 2.5f);
}

namespace {
// A plain function, so that its address can be handed to setStepClock(). Merging looks at the time
// between two steps, which is 0 here whatever number is returned.
qint64 stoppedClockMs()
{
    return 5000;
}
} // namespace

// Both steps carry one time, however long the machine takes between them.
void TestTransformOp::mergeWithinWindow()
{
    ToolsProxy* proxy = ToolsProxy::getInstance();
    proxy->setStepClock(&stoppedClockMs);
    const int records = proxy->historyCursor();
    proxy->doOperation("transform", "x", "6");
    proxy->doOperation("transform", "x", "8");
    // Gives the proxy its own clock back before the comparisons, since a failing one would leave
    // the stopped clock to later cases.
    proxy->setStepClock(nullptr);
    QCOMPARE(proxy->historyCursor(), records + 1);
    QCOMPARE(box->_m_position.x(), 8.0f);
    // One undo goes back to 4, where the first step began, and not to 6, where the second one did.
    proxy->undoOperation();
    QCOMPARE(box->_m_position.x(), 4.0f);
}

void TestTransformOp::stepsFarApartDoNotMerge()
{
    OperationRecord previous, next;
    previous.type = next.type = 1;
    previous.model = next.model = box;
    previous.time = 1000;
    next.time = 1000 + 700;
    // A gap of 700 ms is too long to merge, one of 300 ms is not.
    QVERIFY(!moveTool()->mergeWithPrevious(next, previous));
    next.time = 1000 + 300;
    next.params[0] = 9;
    QVERIFY(moveTool()->mergeWithPrevious(next, previous));
    QCOMPARE(previous.params[0], 9.0);
    // The merged record takes the later time, so the next gap is counted from the latest step and
    // a long drag can go on merging.
    QCOMPARE(previous.time, qint64(1300));
    // Several targets: a step of other models soon after stays its own.
    OperationRecord both, other;
    both.type = other.type = 1;
    both.time = 1000;
    other.time = 1100;
    both.modelSerials = {1, 2};
    other.modelSerials = {2, 3};
    // One model in common, 2, is not enough: the serials of both steps must match.
    QVERIFY(!moveTool()->mergeWithPrevious(other, both));
    other.modelSerials = {1, 2};
    QVERIFY(moveTool()->mergeWithPrevious(other, both));
}

void TestTransformOp::grabbedArrowMovesAlongItsAxisOnly()
{
    WindowOpPara* view = WindowOpPara::getInstance();
    // Handle 1 is the arrow along Y. The cursor goes 100 pixels right and 50 up, and only the
    // upward part may count.
    moveTool()->grabbedHandle = 1;
    view->pressPos = QPoint(400, 300);
    view->pressTargetPos = QVector3D(4, 0, 0);
    view->lastMousePos = QPoint(400, 300);
    view->mousePos = QPointF(500, 250);
    leftDrag(QPoint(500, 250));
    QCOMPARE(box->_m_position.x(), 4.0f);
    // Only a lower bound, because the exact distance depends on the perspective.
    QVERIFY(box->_m_position.y() > 1.0f);
}

void TestTransformOp::grabbedArrowPastLimitDoesNothing()
{
    WindowOpPara* view = WindowOpPara::getInstance();
    moveTool()->grabbedHandle = 0;
    view->pressPos = QPoint(400, 300);
    view->pressTargetPos = QVector3D(4, 0, 0);
    view->lastMousePos = QPoint(400, 300);
    // Far outside the view: the X the arrow would reach is beyond 800 mm.
    view->mousePos = QPointF(6000, 310);
    const int records = ToolsProxy::getInstance()->historyCursor();
    leftDrag(QPoint(6000, 310));
    // The move is dropped whole and not cut off at the limit, and no record is made.
    QCOMPARE(placement(box), QVector3D(4, 0, 0));
    QCOMPARE(ToolsProxy::getInstance()->historyCursor(), records);
    QCOMPARE(TransformOp::dragLimit(), 800.0);
}

void TestTransformOp::frontViewBodyDragChangesOnlyX()
{
    WindowOpPara* view = WindowOpPara::getInstance();
    // Seen from the front, an upward drag points along the height. The cursor goes 50 pixels right
    // and 100 up, yet neither Y nor the lift may follow.
    view->xRot = -90;
    view->isHoverModel = true;
    view->dragOnModel = true;
    view->pressPos = QPoint(400, 300);
    view->pressTargetPos = QVector3D(4, 0, 0);
    view->lastMousePos = QPoint(400, 300);
    view->mousePos = QPointF(450, 200);
    leftDrag(QPoint(450, 200));
    QVERIFY(box->_m_position.x() > 5.0f);
    QCOMPARE(box->_m_position.y(), 0.0f);
    QCOMPARE(box->_m_lift, 0.0f);
}

void TestTransformOp::middleButtonPans()
{
    WindowOpPara* view = WindowOpPara::getInstance();
    view->lastMousePos = QPoint(100, 100);
    QMouseEvent move(QEvent::MouseMove, QPoint(124, 112), Qt::NoButton, Qt::MiddleButton, Qt::NoModifier);
    moveTool()->handleMouseEvent(&move);
    // Panning takes a twelfth of the pixels: 24 to the right give 2. Screen Y grows downwards, so
    // 12 pixels down give -1.
    QCOMPARE(view->panX, 2.0f);
    QCOMPARE(view->panY, -1.0f);
    // With Control held, the pan is scaled by 0.15. The handler leaves lastMousePos at (100, 100),
    // so this event is again 24 pixels to the right of it, and 24 * 0.15 / 12 = 0.3 is added to
    // the 2 already there.
    QMouseEvent fine(QEvent::MouseMove, QPoint(124, 100), Qt::NoButton, Qt::MiddleButton, Qt::ControlModifier);
    moveTool()->handleMouseEvent(&fine);
    QCOMPARE(view->panX, 2.0f + 24 * 0.15f / 12);
}

QTEST_GUILESS_MAIN(TestTransformOp)
#include "tst_TransformOp.moc"
