#include <QMatrix4x4>
#include <QMutexLocker>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "common/ProgramUnderTest.h"
#include "common/TestRegistry.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "core/ViewStatePort.h"
#include "settings/CurrentMachinePara.h"
#include "support/CubeStl.h"
#include "view/LoadedFileListModel.h"
#include "view/WindowOpPara.h"

// View ▸ Home as a user meets it with models of very different sizes, in
// both projections: the plate and the model are framed together, centred in
// the part of the view the bars leave free, and large enough to work on.
class TestHomeFramingWindow : public QObject
{
    Q_OBJECT
public:
    TestHomeFramingWindow();

private slots:
    void initTestCase();
    void cleanupTestCase();
    void startShowsTheHomeView();
    void homeFramesThePlateAndTheModel_data();
    void homeFramesThePlateAndTheModel();

private:
    void placeOnlyModel_(const QVector3D& size);
    void useProjection_(bool perspective);
    // The plate's corners and the model's box, in the scene.
    QVector<QVector3D> framedPoints_() const;
    // The window's rows between the dock bar and the status bar.
    int freeTop_() const;
    int freeBottom_() const;

    ProgramUnderTest program;
};

TestHomeFramingWindow::TestHomeFramingWindow() : program(TestRegistry::home(), ProgramUnderTest::kShownSoon) {}

void TestHomeFramingWindow::initTestCase()
{
    QVERIFY(program.start());
    QVERIFY(program.waitIdle());
}

void TestHomeFramingWindow::cleanupTestCase()
{
    program.shutdown();
}

// The program opens on the view Home gives, though its first Home came
// before the view had its size and its bars.
void TestHomeFramingWindow::startShowsTheHomeView()
{
    QVERIFY(program.waitViewAtRest());
    const WindowOpPara* view = WindowOpPara::getInstance();
    const auto pose = [view] {
        QMutexLocker lock(&ViewStatePort::renderMutex());
        return QVector3D(view->panX, view->panY, view->viewDistance);
    };
    const QVector3D atStart = pose();
    program.shot(QStringLiteral("home-at-start.png"));
    program.chooseFromMenu(QStringLiteral("viewMenu"), QStringLiteral("homeViewItem"));
    QVERIFY(program.waitViewAtRest());
    const QVector3D home = pose();
    const QString seen = QStringLiteral("pan %1, %2, distance %3 at start; %4, %5, %6 after Home")
                             .arg(atStart.x()).arg(atStart.y()).arg(atStart.z())
                             .arg(home.x()).arg(home.y()).arg(home.z());
    QVERIFY2((atStart - home).length() <= 0.01f * std::fabs(home.z()), qPrintable(seen));
}

void TestHomeFramingWindow::placeOnlyModel_(const QVector3D& size)
{
    LoadedFileListModel::getInstance()->clear();
    QVERIFY(program.waitForModels(0));
    const QString path = program.homePath(
        QStringLiteral("box-%1x%2x%3.stl").arg(size.x()).arg(size.y()).arg(size.z()));
    QVERIFY(writeBoxStl(path, size));
    ViewStatePort::instance()->loadFile(path);
    QVERIFY(program.waitForModels(1));
    QVERIFY(program.waitProgressGone());
}

void TestHomeFramingWindow::useProjection_(bool perspective)
{
    if (WindowOpPara::getInstance()->perspectiveFlag != perspective)
        program.chooseFromMenu(QStringLiteral("viewMenu"), QStringLiteral("perspectiveItem"));
    QTRY_COMPARE(WindowOpPara::getInstance()->perspectiveFlag, perspective);
}

QVector<QVector3D> TestHomeFramingWindow::framedPoints_() const
{
    const CurrentMachinePara* m = CurrentMachinePara::getInstance();
    const float w = float(m->machineWidth) / 2, d = float(m->machineDepth) / 2;
    QVector<QVector3D> points = {{-w, -d, 0}, {w, -d, 0}, {w, d, 0}, {-w, d, 0}};
    const Model* model = ModelSet::getInstance()->models().front();
    QMatrix4x4 place;
    model->getModelMatrix(place);
    const QVector3D half = model->_m_boxSize / 2;
    for (int corner = 0; corner < 8; ++corner)
        points << place.map(model->_m_boxCentre + QVector3D((corner & 1) ? half.x() : -half.x(),
                                                            (corner & 2) ? half.y() : -half.y(),
                                                            (corner & 4) ? half.z() : -half.z()));
    return points;
}

