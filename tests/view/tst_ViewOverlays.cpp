#include <QApplication>
#include <QMutexLocker>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

#include "common/PatientWaits.h"
#include "common/RenderLocked.h"
#include "core/MeshElement.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "jobs/JobSequence.h"
#include "picture/DynGenerateQmlCtrl.h"
#include "scene/AreaSelectData.h"
#include "scene/LoadedFileListModel.h"
#include "support/GlScene.h"
#include "support/ViewWindow.h"
#include "view/MainWindow.h"
#include "view/MeasurePainter.h"
#include "view/SelectPainter.h"
#include "view/WindowOpPara.h"

// The overlays over the 3D view in a real window: shapes drawn with the
// selection overlay select what lies under them, and the measuring overlay
// measures between picked points and planes.
class TestViewOverlays : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void rectangleSelectsTrianglesUnderIt();
    void altRectangleTakesTrianglesBack();
    void rectangleSelectsWholeModelsWhenAsked();
    void rightClickDropsTheShape();
    void twoPointsAreMeasured();
    void pickedPointsOfACubeAreMeasuredExactly_data();
    void pickedPointsOfACubeAreMeasuredExactly();
    void parallelPlanesAreMeasured();
    void planesAtAnAngleAreRefused();

private:
    // Draws a rectangle from a to b with the selection overlay.
    void drawRectangle(const QPointF& a, const QPointF& b, Qt::KeyboardModifiers modifiers);
    // The mouse goes there, the frame picks, and the left button clicks.
    void clickOnScene(const QPointF& at);
    static int trianglesIn(const Model* model, int element);
    static int elementCount(const Model* model);

    ViewWindow window;
};

void TestViewOverlays::initTestCase()
{
    QVERIFY(window.open());
    QVERIFY(window.selector && window.measurer);
}

void TestViewOverlays::init()
{
    window.clearScene();
    ViewWindow::topCamera(100);
    AreaSelectData::getInstance()->reset();
    AreaSelectData::getInstance()->selectModelOnly = false;
}

void TestViewOverlays::cleanup()
{
    window.measurer->switchMode(QStringLiteral("none"));
    window.selector->setVisible(false);
    // A selection's job (the missed triangles) still works on the selection
    // data and the meshes until it has ended.
    QTRY_VERIFY(JobSequence::getInstance()->isIdle());
    AreaSelectData::getInstance()->reset();
    window.clearScene();
}

// The selection's pick pass rewrites the elements on the render thread.
int TestViewOverlays::trianglesIn(const Model* model, int element)
{
    return renderLocked([model, element] {
        const QVector<MeshElement*>& elements = model->_m_mesh.elements;
        return element < elements.size() ? elements[element]->indexCount() / 3 : 0;
    });
}

int TestViewOverlays::elementCount(const Model* model)
{
    return renderLocked([model] { return model->_m_mesh.elements.size(); });
}

void TestViewOverlays::drawRectangle(const QPointF& a, const QPointF& b, Qt::KeyboardModifiers modifiers)
{
    window.selector->doOperation(QStringLiteral("start"), QStringLiteral("selectByRect"));
    QVERIFY(window.selector->isVisible());
    window.press(a, Qt::LeftButton);
    window.release(a, Qt::LeftButton);
    window.hover(b);
    window.doubleClick(b, modifiers);
    QVERIFY(!window.selector->isVisible());
    QVERIFY(window.nextFrame());
}

void TestViewOverlays::clickOnScene(const QPointF& at)
{
    window.hover(at);
    QVERIFY(window.nextFrame());
    QVERIFY(window.nextFrame());
    window.press(at, Qt::LeftButton);
    window.release(at, Qt::LeftButton);
}

// The top face's two triangles under the rectangle move into a highlighted
// element of their own; the model itself is no longer selected.
void TestViewOverlays::rectangleSelectsTrianglesUnderIt()
{
    Model* box = windowScene::addBox(0, 0, 40, 10);
    // Selected as the user selects it: through the model list.
    LoadedFileListModel* list = LoadedFileListModel::getInstance();
    list->doSyncWithModelset();
    list->selectModel(box, true);
    QVERIFY(box->_m_selected);
    WindowOpPara::getInstance()->setCurrentModel(true, box);
    QVERIFY(window.nextFrame());
    drawRectangle(window.toWindow({-10, 10, 10}), window.toWindow({10, -10, 10}), Qt::NoModifier);
    QCOMPARE(elementCount(box), 2);
    QCOMPARE(trianglesIn(box, 1), 2);
    QCOMPARE(box->_m_mesh.elements[1]->_m_highlightColor, QVector3D(0.0f, 0.6f, 0.6f));
    QCOMPARE(AreaSelectData::getInstance()->currentModel, box);
    QTRY_VERIFY(!box->_m_selected);
    scene::saveSnapshot(window.grab(), QStringLiteral("overlays-selected.png"));
}

