#include <QMatrix4x4>
#include <QMutexLocker>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QVector4D>

#include <cmath>

#include "common/RenderLocked.h"
#include "common/ProgramUnderTest.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "picture/DynGenerateQmlCtrl.h"
#include "support/CubeStl.h"
#include "view/MeasurePainter.h"
#include "view/WindowOpPara.h"

// The measuring overlay as a user meets it: the View menu turns on the
// two-point measurement, two clicks on a loaded cube measure between the
// picked points, and the length is written where the segment lies.
class TestMeasureWindow : public QObject
{
    Q_OBJECT
public:
    TestMeasureWindow();

private slots:
    void initTestCase();
    void twoClicksMeasureTheCube_data();
    void twoClicksMeasureTheCube();
    void choosingTheModeAgainForgetsTheSegments();
    void pointToPlaneMeetsTheFrontFace();
    void parallelPlanesTakeOnlyParallelFaces();
    void cleanupTestCase();

private:
    // The window point of a scene point, unrounded.
    QPointF toWindow(const QVector3D& scenePoint) const;
    void clickAt(const QPoint& at);
    // Looks at the cube from the front and above: its top and its front
    // face are both in sight.
    void viewTopAndFront();
    QPoint onFace(const QVector3D& offsetFromCentre) const;

    ProgramUnderTest program;
    QString cubePath;
};

namespace {
const float kCubeSize = 20;

} // namespace

TestMeasureWindow::TestMeasureWindow() : program(TestRegistry::home(), ProgramUnderTest::kShownSoon) {}

void TestMeasureWindow::initTestCase()
{
    cubePath = TestRegistry::home().filePath(QStringLiteral("cube.stl"));
    QVERIFY(writeCubeStl(cubePath, kCubeSize));
    QVERIFY(program.start({cubePath}));
    QVERIFY(program.waitForModels(1));
    QVERIFY(program.waitIdle());
    // Straight down, without perspective.
    WindowOpPara* view = WindowOpPara::getInstance();
    {
        QMutexLocker lock(&ViewStatePort::renderMutex());
        view->xRot = view->yRot = view->zRot = 0;
        view->panX = view->panY = 0;
        view->perspectiveFlag = false;
        view->updateViewMatrix(false);
    }
    QVERIFY(program.frames(3));
}

void TestMeasureWindow::cleanupTestCase()
{
    program.shutdown();
}

QPointF TestMeasureWindow::toWindow(const QVector3D& scenePoint) const
{
    QMutexLocker lock(&ViewStatePort::renderMutex());
    const QVector3D ndc = WindowOpPara::getInstance()->viewProjectionMatrix.map(scenePoint);
    return QPointF((ndc.x() + 1) / 2 * program.window()->width(), (1 - ndc.y()) / 2 * program.window()->height());
}

// The pointer rests on the point until a frame has picked under it.
void TestMeasureWindow::clickAt(const QPoint& at)
{
    QQuickWindow* window = program.window();
    QTest::mouseMove(window, at + QPoint(1, 0));
    QTest::mouseMove(window, at);
    QVERIFY(program.frames(2));
    QTRY_VERIFY(renderLocked([] { return WindowOpPara::getInstance()->isHoverModel; }));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, at);
}

void TestMeasureWindow::twoClicksMeasureTheCube_data()
{
    QTest::addColumn<QPointF>("from");
    QTest::addColumn<QPointF>("to");
    QTest::newRow("across the top") << QPointF(-7, -6) << QPointF(8, 5);
    QTest::newRow("along one side") << QPointF(-8, 3) << QPointF(8, 3);
}

