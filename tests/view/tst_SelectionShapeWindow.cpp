#include <QMatrix4x4>
#include <QMutexLocker>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include "common/ProgramUnderTest.h"
#include "core/MeshElement.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "scene/AreaSelectData.h"
#include "scene/LoadedFileListModel.h"
#include "support/CubeStl.h"
#include "view/WindowOpPara.h"

// The selection shapes as a user draws them: a button of the mesh tools
// starts the shape, the mouse outlines it over the view, a double click
// finishes it, and the faces of the cube under it are selected, those the
// camera cannot see next to them by the completion that follows.
class TestSelectionShapeWindow : public QObject
{
    Q_OBJECT
public:
    TestSelectionShapeWindow();

private slots:
    void initTestCase();
    void init();
    void shapeOverTheCubeSelectsItsFaces_data();
    void shapeOverTheCubeSelectsItsFaces();
    void rightClickDropsTheShape();
    void areaOverTheCubeSelectsTheWholeModel();
    void cleanupTestCase();

private:
    // The window point of a point on the cube's top face, by its offset
    // from the face's centre.
    QPoint onTop(float dx, float dy) const;
    int selectedFaces() const;

    ProgramUnderTest program;
    Model* cube = nullptr;
};

namespace {
const float kShapeCubeSize = 20;
} // namespace

TestSelectionShapeWindow::TestSelectionShapeWindow() : program(TestRegistry::home(), ProgramUnderTest::kShownSoon) {}

void TestSelectionShapeWindow::initTestCase()
{
    const QString path = TestRegistry::home().filePath(QStringLiteral("cube.stl"));
    QVERIFY(writeCubeStl(path, kShapeCubeSize));
    QVERIFY(program.start({path}));
    QVERIFY(program.waitForModels(1));
    QVERIFY(program.waitIdle());
    cube = ModelSet::getInstance()->models().front();
    QTRY_VERIFY(WindowOpPara::getInstance()->currentModel == cube);
    WindowOpPara* view = WindowOpPara::getInstance();
    {
        QMutexLocker lock(&ViewStatePort::renderMutex());
        view->xRot = view->yRot = view->zRot = 0;
        view->panX = view->panY = 0;
        view->perspectiveFlag = false;
        view->updateViewMatrix(false);
    }
    program.chooseFromMenu(QStringLiteral("meshMenu"), QStringLiteral("meshToolsItem"));
    QVERIFY(program.frames(2));
}

void TestSelectionShapeWindow::cleanupTestCase()
{
    program.shutdown();
}

void TestSelectionShapeWindow::init()
{
    QMutexLocker lock(&ViewStatePort::renderMutex());
    AreaSelectData::getInstance()->reset();
}

QPoint TestSelectionShapeWindow::onTop(float dx, float dy) const
{
    QMatrix4x4 place;
    cube->getModelMatrix(place);
    const QVector3D centre = place.map(QVector3D(cube->_m_boxCentre.x(), cube->_m_boxCentre.y(), cube->_m_boxMax.z()));
    return program.project(centre + QVector3D(dx, dy, 0));
}

int TestSelectionShapeWindow::selectedFaces() const
{
    QMutexLocker lock(&cube->_m_mutex);
    const QVector<MeshElement*>& elements = cube->_m_mesh.elements;
    return elements.size() > 1 ? elements[1]->indexCount() / 3 : 0;
}

void TestSelectionShapeWindow::shapeOverTheCubeSelectsItsFaces_data()
{
    QTest::addColumn<QString>("button");
    // The outline, by offsets from the top face's centre; the shape closes
    // with a double click on the last point.
    QTest::addColumn<QVector<QPointF>>("outline");
    // A point the mask marks.
    QTest::addColumn<QPointF>("inside");
    // The top's two faces, and with a shape that reaches past the top the
    // sides, which share its edges and reach its height.
    QTest::addColumn<int>("faces");
    const float r = kShapeCubeSize;
    QTest::newRow("rectangle") << "selectByRect" << QVector<QPointF>{{-r, -r}, {r, r}} << QPointF(0, 0) << 10;
    QTest::newRow("polygon") << "selectByPolygon" << QVector<QPointF>{{-r, -r}, {r, -r}, {r, r}, {-r, r}}
                             << QPointF(0, 0) << 10;
    QTest::newRow("lasso") << "selectByCurve"
                           << QVector<QPointF>{{-r, -r}, {0, -1.2 * r}, {r, -r}, {1.2 * r, 0}, {r, r}, {0, 1.2 * r},
                                               {-r, r}, {-1.2 * r, 0}}
                           << QPointF(0, 0) << 10;
    // A line inside the top marks the faces it crosses.
    QTest::newRow("line") << "selectByLine"
                          << QVector<QPointF>{{-0.4 * r, -0.3 * r}, {-0.2 * r, 0}, {0, 0.1 * r}, {0.4 * r, 0.3 * r}}
                          << QPointF(-0.2 * r, 0) << 2;
    QTest::newRow("straight line") << "selectByStraightLine" << QVector<QPointF>{{-0.4 * r, -0.2 * r}, {0.4 * r, 0.2 * r}}
                                   << QPointF(0, 0) << 2;
}

