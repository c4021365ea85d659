/*
 * Sends presses, drags and releases to the CursorPickRequest singleton and checks its drag state,
 * the target's hit point and the queued requests. A press sets state 1, a drag from state 2 queues
 * a request and moves on to 3, and a release goes back to 0 and drops the target. The tests set
 * state 2 or 3 by hand where they need a drag under way. Holder and window state are shared by all
 * tests, so init points them at a fresh one-triangle model and cleanup resets them.
 */
#include <QTest>

#include <memory>

#include "core/Model.h"
#include "view/WindowOpPara.h"
#include "view/render/CursorPickRequest.h"

// The drag state of the support-point pick holder and the requests a drag
// makes for the point under the cursor.
class TestCursorPickRequest : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void switchedOffItChangesNothing();
    void pressMovesOnlyADragThatRuns();
    void dragRequestsThePointUnderTheCursor_data();
    void dragRequestsThePointUnderTheCursor();
    void noRequestWhenAnotherModelIsHovered();

private:
    // Owned here, while the target and the window state hold plain pointers to it.
    std::unique_ptr<Model> model;
    PickTarget target;
};

void TestCursorPickRequest::init()
{
    model.reset(new Model("hovered"));
    // A right triangle in the plane z = 0 with its corners counterclockwise seen from above, hence
    // the normal (0, 0, 1) expected later.
    model->_m_mesh.addTriangle({0, 0, 0}, {10, 0, 0}, {0, 10, 0});
    model->_m_mesh.finishBuilding();
    model->_m_position = QVector3D(5, 5, 1);
    model->_m_lift = 0.5f;
    target = PickTarget();
    target.model = model.get();
    target.index = 4;
    WindowOpPara* view = WindowOpPara::getInstance();
    view->isHoverModel = true;
    view->hoveredModel = model.get();
    view->hoveredFaceIndex = 0;
}

void TestCursorPickRequest::cleanup()
{
    CursorPickRequest* holder = CursorPickRequest::getInstance();
    // takeRequest hands over ownership, so each leftover is deleted until it returns null.
    while (PickRequest* request = holder->takeRequest())
        delete request;
    holder->enabled = false;
    holder->dragState = 0;
    holder->target = nullptr;
    WindowOpPara::getInstance()->hoveredModel = nullptr;
    WindowOpPara::getInstance()->isHoverModel = false;
}

void TestCursorPickRequest::switchedOffItChangesNothing()
{
    CursorPickRequest* holder = CursorPickRequest::getInstance();
    holder->target = &target;
    holder->mousePressed();
    QCOMPARE(holder->dragState, quint8(0));
    // State 2 would start a request if the holder were enabled.
    holder->dragState = 2;
    QVERIFY(!holder->mouseDragged());
    QCOMPARE(holder->dragState, quint8(2));
    holder->dragState = 0;
    holder->mouseReleased();
    QCOMPARE(holder->target, &target);
    QVERIFY(holder->requests.empty());
}

void TestCursorPickRequest::pressMovesOnlyADragThatRuns()
{
    CursorPickRequest* holder = CursorPickRequest::getInstance();
    holder->enabled = true;
    holder->target = &target;
    holder->mousePressed();
    QCOMPARE(holder->dragState, quint8(1));
    // A press alone is not enough: from state 1 a drag returns false and queues nothing.
    QVERIFY(!holder->mouseDragged());
    QVERIFY(holder->requests.empty());
    holder->mouseReleased();
    QCOMPARE(holder->dragState, quint8(0));
    QVERIFY(!holder->target);
}

void TestCursorPickRequest::dragRequestsThePointUnderTheCursor_data()
{
    QTest::addColumn<QVector3D>("hoverPoint");
    QTest::addColumn<QVector3D>("hit");
    // World hover points; the model sits at (5, 5, 1) lifted by 0.5.
    QTest::newRow("above the face: its projection") << QVector3D(7, 8, 2.2f) << QVector3D(2, 3, 0);
    // In model coordinates this is (13, 13, 1.7) - (5, 5, 1.5) = (8, 8, 0.2). It lies beyond the
    // edge x + y = 10, whose nearest point is (5, 5, 0).
    QTest::newRow("beside the long edge: the nearest edge point") << QVector3D(13, 13, 1.7f) << QVector3D(5, 5, 0);
    // Becomes (-2, -2, 0) in the model, outside both short edges, so the corner at the origin is
    // nearest.
    QTest::newRow("past a corner") << QVector3D(3, 3, 1.5f) << QVector3D(0, 0, 0);
}

void TestCursorPickRequest::dragRequestsThePointUnderTheCursor()
{
    QFETCH(QVector3D, hoverPoint);
    QFETCH(QVector3D, hit);
    CursorPickRequest* holder = CursorPickRequest::getInstance();
    holder->enabled = true;
    holder->target = &target;
    holder->dragState = 2;
    WindowOpPara::getInstance()->pickPoint = hoverPoint;
    QVERIFY(holder->mouseDragged());
    QCOMPARE(holder->dragState, quint8(3));
    QCOMPARE(target.hitPoint, hit);
    QCOMPARE(target.normal, QVector3D(0, 0, 1));
    std::unique_ptr<PickRequest> request(holder->takeRequest());
    QVERIFY(request);
    QCOMPARE(request->model, model.get());
    QCOMPARE(request->indices, std::vector<int>{4});
    QCOMPARE(request->kind, quint8(3));
}

void TestCursorPickRequest::noRequestWhenAnotherModelIsHovered()
{
    CursorPickRequest* holder = CursorPickRequest::getInstance();
    Model other("other");
    holder->enabled = true;
    holder->target = &target;
    holder->dragState = 3;
    WindowOpPara::getInstance()->hoveredModel = &other;
    // The result is true although nothing was queued, so it does not tell whether a request was
    // made.
    QVERIFY(holder->mouseDragged());
    QVERIFY(holder->requests.empty());
}

QTEST_GUILESS_MAIN(TestCursorPickRequest)
#include "tst_CursorPickRequest.moc"