void TestViewOverlays::altRectangleTakesTrianglesBack()
{
    Model* box = windowScene::addBox(0, 0, 40, 10);
    WindowOpPara::getInstance()->setCurrentModel(true, box);
    QVERIFY(window.nextFrame());
    const QPointF a = window.toWindow({-10, 10, 10}), b = window.toWindow({10, -10, 10});
    drawRectangle(a, b, Qt::NoModifier);
    QCOMPARE(trianglesIn(box, 1), 2);
    drawRectangle(a, b, Qt::AltModifier);
    // Nothing is left selected: the mesh is back to one element.
    QCOMPARE(elementCount(box), 1);
    QCOMPARE(trianglesIn(box, 0), 12);
}

void TestViewOverlays::rectangleSelectsWholeModelsWhenAsked()
{
    Model* left = windowScene::addBox(-40, 0, 20, 10);
    Model* right = windowScene::addBox(40, 0, 20, 10);
    Model* outside = windowScene::addBox(0, 40, 10, 10);
    AreaSelectData::getInstance()->selectModelOnly = true;
    QVERIFY(window.nextFrame());
    drawRectangle(window.toWindow({-60, 15, 0}), window.toWindow({60, -15, 0}), Qt::NoModifier);
    QVERIFY(left->_m_selected);
    QVERIFY(right->_m_selected);
    QVERIFY(!outside->_m_selected);
    QCOMPARE(elementCount(left), 1);
}

void TestViewOverlays::rightClickDropsTheShape()
{
    Model* box = windowScene::addBox(0, 0, 40, 10);
    WindowOpPara::getInstance()->setCurrentModel(true, box);
    QVERIFY(window.nextFrame());
    window.selector->doOperation(QStringLiteral("start"), QStringLiteral("selectByPolygon"));
    const QPointF a = window.toWindow({-10, 10, 10});
    window.press(a, Qt::LeftButton);
    window.release(a, Qt::LeftButton);
    window.hover(window.toWindow({10, -10, 10}));
    window.press(a, Qt::RightButton);
    window.release(a, Qt::RightButton);
    QVERIFY(!window.selector->isVisible());
    QVERIFY(window.nextFrame());
    QCOMPARE(elementCount(box), 1);
    QVERIFY(!AreaSelectData::getInstance()->maskReady);
}

void TestViewOverlays::twoPointsAreMeasured()
{
    windowScene::addBox(0, 0, 60, 10);
    window.measurer->switchMode(QStringLiteral("twoPointDistance"));
    QVERIFY(window.measurer->isVisible());
    clickOnScene(window.toWindow({-15, -15, 10}));
    QCOMPARE(window.measurer->segments.size(), 1);
    QVERIFY(window.measurer->segments[0].open);
    // The pass lets the segment's end follow the cursor until the second click.
    clickOnScene(window.toWindow({15, 25, 10}));
    QVERIFY(window.nextFrame());
    QMutexLocker lock(&ViewStatePort::renderMutex());
    const MeasureSegment& segment = window.measurer->segments.at(0);
    QVERIFY(!segment.open);
    QVERIFY2(std::abs(segment.length - 50.0f) < 1.0f, qPrintable(QString::number(segment.length)));
}

void TestViewOverlays::pickedPointsOfACubeAreMeasuredExactly_data()
{
    QTest::addColumn<QPointF>("from");
    QTest::addColumn<QPointF>("to");
    QTest::newRow("along x") << QPointF(-8, 1) << QPointF(8, 1);
    QTest::newRow("along y") << QPointF(2, -9) << QPointF(2, 7);
    QTest::newRow("across the face") << QPointF(-7, -6) << QPointF(8, 5);
    QTest::newRow("a short step") << QPointF(0.3, 0.2) << QPointF(1.1, 0.9);
}