void TestSelectionShapeWindow::shapeOverTheCubeSelectsItsFaces()
{
    QFETCH(QString, button);
    QFETCH(QVector<QPointF>, outline);
    QFETCH(QPointF, inside);
    QFETCH(int, faces);
    QCOMPARE(selectedFaces(), 0);
    program.click(program.item(button));
    QQuickItem* painter = program.item(QStringLiteral("selectPainter"));
    QVERIFY(painter);
    QTRY_VERIFY(painter->isVisible());
    QQuickWindow* window = program.window();
    const bool clicks = button == QLatin1String("selectByPolygon");
    for (int i = 0; i < outline.size(); ++i) {
        const QPoint at = onTop(float(outline[i].x()), float(outline[i].y()));
        QTest::mouseMove(window, at);
        // The first point is pressed; a polygon takes a click per vertex,
        // the other shapes follow the pointer.
        if (i == 0 || clicks)
            QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, at);
        if (i == outline.size() - 1)
            QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, at);
    }
    QTRY_VERIFY(!painter->isVisible());
    {
        // The finished shape is the mask: marked inside, not beyond it.
        QMutexLocker lock(&ViewStatePort::renderMutex());
        const QImage& mask = AreaSelectData::getInstance()->mask;
        const QPoint marked = onTop(float(inside.x()), float(inside.y()));
        const QPoint beyond = onTop(1.6f * kShapeCubeSize, 1.6f * kShapeCubeSize);
        QVERIFY(qRed(mask.pixel(marked)) != 0);
        QCOMPARE(qRed(mask.pixel(beyond)), 0);
    }
    QVERIFY(program.frames(2));
    program.shot(QStringLiteral("selection-%1.png").arg(button));
    QVERIFY(program.waitIdle());
    QTRY_COMPARE(selectedFaces(), faces);
}

void TestSelectionShapeWindow::rightClickDropsTheShape()
{
    program.click(program.item(QStringLiteral("selectByRect")));
    QQuickItem* painter = program.item(QStringLiteral("selectPainter"));
    QTRY_VERIFY(painter->isVisible());
    QQuickWindow* window = program.window();
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, onTop(-30, -30));
    QTest::mouseMove(window, onTop(30, 30));
    QTest::mouseClick(window, Qt::RightButton, Qt::NoModifier, onTop(30, 30));
    QTRY_VERIFY(!painter->isVisible());
    QVERIFY(program.frames(2));
    QCOMPARE(selectedFaces(), 0);
}

// Edit ▸ Select models by area: the rectangle picks the cube itself, and
// none of its faces.
void TestSelectionShapeWindow::areaOverTheCubeSelectsTheWholeModel()
{
    LoadedFileListModel::getInstance()->setModelSelected(0, false);
    QVERIFY(!cube->_m_selected);
    program.chooseFromMenu(QStringLiteral("editMenu"), QStringLiteral("selectModelsByAreaItem"));
    QQuickItem* painter = program.item(QStringLiteral("selectPainter"));
    QTRY_VERIFY(painter->isVisible());
    QQuickWindow* window = program.window();
    QTest::mouseMove(window, onTop(-30, -30));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, onTop(-30, -30));
    QTest::mouseMove(window, onTop(30, 30));
    QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, onTop(30, 30));
    QTRY_VERIFY(!painter->isVisible());
    QVERIFY(program.frames(2));
    QTRY_VERIFY(cube->_m_selected);
    QVERIFY(program.waitIdle());
    QCOMPARE(selectedFaces(), 0);

    // The mesh tools' shapes pick faces again.
    program.click(program.item(QStringLiteral("selectByRect")));
    QTRY_VERIFY(painter->isVisible());
    QVERIFY(!AreaSelectData::getInstance()->selectModelOnly);
    QTest::mouseClick(window, Qt::RightButton, Qt::NoModifier, onTop(0, 0));
    QTRY_VERIFY(!painter->isVisible());
}

QTEST_MAIN(TestSelectionShapeWindow)

#include "tst_SelectionShapeWindow.moc"
