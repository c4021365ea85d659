#include <QtTest>

#include <cmath>

#include "common/MeshCorners.h"
#include "autosupport/AutoOrientJob.h"
#include "core/Model.h"
#include "scene/CurrentModelPara.h"
#include "tools/ToolsProxy.h"
#include "view/WindowOpPara.h"
#include "support/PlateModels.h"
#include "support/SceneJobs.h"

using MeshGenerators::TriangleList;
using PlateModels::box;

namespace {

QVector3D diagonal(int k)
{
    return QVector3D(k < 2 ? 1 : -1, k % 2 == 0 ? 1 : -1, 1).normalized();
}

// Unit cubes along the diagonal direction (sx, sy, 1) from the origin, with a
// cube three wide at the lower or upper end: a rod with a heavy end.
TriangleList rodWithKnob(int k, bool knobAtTop, QVector3D& knob, QVector3D& tip)
{
    const QVector3D step(k < 2 ? 1 : -1, k % 2 == 0 ? 1 : -1, 1);
    TriangleList out;
    for (int t = 0; t <= 10; ++t) {
        const QVector3D c = step * float(t);
        const TriangleList cube = box(c - QVector3D(0.5f, 0.5f, 0.5f), c + QVector3D(0.5f, 0.5f, 0.5f));
        out.insert(out.end(), cube.begin(), cube.end());
    }
    knob = step * (knobAtTop ? 10.0f : 0.0f);
    tip = step * (knobAtTop ? 0.0f : 10.0f);
    const TriangleList big = box(knob - QVector3D(1.5f, 1.5f, 1.5f), knob + QVector3D(1.5f, 1.5f, 1.5f));
    out.insert(out.end(), big.begin(), big.end());
    return out;
}

} // namespace

class TestAutoOrientation : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void turnStandsTheChosenDiagonalUp_data();
    void turnStandsTheChosenDiagonalUp();
    void undoRestoresThePlacementExactly();
    void noCurrentModelTurnsNothing();
    void panelReadsThePlacementWhileTheTurnRuns();
    void pickingWhileTheTurnRuns();
};

void TestAutoOrientation::cleanup()
{
    WindowOpPara::getInstance()->currentModel = nullptr;
    SceneJobs::clearScene();
}

void TestAutoOrientation::turnStandsTheChosenDiagonalUp_data()
{
    QTest::addColumn<int>("diagonalIndex");
    QTest::addColumn<bool>("knobAtTop");
    QTest::addColumn<QVector3D>("expectedUp");
    for (int k = 0; k < 4; ++k) {
        // The knob's end goes down, whichever end of the diagonal it is.
        QTest::addRow("diagonal %d, knob on top", k) << k << true << -diagonal(k);
        QTest::addRow("diagonal %d, knob below", k) << k << false << diagonal(k);
    }
}

void TestAutoOrientation::turnStandsTheChosenDiagonalUp()
{
    QFETCH(int, diagonalIndex);
    QFETCH(bool, knobAtTop);
    QFETCH(QVector3D, expectedUp);

    QVector3D knob, tip;
    Model* model = OverhangModels::makeModel(rodWithKnob(diagonalIndex, knobAtTop, knob, tip));
    const QQuaternion q = AutoOrientJob::chooseRotation(model->_m_mesh, model->_m_boxMin, model->_m_boxMax);
    const QQuaternion expected = QQuaternion::rotationTo(expectedUp, QVector3D(0, 0, 1));
    QVERIFY2(std::fabs(QQuaternion::dotProduct(q, expected)) > 1 - 1e-6f,
             qPrintable(QStringLiteral("%1 %2 %3 %4").arg(q.scalar()).arg(q.x()).arg(q.y()).arg(q.z())));
    // The rod stands upright with its knob at the bottom.
    const QVector3D rod = q.rotatedVector(tip - knob);
    QVERIFY(rod.z() > 0);
    QVERIFY(std::hypot(rod.x(), rod.y()) < 1e-3f * rod.length());
    delete model;
}

