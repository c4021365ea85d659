/*
 * Sends the scale tool typed requests and mouse moves and checks the factors they leave on a 10 x
 * 20 x 30 box. Requests go through ToolsProxy as a type and a value; the result is read from
 * _m_scale, and the history cursor tells whether a request left a record to undo. Before each test
 * init() puts up a new box with the factors (1, 0.5, 2). Tool, panels and view are shared
 * singletons, so a state set there lasts into the next test unless init() or the test itself
 * resets it.
 */
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include "common/PatientWaits.h"
#include "core/Model.h"
#include "scene/CalModelVolume.h"
#include "scene/CurrentModelPara.h"
#include "scene/QmlSignalProxy.h"
#include "tools/ScaleOp.h"
#include "tools/ToolsProxy.h"
#include "tools/support/RefusedRequest.h"
#include "tools/support/Scene.h"
#include "view/WindowOpPara.h"

namespace QTest {
// Lets a failed QCOMPARE print the three factors. The test library frees the returned text with
// delete[], so it must come from qstrdup, which also copies it before the temporary byte array is
// gone.
template <> inline char* toString(const Vec3d& v)
{
    return qstrdup(QString("(%1, %2, %3)").arg(v.x).arg(v.y).arg(v.z).toUtf8().constData());
}
} // namespace QTest

// Needed to use Vec3d as a data column; the macro has to stand outside any namespace.
Q_DECLARE_METATYPE(Vec3d)

namespace {

ScaleOp* scaleTool()
{
    // The cast is unchecked: it holds as long as the name "scale" is registered for a ScaleOp.
    return static_cast<ScaleOp*>(ToolsProxy::getInstance()->getTool("scale"));
}

} // namespace

class TestScaleOp : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void requests_data();
    void requests();
    void unknownTypeRefusedEvenWhenLocked();
    void factorsThatAreNoNumberAreRefused_data();
    void factorsThatAreNoNumberAreRefused();
    void percentsOfNoSizeAreRefused_data();
    void percentsOfNoSizeAreRefused();
    void sizeAddStopsAtMinimum();
    void dragStepsMergeIntoOneRecord();
    void diagonalDragChangesNothing();
    void modelRestsOnPlateAfterScaling();
    void handlesFollowModelAxes();
    void closedPanelHoversNoHandle();
    void undoGivesEachTargetItsOwnFactor();
    void scalingRefreshesVolume();

private:
    Model* box = nullptr;
};

void TestScaleOp::init()
{
    scene::clear();
    box = scene::addBox(QVector3D(10, 20, 30));
    // Three different factors show whether a request touched the wrong axis or multiplied a factor
    // instead of replacing it.
    box->_m_scale = Vec3d(1, 0.5, 2);
    scene::makeCurrent(box);
    CurrentModelPara::getInstance()->setScaleLock(false);
}

void TestScaleOp::requests_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<Vec3d>("expected");
    QTest::newRow("percent") << "xRatio" << "150" << false << Vec3d(1.5, 0.5, 2);
    // With the lock on, the percent replaces all three factors: 150 gives 1.5 everywhere, not 1.5,
    // 0.75 and 3.
    QTest::newRow("percent locked") << "xratio" << "150" << true << Vec3d(1.5, 1.5, 1.5);
    QTest::newRow("all axes") << "xyzratio" << "80" << false << Vec3d(0.8, 0.8, 0.8);
    QTest::newRow("size") << "xsize" << "20" << false << Vec3d(2, 0.5, 2);
    // The box is 30 * 2 = 60 high; 30 less leaves 30, which is a factor of 1.
    QTest::newRow("size added") << "zsizeadd" << "-30" << false << Vec3d(1, 0.5, 1);
}

void TestScaleOp::requests()
{
    QFETCH(QString, type);
    QFETCH(QString, value);
    QFETCH(bool, locked);
    QFETCH(Vec3d, expected);
    CurrentModelPara::getInstance()->setScaleLock(locked);
    ToolsProxy::getInstance()->doOperation("scale", type, value);
    QCOMPARE(box->_m_scale, expected);
    ToolsProxy::getInstance()->undoOperation();
    QCOMPARE(box->_m_scale, Vec3d(1, 0.5, 2));
}