// A 20 mm cube seen straight down without perspective: every window pixel
// on its top face stands for the same square of millimetres, so the picked
// pixels alone say how far apart the picked points are.
void TestViewOverlays::pickedPointsOfACubeAreMeasuredExactly()
{
    QFETCH(QPointF, from);
    QFETCH(QPointF, to);
    const float top = 20;
    windowScene::addBox(0, 0, 20, top);
    window.measurer->switchMode(QStringLiteral("twoPointDistance"));
    const QPointF origin = window.toWindow({0, 0, top});
    const double pixelsPerMmX = window.toWindow({1, 0, top}).x() - origin.x();
    const double pixelsPerMmY = window.toWindow({0, 1, top}).y() - origin.y();
    // The mouse lands on whole pixels.
    const QPoint a = window.toWindow({float(from.x()), float(from.y()), top}).toPoint();
    const QPoint b = window.toWindow({float(to.x()), float(to.y()), top}).toPoint();
    const double expected = std::hypot((b.x() - a.x()) / pixelsPerMmX, (b.y() - a.y()) / pixelsPerMmY);
    clickOnScene(a);
    clickOnScene(b);
    QVERIFY(window.nextFrame());
    QMutexLocker lock(&ViewStatePort::renderMutex());
    QCOMPARE(window.measurer->segments.size(), 1);
    const MeasureSegment& segment = window.measurer->segments.at(0);
    QVERIFY(!segment.open);
    QVERIFY2(std::abs(segment.length - expected) < 0.01,
             qPrintable(QStringLiteral("%1 against %2").arg(segment.length).arg(expected)));
    QVERIFY(std::abs(segment.start.z() - top) < 1e-4f && std::abs(segment.end.z() - top) < 1e-4f);
}

// Two tops 5 apart: the segment ends on the second plane, a guide joins
// the clicked point to that foot.
void TestViewOverlays::parallelPlanesAreMeasured()
{
    windowScene::addBox(-30, 0, 30, 10);
    windowScene::addBox(30, 0, 30, 15);
    window.measurer->switchMode(QStringLiteral("parallelPlaneDistance"));
    clickOnScene(window.toWindow({-30, 0, 10}));
    clickOnScene(window.toWindow({30, 0, 15}));
    QVERIFY(window.nextFrame());
    scene::saveSnapshot(window.grab(), QStringLiteral("overlays-measured.png"));
    // One label, the measured segment's; the guide has none.
    DynGenerateQmlCtrl* labels = DynGenerateQmlCtrl::getInstance();
    QCOMPARE(labels->rowCount(), 1);
    QVERIFY(labels->bVisible);
    QCOMPARE(labels->labels.front()->index, 0);
    QTRY_COMPARE(labels->getShowStr(0), QStringLiteral("5.00"));
    QMutexLocker lock(&ViewStatePort::renderMutex());
    QCOMPARE(window.measurer->segments.size(), 2);
    QVERIFY2(std::abs(window.measurer->segments[0].length - 5.0f) < 1e-3f,
             qPrintable(QString::number(window.measurer->segments[0].length)));
    QVERIFY(window.measurer->auxiliarySegments.contains(1));
}

void TestViewOverlays::planesAtAnAngleAreRefused()
{
    // A top face and a side face.
    windowScene::addBox(0, 0, 30, 10);
    ViewWindow::defaultCamera();
    window.measurer->switchMode(QStringLiteral("parallelPlaneDistance"));
    clickOnScene(window.toWindow({0, 0, 10}));
    QCOMPARE(window.measurer->segments.size(), 1);
    DynGenerateQmlCtrl* labels = DynGenerateQmlCtrl::getInstance();
    QCOMPARE(labels->rowCount(), 1);
    clickOnScene(window.toWindow({0, -15, 5}));
    QCOMPARE(window.measurer->segments.size(), 0);
    // The refused pair takes its label along.
    QCOMPARE(labels->rowCount(), 0);
    QCOMPARE(labels->listSize, 0);
    QCOMPARE(WindowOpPara::getInstance()->progressText, QStringLiteral("Warn : The two planes are not parallel!"));
}

static int viewOverlaysMain(int argc, char** argv)
{
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    qputenv("XDG_CACHE_HOME", home.path().toUtf8());
    QCoreApplication::setAttribute(Qt::AA_DisableShaderDiskCache);
    QApplication app(argc, argv);
    TestViewOverlays test;
    return QTest::qExec(&test, argc, argv);
}
VOLMIRAX_TEST_ENTRY(viewOverlaysMain)

#include "tst_ViewOverlays.moc"