int TestHomeFramingWindow::freeTop_() const
{
    QQuickItem* separator = program.item(QStringLiteral("dockSeparator"));
    return int(separator->mapToScene(QPointF(0, separator->height())).y());
}

int TestHomeFramingWindow::freeBottom_() const
{
    return int(program.item(QStringLiteral("statusBar"))->mapToScene(QPointF(0, 0)).y());
}

void TestHomeFramingWindow::homeFramesThePlateAndTheModel_data()
{
    QTest::addColumn<QVector3D>("size");
    QTest::addColumn<bool>("perspective");
    const QVector3D medium(52, 52, 52), tall(30, 30, 145), small(10, 10, 10);
    QTest::newRow("52 mm cube, perspective") << medium << true;
    QTest::newRow("52 mm cube, orthographic") << medium << false;
    QTest::newRow("tall box, perspective") << tall << true;
    QTest::newRow("tall box, orthographic") << tall << false;
    QTest::newRow("10 mm cube, perspective") << small << true;
    QTest::newRow("10 mm cube, orthographic") << small << false;
}

void TestHomeFramingWindow::homeFramesThePlateAndTheModel()
{
    QFETCH(QVector3D, size);
    QFETCH(bool, perspective);
    placeOnlyModel_(size);
    useProjection_(perspective);
    // Far off and turned first, so Home has to find the framing itself.
    program.chooseFromMenu(QStringLiteral("viewMenu"), QStringLiteral("frontViewItem"));
    QVERIFY(program.waitViewAtRest());
    const QPointF middle(program.window()->width() / 2, program.window()->height() / 2);
    for (int notch = 0; notch < 6; ++notch) {
        QWheelEvent wheel(middle, program.window()->mapToGlobal(middle.toPoint()), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(program.window(), &wheel);
    }
    program.chooseFromMenu(QStringLiteral("viewMenu"), QStringLiteral("homeViewItem"));
    QVERIFY(program.waitViewAtRest());
    program.shot(QStringLiteral("home-%1.png").arg(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-')));

    int left = INT_MAX, right = INT_MIN, top = INT_MAX, bottom = INT_MIN;
    {
        QMutexLocker lock(&ViewStatePort::renderMutex());
        for (const QVector3D& p : framedPoints_()) {
            const QPoint at = program.project(p);
            left = std::min(left, at.x());
            right = std::max(right, at.x());
            top = std::min(top, at.y());
            bottom = std::max(bottom, at.y());
        }
    }
    const int width = program.window()->width();
    const int freeTop = freeTop_(), freeBottom = freeBottom_();
    const QString seen = QStringLiteral("x %1..%2 of 0..%3, y %4..%5 of %6..%7")
                             .arg(left).arg(right).arg(width).arg(top).arg(bottom).arg(freeTop).arg(freeBottom);
    QVERIFY2(left >= 0 && right <= width && top >= freeTop && bottom <= freeBottom, qPrintable(seen));
    const int freeHeight = freeBottom - freeTop;
    QVERIFY2(std::abs((left + right) / 2 - width / 2) <= width / 40, qPrintable(seen));
    QVERIFY2(std::abs((top + bottom) / 2 - (freeTop + freeBottom) / 2) <= freeHeight / 40, qPrintable(seen));
    // Neither shrunken into the middle nor out to the edges.
    const double filled = std::max(double(right - left) / width, double(bottom - top) / freeHeight);
    QVERIFY2(filled > 0.65 && filled < 0.85, qPrintable(seen));
}

QTEST_MAIN(TestHomeFramingWindow)
#include "tst_HomeFramingWindow.moc"