void TestScaleOp::unknownTypeRefusedEvenWhenLocked()
{
    // The lock spreads one axis's factor to all three, so a type that names no known axis must be
    // turned away before that happens.
    CurrentModelPara::getInstance()->setScaleLock(true);
    const int records = ToolsProxy::getInstance()->historyCursor();
    ToolsProxy::getInstance()->doOperation("scale", "wratio", "150");
    ToolsProxy::getInstance()->doOperation("scale", "", "3");
    QCOMPARE(ToolsProxy::getInstance()->historyCursor(), records);
    QCOMPARE(box->_m_scale, Vec3d(1, 0.5, 2));
}

void TestScaleOp::factorsThatAreNoNumberAreRefused_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("value");
    QTest::newRow("percent a word") << "xratio" << "half";
    QTest::newRow("all axes with a sign behind") << "xyzratio" << "80%";
    QTest::newRow("size endless") << "ysize" << "inf";
}

// A typed word must not scale the model to nothing.
void TestScaleOp::factorsThatAreNoNumberAreRefused()
{
    QFETCH(QString, type);
    QFETCH(QString, value);
    // For the first row the warning must read: scale not run: "xratio" is not a number ("half").
    QVERIFY(refusedWithWarning("scale", type, value,
                               QString(R"(scale not run: "%1" is not a number ("%2"))").arg(type, value)));
    QCOMPARE(box->_m_scale, Vec3d(1, 0.5, 2));
}

void TestScaleOp::percentsOfNoSizeAreRefused_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<QString>("value");
    QTest::newRow("zero") << "xratio" << false << "0";
    QTest::newRow("zero locked") << "yratio" << true << "0";
    QTest::newRow("negative") << "zratio" << false << "-100";
    QTest::newRow("all axes negative") << "xyzratio" << false << "-50";
}

// A percent that leaves no size, or a negative one, must leave the model and
// the undo list as they were.
void TestScaleOp::percentsOfNoSizeAreRefused()
{
    QFETCH(QString, type);
    QFETCH(bool, locked);
    QFETCH(QString, value);
    CurrentModelPara::getInstance()->setScaleLock(locked);
    const int records = ToolsProxy::getInstance()->historyCursor();
    ToolsProxy::getInstance()->doOperation("scale", type, value);
    QCOMPARE(ToolsProxy::getInstance()->historyCursor(), records);
    QCOMPARE(box->_m_scale, Vec3d(1, 0.5, 2));
}

void TestScaleOp::sizeAddStopsAtMinimum()
{
    box->_m_scale = Vec3d(2, 1, 1); // 20 mm wide
    const int done = ToolsProxy::getInstance()->historyCursor();
    // 20 mm less 30 would be -10 mm, so the factor must stay at 2. Unlike a refused percent, the
    // request still adds a record.
    ToolsProxy::getInstance()->doOperation("scale", "xsizeadd", "-30");
    QCOMPARE(box->_m_scale.x, 2.0);
    QCOMPARE(ToolsProxy::getInstance()->historyCursor(), done + 1);
}

void TestScaleOp::dragStepsMergeIntoOneRecord()
{
    const int done = ToolsProxy::getInstance()->historyCursor();
    for (int i = 1; i <= 10; ++i)
        ToolsProxy::getInstance()->doOperation("scale", "xsizeadd", "1");
    // Ten steps of 1 mm take the width from 10 to 20 mm, a factor of 2. They share one record that
    // keeps the factor from before the first step, so a single undo goes back to 1.
    QCOMPARE(ToolsProxy::getInstance()->historyCursor(), done + 1);
    QVERIFY(qAbs(box->_m_scale.x - 2.0) < 1e-6);
    ToolsProxy::getInstance()->undoOperation();
    QCOMPARE(box->_m_scale.x, 1.0);
}

