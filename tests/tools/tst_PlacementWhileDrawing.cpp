#include <QMatrix4x4>
#include <QMutexLocker>
#include <QTest>
#include <QThread>

#include <atomic>
#include <thread>

#include "core/GuiRenderLock.h"
#include "core/MeshElement.h"
#include "core/Model.h"
#include "core/ViewStatePort.h"
#include "scene/CurrentModelPara.h"
#include "tools/support/Scene.h"
#include "tools/ToolsProxy.h"

namespace {

QMatrix4x4 placementOf(const Model* model)
{
    QMatrix4x4 m;
    model->getModelMatrix(m);
    return m;
}

// What a frame draws of the model: its placement and, read under the
// model's lock as the render pass and the jobs read the mesh, its corners.
struct Drawn
{
    QMatrix4x4 placement;
    QVector<QVector3D> corners;
    bool operator!=(const Drawn& other) const { return placement != other.placement || corners != other.corners; }
};

// The caller holds the model's lock.
QVector<QVector3D> cornersOf(const Model* model)
{
    // Copied corner by corner: a shared copy of the list would make the
    // reader a party to the writer's detach.
    QVector<QVector3D> corners;
    for (const MeshElement* element : model->_m_mesh.elements)
        for (const QVector3D& v : element->_m_vertexDat)
            corners.append(v);
    return corners;
}

Drawn drawnOf(const Model* model)
{
    QMutexLocker lock(&model->_m_mutex);
    return {placementOf(model), cornersOf(model)};
}

// Runs the tool's two values in turn, with an undo now and then.
void alternate(const QString& tool, const QString& type, const QString& first, const QString& second)
{
    ToolsProxy* tools = ToolsProxy::getInstance();
    for (int round = 0; round < 1000; ++round) {
        tools->doOperation(tool, type, round % 2 == 0 ? first : second);
        if (round % 4 == 3)
            tools->undoOperation();
    }
}

} // namespace

// Typed panel values and the undo keys change a model's placement on the GUI
// thread while the render pass draws the model: a frame, which holds the
// render mutex, sees one placement from its start to its end. The view's
// mouse handlers reach the same changes with the mutex held already.
class TestPlacementWhileDrawing : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void frameSeesOnePlacement_data();
    void frameSeesOnePlacement();
    void jobSeesOneMesh_data();
    void jobSeesOneMesh();
    void changeInsideTheViewsMouseHandler();

private:
    Model* box = nullptr;
};

void TestPlacementWhileDrawing::init()
{
    scene::clear();
    box = scene::addBox(QVector3D(10, 10, 10), 4, 0);
    scene::makeCurrent(box);
    CurrentModelPara::getInstance()->bSetAsBottom = false;
}

void TestPlacementWhileDrawing::frameSeesOnePlacement_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::newRow("typed x") << "transform" << "x" << "12" << "-12";
    QTest::newRow("typed scale") << "scale" << "xratio" << "150" << "50";
    QTest::newRow("typed turn") << "rotate" << "zRotate" << "30" << "60";
    QTest::newRow("mirror") << "mirror" << "x" << "" << "";
    // Two faces of the box, by index position.
    QTest::newRow("lay on a face") << "setAsBottom" << "" << "0" << "6";
}

void TestPlacementWhileDrawing::frameSeesOnePlacement()
{
    QFETCH(QString, tool);
    QFETCH(QString, type);
    QFETCH(QString, first);
    QFETCH(QString, second);
    CurrentModelPara::getInstance()->bSetAsBottom = tool == QLatin1String("setAsBottom");
    std::atomic<bool> drawing{false};
    std::atomic<bool> stop{false};
    std::atomic<int> changedInFrame{0};
    std::thread frames([&] {
        while (!stop) {
            {
                QMutexLocker frame(&ViewStatePort::renderMutex());
                const Drawn start = drawnOf(box);
                QThread::yieldCurrentThread();
                if (drawnOf(box) != start)
                    ++changedInFrame;
            }
            drawing = true;
            QThread::yieldCurrentThread();
        }
    });
    while (!drawing)
        QThread::yieldCurrentThread();
    alternate(tool, type, first, second);
    stop = true;
    frames.join();
    QCOMPARE(changedInFrame.load(), 0);
}

// A job reads a model's mesh under the model's lock only, while the GUI
// thread changes the mesh.
void TestPlacementWhileDrawing::jobSeesOneMesh_data()
{
    QTest::addColumn<QString>("axis");
    QTest::newRow("mirror x") << "x";
    QTest::newRow("mirror z") << "z";
}

void TestPlacementWhileDrawing::jobSeesOneMesh()
{
    QFETCH(QString, axis);
    std::atomic<bool> reading{false};
    std::atomic<bool> stop{false};
    std::atomic<int> changedWhileRead{0};
    std::thread job([&] {
        while (!stop) {
            {
                QMutexLocker lock(&box->_m_mutex);
                const QVector<QVector3D> start = cornersOf(box);
                QThread::yieldCurrentThread();
                if (cornersOf(box) != start)
                    ++changedWhileRead;
            }
            reading = true;
            QThread::yieldCurrentThread();
        }
    });
    while (!reading)
        QThread::yieldCurrentThread();
    alternate("mirror", axis, "", "");
    stop = true;
    job.join();
    QCOMPARE(changedWhileRead.load(), 0);
}

void TestPlacementWhileDrawing::changeInsideTheViewsMouseHandler()
{
    {
        GuiRenderLock handler;
        ToolsProxy::getInstance()->doOperation("transform", "x", "12");
        ToolsProxy::getInstance()->doOperation("rotate", "zRotate", "30");
        ToolsProxy::getInstance()->doOperation("scale", "xratio", "150");
    }
    QCOMPARE(box->_m_position.x(), 12.0f);
    QVERIFY(!box->_m_rotationMatrix.isIdentity());
    QCOMPARE(box->_m_scale.x, 1.5);
}

QTEST_GUILESS_MAIN(TestPlacementWhileDrawing)
#include "tst_PlacementWhileDrawing.moc"
