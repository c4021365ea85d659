#include <QMatrix4x4>
#include <QMutexLocker>
#include <QTest>
#include <QThread>

#include <atomic>
#include <thread>

#include "core/GuiRenderLock.h"
#include "core/Model.h"
#include "core/ViewStatePort.h"
#include "tools/ToolsProxy.h"
#include "tools/support/Scene.h"

namespace {

QMatrix4x4 placementOf(const Model* model)
{
    QMatrix4x4 m;
    model->getModelMatrix(m);
    return m;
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
    void changeInsideTheViewsMouseHandler();

private:
    Model* box = nullptr;
};

void TestPlacementWhileDrawing::init()
{
    scene::clear();
    box = scene::addBox(QVector3D(10, 10, 10), 4, 0);
    scene::makeCurrent(box);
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
}

void TestPlacementWhileDrawing::frameSeesOnePlacement()
{
    QFETCH(QString, tool);
    QFETCH(QString, type);
    QFETCH(QString, first);
    QFETCH(QString, second);
    std::atomic<bool> drawing{false};
    std::atomic<bool> stop{false};
    std::atomic<int> changedInFrame{0};
    std::thread frames([&] {
        while (!stop) {
            {
                QMutexLocker frame(&ViewStatePort::renderMutex());
                const QMatrix4x4 start = placementOf(box);
                QThread::yieldCurrentThread();
                if (placementOf(box) != start)
                    ++changedInFrame;
            }
            drawing = true;
            QThread::yieldCurrentThread();
        }
    });
    while (!drawing)
        QThread::yieldCurrentThread();
    ToolsProxy* tools = ToolsProxy::getInstance();
    for (int round = 0; round < 1000; ++round) {
        tools->doOperation(tool, type, round % 2 == 0 ? first : second);
        if (round % 4 == 3)
            tools->undoOperation();
    }
    stop = true;
    frames.join();
    QCOMPARE(changedInFrame.load(), 0);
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