void TestScaleOp::diagonalDragChangesNothing()
{
    WindowOpPara* view = WindowOpPara::getInstance();
    view->viewportWidth = 800;
    view->viewportHeight = 600;
    view->updateViewMatrix(false);
    scaleTool()->updateHandleMatrices();
    scaleTool()->grabbedHandle = 0;
    view->lastMousePos = QPoint(100, 100);
    // 5 px right and 5 px up: neither direction prevails, and the factor must stay at 1.
    QMouseEvent diagonal(QEvent::MouseMove, QPoint(105, 95), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    scaleTool()->handleMouseEvent(&diagonal);
    QCOMPARE(box->_m_scale.x, 1.0);
    QMouseEvent along(QEvent::MouseMove, QPoint(110, 100), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    scaleTool()->handleMouseEvent(&along);
    // Let go before the last check: a failing QVERIFY returns at once, and the shared tool would
    // keep the handle for later tests.
    scaleTool()->grabbedHandle = -1;
    QVERIFY(qAbs(box->_m_scale.x - 1.0) > 0.4); // 5 mm more or less on a 10 mm box
}

void TestScaleOp::modelRestsOnPlateAfterScaling()
{
    // The height drops from 60 to 15, yet the lowest point must stay at the lift; a lift of 0
    // would not show whether it is kept.
    box->_m_lift = 3;
    ToolsProxy::getInstance()->doOperation("scale", "zratio", "50");
    QVERIFY(qAbs(scene::lowestZ(box) - 3) < 1e-4f);
}

void TestScaleOp::handlesFollowModelAxes()
{
    CurrentModelPara* panels = CurrentModelPara::getInstance();
    panels->setToolVisible("scale");
    box->addRotationStep(2, 90);
    scaleTool()->drawPreview();
    QVERIFY(!scaleTool()->scaleHandleMesh.isEmpty());
    // The three matrices get the same vector because each turns a handle lying along +X onto its
    // own axis. After 90 degrees about z the model's x points along +Y and its y along -X, while z
    // stays.
    const QVector3D x = scaleTool()->handleMatrixX.map(QVector3D(1, 0, 0));
    const QVector3D y = scaleTool()->handleMatrixY.map(QVector3D(1, 0, 0));
    const QVector3D z = scaleTool()->handleMatrixZ.map(QVector3D(1, 0, 0));
    QVERIFY((x - QVector3D(0, 1, 0)).length() < 1e-5f);
    QVERIFY((y - QVector3D(-1, 0, 0)).length() < 1e-5f);
    QVERIFY((z - QVector3D(0, 0, 1)).length() < 1e-5f);
    panels->setToolVisible("transform");
}

// With the Scale panel closed no handle is drawn: the one the pointer
// rested on before must not be grabbed by the next press.
void TestScaleOp::closedPanelHoversNoHandle()
{
    CurrentModelPara::getInstance()->setToolVisible("transform");
    scaleTool()->setHoverHandle(1);
    scaleTool()->drawPreview();
    QCOMPARE(scaleTool()->hoverHandle, -1);
    QVERIFY(!scaleTool()->grabHandle());
}

void TestScaleOp::undoGivesEachTargetItsOwnFactor()
{
    Model* other = scene::addBox(QVector3D(10, 10, 10), 30, 0);
    other->_m_scale = Vec3d(3, 1, 1);
    // Only box is current; the selection is what brings the second model into the request.
    box->_m_selected = other->_m_selected = true;
    ToolsProxy::getInstance()->doOperation("scale", "xratio", "150");
    QCOMPARE(box->_m_scale.x, 1.5);
    QCOMPARE(other->_m_scale.x, 1.5);
    ToolsProxy::getInstance()->undoOperation();
    QCOMPARE(box->_m_scale, Vec3d(1, 0.5, 2));
    QCOMPARE(other->_m_scale, Vec3d(3, 1, 1));
    // Redoing must not overwrite the stored old factors: the second undo still has to find 3 for
    // the other box, not 1.5.
    ToolsProxy::getInstance()->redoOperation();
    ToolsProxy::getInstance()->undoOperation();
    QCOMPARE(other->_m_scale.x, 3.0);
}

void TestScaleOp::scalingRefreshesVolume()
{
    // The spies must exist before the request, since they count from their creation on.
    QSignalSpy volume(QmlSignalProxy::getInstance(), &QmlSignalProxy::modelVolumeChanged);
    QSignalSpy price(QmlSignalProxy::getInstance(), &QmlSignalProxy::priceChanged);
    ToolsProxy::getInstance()->doOperation("scale", "yratio", "120");
    QCOMPARE(volume.count(), 1);
    QCOMPARE(price.count(), 1);
    // The volume may still be computed after the request returns; waiting here keeps that work
    // from running into the next test's scene::clear().
    QTRY_VERIFY(CalModelVolume::getInstance()->finished);
}

QTEST_GUILESS_MAIN(TestScaleOp)
#include "tst_ScaleOp.moc"