// Seen straight down without perspective, every window pixel on the top
// face stands for the same square of millimetres, so the clicked pixels say
// how far apart the picked points are.
void TestMeasureWindow::twoClicksMeasureTheCube()
{
    QFETCH(QPointF, from);
    QFETCH(QPointF, to);
    program.chooseFromMenu(QStringLiteral("viewMenu"), QStringLiteral("measureTwoPointsItem"));
    MeasurePainter* measurer = MeasurePainter::getInstance();
    QVERIFY(measurer);
    QTRY_VERIFY(measurer->isVisible());

    QCOMPARE(ModelSet::getInstance()->models().size(), size_t(1));
    Model* cube = ModelSet::getInstance()->models().front();
    QMatrix4x4 place;
    cube->getModelMatrix(place);
    const QVector3D centre = place.map(QVector3D(cube->_m_boxCentre.x(), cube->_m_boxCentre.y(), cube->_m_boxMax.z()));
    QVERIFY(std::abs(centre.z() - kCubeSize) < 1e-3f);
    const QPointF origin = toWindow(centre);
    const double perMmX = toWindow(centre + QVector3D(1, 0, 0)).x() - origin.x();
    const double perMmY = toWindow(centre + QVector3D(0, 1, 0)).y() - origin.y();
    const QPoint a = toWindow(centre + QVector3D(float(from.x()), float(from.y()), 0)).toPoint();
    const QPoint b = toWindow(centre + QVector3D(float(to.x()), float(to.y()), 0)).toPoint();
    const double expected = std::hypot((b.x() - a.x()) / perMmX, (b.y() - a.y()) / perMmY);

    clickAt(a);
    clickAt(b);
    QVERIFY(program.frames(2));
    double length;
    {
        QMutexLocker lock(&ViewStatePort::renderMutex());
        QCOMPARE(measurer->segments.size(), 1);
        QVERIFY(!measurer->segments[0].open);
        length = measurer->segments[0].length;
    }
    QVERIFY2(std::abs(length - expected) < 0.01, qPrintable(QStringLiteral("%1 against %2").arg(length).arg(expected)));

    // The length shows as a QML label anchored at the segment's middle.
    const QPoint middle = (a + b) / 2;
    DynGenerateQmlCtrl* labels = DynGenerateQmlCtrl::getInstance();
    const QString shown = QString::number(length, 'f', 2);
    QCOMPARE(labels->rowCount(), 1);
    QTRY_COMPARE(labels->getShowStr(0), shown);
    QCOMPARE(labels->listSize, 1);
    QVERIFY(labels->bVisible);
    const QPointF anchor = measurer->mapToScene(QPointF(labels->getStartX(0), labels->getStartY(0)));
    QVERIFY2((anchor - QPointF(middle)).manhattanLength() <= 3.0,
             qPrintable(QStringLiteral("%1,%2").arg(anchor.x()).arg(anchor.y())));
    QQuickItem* text = program.item(QStringLiteral("measureLabelText_0"));
    QVERIFY(text && text->isVisible());
    QTRY_COMPARE(text->property("text").toString(), shown);
    QVERIFY(program.frames(2));

    // The label's white box sits at the segment's middle.
    const QImage shot = program.shot(QStringLiteral("measure-%1.png").arg(QTest::currentDataTag()));
    const qreal ratio = shot.devicePixelRatio();
    int white = 0;
    for (int y = middle.y() - 12; y <= middle.y(); ++y)
        for (int x = middle.x() - 2; x <= middle.x() + 30; ++x) {
            const QColor c = shot.pixelColor(int(x * ratio), int(y * ratio));
            white += c.red() > 245 && c.green() > 245 && c.blue() > 245;
        }
    QVERIFY2(white > 20, qPrintable(QString::number(white)));

    // Choosing the shown mode once more hides the overlay.
    program.chooseFromMenu(QStringLiteral("viewMenu"), QStringLiteral("measureTwoPointsItem"));
    QTRY_VERIFY(!measurer->isVisible());
    QCOMPARE(labels->rowCount(), 0);
}

void TestMeasureWindow::choosingTheModeAgainForgetsTheSegments()
{
    MeasurePainter* measurer = MeasurePainter::getInstance();
    program.chooseFromMenu(QStringLiteral("viewMenu"), QStringLiteral("measureTwoPointsItem"));
    QTRY_VERIFY(measurer->isVisible());
    QMutexLocker lock(&ViewStatePort::renderMutex());
    QVERIFY(measurer->segments.isEmpty());
}

void TestMeasureWindow::viewTopAndFront()
{
    WindowOpPara* view = WindowOpPara::getInstance();
    {
        QMutexLocker lock(&ViewStatePort::renderMutex());
        view->xRot = -60;
        view->yRot = view->zRot = 0;
        view->panX = view->panY = 0;
        view->perspectiveFlag = false;
        view->updateViewMatrix(false);
    }
    QVERIFY(program.frames(3));
}