void TestAutoOrientation::undoRestoresThePlacementExactly()
{
    QVector3D knob, tip;
    Model* model = SceneJobs::addToScene(rodWithKnob(1, true, knob, tip), QVector3D(40, 30, 0));
    model->recenterMesh(false);
    const std::vector<QVector3D> before = cornersInMeshOrder(model);
    const QVector3D position = model->_m_position;
    const QVector3D boxMin = model->_m_boxMin, boxMax = model->_m_boxMax;

    WindowOpPara::getInstance()->currentModel = model;
    ToolsProxy::getInstance()->doOperation(QStringLiteral("autoOrient"), QString(), QString(), true);
    QVERIFY(SceneJobs::settle());
    QVERIFY(cornersInMeshOrder(model) != before);
    // Turned upright: the box is now taller than the cube around the rod.
    QVERIFY(model->_m_boxMax.z() - model->_m_boxMin.z() > boxMax.z() - boxMin.z());

    ToolsProxy::getInstance()->undoOperation();
    QVERIFY(cornersInMeshOrder(model) == before);
    QCOMPARE(model->_m_position, position);
    QCOMPARE(model->_m_boxMin, boxMin);
    QCOMPARE(model->_m_boxMax, boxMax);

    // Redo turns it again, and a second undo still finds the placement.
    ToolsProxy::getInstance()->redoOperation();
    QVERIFY(SceneJobs::settle());
    QVERIFY(cornersInMeshOrder(model) != before);
    ToolsProxy::getInstance()->undoOperation();
    QVERIFY(cornersInMeshOrder(model) == before);
    QCOMPARE(model->_m_position, position);
}

void TestAutoOrientation::noCurrentModelTurnsNothing()
{
    QVector3D knob, tip;
    Model* model = SceneJobs::addToScene(rodWithKnob(0, true, knob, tip), QVector3D(40, 30, 0));
    const std::vector<QVector3D> before = cornersInMeshOrder(model);
    ToolsProxy::getInstance()->doOperation(QStringLiteral("autoOrient"), QString(), QString(), true);
    QVERIFY(SceneJobs::settle());
    QVERIFY(cornersInMeshOrder(model) == before);
}

// The placement panel reads the current model's position and scale on the
// GUI thread, without a lock, whenever it is told to refresh (another model
// picked, a model freed by a frame), also while a turn runs on the job
// thread; the bake and the turn must not rewrite them there meanwhile.
void TestAutoOrientation::panelReadsThePlacementWhileTheTurnRuns()
{
    QVector3D knob, tip;
    Model* model = SceneJobs::addToScene(rodWithKnob(2, true, knob, tip), QVector3D(40, 30, 0));
    model->_m_scale = Vec3d(1.5, 1.5, 1.5);
    const std::vector<QVector3D> before = cornersInMeshOrder(model);
    WindowOpPara::getInstance()->currentModel = model;
    CurrentModelPara* panel = CurrentModelPara::getInstance();
    panel->updateCurrentModel(model);
    double shown = 0;
    QTimer refresh;
    refresh.setInterval(0);
    connect(&refresh, &QTimer::timeout, this, [panel, &shown] {
        shown += panel->getX() + panel->getY() + panel->getScaleX() + panel->getSizeZ();
    });
    refresh.start();
    ToolsProxy::getInstance()->doOperation(QStringLiteral("autoOrient"), QString(), QString(), true);
    QVERIFY(SceneJobs::settle());
    refresh.stop();
    QVERIFY(cornersInMeshOrder(model) != before);
    QCOMPARE(panel->getX(), double(model->_m_position.x()));
    panel->forgetShownModel();
    if (shown == 0)
        QSKIP("The panel did not refresh while the turn ran");
}

// The user may pick the model again in the view while it is turned; the job
// looks up the current model when it starts.
void TestAutoOrientation::pickingWhileTheTurnRuns()
{
    QVector3D knob, tip;
    Model* model = SceneJobs::addToScene(rodWithKnob(3, true, knob, tip), QVector3D(40, 30, 0));
    const std::vector<QVector3D> before = cornersInMeshOrder(model);
    WindowOpPara* view = WindowOpPara::getInstance();
    view->setCurrentModel(true, model);
    int picks = 0;
    QTimer picking;
    picking.setInterval(0);
    connect(&picking, &QTimer::timeout, this, [view, model, &picks] {
        ++picks;
        view->setCurrentModel(true, model);
    });
    picking.start();
    ToolsProxy::getInstance()->doOperation(QStringLiteral("autoOrient"), QString(), QString(), true);
    QVERIFY(SceneJobs::settle());
    picking.stop();
    QVERIFY(cornersInMeshOrder(model) != before);
    CurrentModelPara::getInstance()->forgetShownModel();
    if (picks == 0)
        QSKIP("No pick came while the turn ran");
}

QTEST_MAIN(TestAutoOrientation)
#include "tst_AutoOrientation.moc"