QPoint TestMeasureWindow::onFace(const QVector3D& offsetFromCentre) const
{
    Model* cube = ModelSet::getInstance()->models().front();
    QMatrix4x4 place;
    cube->getModelMatrix(place);
    return toWindow(place.map(cube->_m_boxCentre) + offsetFromCentre).toPoint();
}

// The point on the top, then the front face as the plane: the length is
// the point's distance from that face, along its normal.
void TestMeasureWindow::pointToPlaneMeetsTheFrontFace()
{
    viewTopAndFront();
    program.chooseFromMenu(QStringLiteral("viewMenu"), QStringLiteral("measurePointPlaneItem"));
    MeasurePainter* measurer = MeasurePainter::getInstance();
    QTRY_VERIFY(measurer->isVisible());
    const float half = kCubeSize / 2;
    clickAt(onFace(QVector3D(2, 4, half)));
    clickAt(onFace(QVector3D(-3, -half, 2)));
    QVERIFY(program.frames(2));
    program.shot(QStringLiteral("measure-point-plane.png"));
    MeasureSegment measured;
    {
        QMutexLocker lock(&ViewStatePort::renderMutex());
        QCOMPARE(measurer->segments.size(), 2);
        QCOMPARE(measurer->auxiliarySegments.size(), 1);
        QVERIFY(measurer->auxiliarySegments.value(1));
        measured = measurer->segments[0];
    }
    QVERIFY(!measured.open);
    Model* cube = ModelSet::getInstance()->models().front();
    QMatrix4x4 place;
    cube->getModelMatrix(place);
    const float frontY = place.map(cube->_m_boxCentre).y() - half;
    QVERIFY2(std::abs(measured.end.y() - frontY) < 0.01f, qPrintable(QString::number(measured.end.y())));
    QVERIFY2(std::abs(measured.length - (measured.start.y() - frontY)) < 0.01f, qPrintable(QString::number(measured.length)));
    QTRY_COMPARE(DynGenerateQmlCtrl::getInstance()->getShowStr(0), QString::number(measured.length, 'f', 2));

    program.chooseFromMenu(QStringLiteral("viewMenu"), QStringLiteral("measurePointPlaneItem"));
    QTRY_VERIFY(!measurer->isVisible());
}

// Two points of the top are on parallel planes, 0 mm apart; the front face
// is not parallel to the top and undoes the first click.
void TestMeasureWindow::parallelPlanesTakeOnlyParallelFaces()
{
    viewTopAndFront();
    program.chooseFromMenu(QStringLiteral("viewMenu"), QStringLiteral("measurePlanesItem"));
    MeasurePainter* measurer = MeasurePainter::getInstance();
    QTRY_VERIFY(measurer->isVisible());
    const float half = kCubeSize / 2;
    clickAt(onFace(QVector3D(-4, 3, half)));
    clickAt(onFace(QVector3D(-4, -5, half)));
    QVERIFY(program.frames(2));
    {
        QMutexLocker lock(&ViewStatePort::renderMutex());
        QCOMPARE(measurer->segments.size(), 2);
        QVERIFY(std::abs(measurer->segments[0].length) < 0.01f);
    }

    clickAt(onFace(QVector3D(4, 3, half)));
    clickAt(onFace(QVector3D(4, -half, 3)));
    QVERIFY(program.frames(2));
    {
        QMutexLocker lock(&ViewStatePort::renderMutex());
        QCOMPARE(measurer->segments.size(), 2);
    }
    QTRY_COMPARE(WindowOpPara::getInstance()->property("progressText").toString(),
                 QStringLiteral("Warn : The two planes are not parallel!"));
    program.shot(QStringLiteral("measure-planes.png"));

    program.chooseFromMenu(QStringLiteral("viewMenu"), QStringLiteral("measurePlanesItem"));
    QTRY_VERIFY(!measurer->isVisible());
}

QTEST_MAIN(TestMeasureWindow)

#include "tst_MeasureWindow.moc"
