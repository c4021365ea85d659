#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QWheelEvent>

#include <algorithm>

#include "common/ProgramUnderTest.h"
#include "common/TestRegistry.h"
#include "core/Box3f.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "core/ViewStatePort.h"
#include "scene/CurrentModelPara.h"
#include "scene/LoadedFileListModel.h"
#include "settings/CurrentMachinePara.h"
#include "settings/MachineListModel.h"
#include "support/CubeStl.h"
#include "tools/ToolsProxy.h"
#include "view/WindowOpPara.h"

// View ▸ Home as a user meets it with models of very different sizes, in
// both projections, several models, another printer and another window
// size: the plate and the models are framed together, centred in the part
// of the view the bars leave free, and large enough to work on. The view
// the program starts with is the same Home.
class TestHomeFramingWindow : public QObject
{
    Q_OBJECT
public:
    TestHomeFramingWindow();

private slots:
    void initTestCase();
    void cleanupTestCase();
    void startShowsTheHomeView();
    void resizeFollowsHomeUntilTheCameraMoves();
    void homeFramesThePlateAndTheModel_data();
    void homeFramesThePlateAndTheModel();
    void framedBoxIsTheModelsExtent_data();
    void framedBoxIsTheModelsExtent();

private:
    using Pose = WindowOpPara::CameraPose;

    void placeOnlyModels_(const QVector<QVector3D>& sizes);
    static bool clearScene_();
    void scaleHeightTo_(float height);
    void selectFirstModel_();
    // One change of the model as the panels, the handles and the menus make
    // it: "scale:<type>:<value>", "rotate:<type>:<value>", "mirror:<axis>",
    // "undo" or "reopen" (saved as a project and opened again).
    void applyStep_(const QString& step);
    void useProjection_(bool perspective);
    void useWindowSize_(const QSize& size);
    void pressHome_();
    void turnWheel_(int notches);
    Pose pose_() const;
    // Whether two poses are the same view, but for rounding.
    static bool sameView_(const Pose& a, const Pose& b, QString& seen);
    // The plate's corners and the models' boxes, in the scene.
    QVector<QVector3D> framedPoints_() const;
    // Where the models show in the window: the pixels that change when they
    // are hidden.
    QRect modelPixels_();
    // The window's rows between the dock bar and the status bar.
    int freeTop_() const;
    int freeBottom_() const;

    ProgramUnderTest program;
};

TestHomeFramingWindow::TestHomeFramingWindow() : program(TestRegistry::home(), ProgramUnderTest::kShownSoon) {}

void TestHomeFramingWindow::initTestCase()
{
    // Nearly as wide and deep as the plate, so that it fills the framing.
    const QString box = program.homePath(QStringLiteral("start-box.stl"));
    QVERIFY(writeBoxStl(box, QVector3D(100, 56, 30)));
    // The program's Home runs as its window is made; the model is in place
    // before the window shows, so that the first view has only the view's
    // size and the bars still to learn.
    QVERIFY(program.launch({box}));
    QVERIFY(program.waitForModels(1));
    QVERIFY(program.waitIdle());
    QTRY_COMPARE(WindowOpPara::getInstance()->motionOffset.z(), 0.0f);
    QVERIFY(program.showWindow());
    QVERIFY(program.waitProgressGone());
}

void TestHomeFramingWindow::cleanupTestCase()
{
    program.shutdown();
}

// Until the scene's list itself is empty, not only the plate: the checks
// read every model of the scene, and a cleared one stays in it until a
// frame frees it.
bool TestHomeFramingWindow::clearScene_()
{
    LoadedFileListModel::getInstance()->clear();
    return QTest::qWaitFor([] { return ModelSet::getInstance()->count() == 0; }, kWindowWaitMs);
}

void TestHomeFramingWindow::placeOnlyModels_(const QVector<QVector3D>& sizes)
{
    QVERIFY(clearScene_());
    for (const QVector3D& size : sizes) {
        const QString path = program.homePath(
            QStringLiteral("box-%1x%2x%3.stl").arg(size.x()).arg(size.y()).arg(size.z()));
        QVERIFY(writeBoxStl(path, size));
        WindowOpPara::getInstance()->loadFile(path);
    }
    QVERIFY(program.waitForModels(sizes.size()));
    QVERIFY(program.waitProgressGone());
    // Newcomers are laid out beside the others and dropped onto the plate.
    const WindowOpPara* view = WindowOpPara::getInstance();
    QTRY_COMPARE(view->motionOffset.z(), 0.0f);
    QVERIFY(program.waitIdle());
}

void TestHomeFramingWindow::selectFirstModel_()
{
    Model* model = ModelSet::getInstance()->models().front();
    QQuickItem* row = program.item(QStringLiteral("modelRename_0"));
    QVERIFY(row);
    QTest::mouseClick(program.window(), Qt::LeftButton, Qt::NoModifier,
                      row->mapToScene(QPointF(row->width() / 2, row->height() / 2)).toPoint());
    QTRY_COMPARE(WindowOpPara::getInstance()->currentModel, model);
}

// Through the scale panel, the sides left as they are.
void TestHomeFramingWindow::scaleHeightTo_(float height)
{
    Model* model = ModelSet::getInstance()->models().front();
    selectFirstModel_();
    QQuickItem* lock = program.item(QStringLiteral("scaleLock"));
    QVERIFY(lock);
    if (!lock->isVisible())
        program.click(program.item(QStringLiteral("scaleButton")));
    QTRY_VERIFY(lock->isVisible());
    if (lock->property("checked").toBool())
        program.click(lock);
    QTRY_VERIFY(!lock->property("checked").toBool());
    program.typeInto(program.input(QStringLiteral("scaleSizeZ")), QString::number(double(height)));
    QTRY_VERIFY(std::abs(model->_m_boxSize.z() - height) < 0.5f);
    QVERIFY(program.waitIdle());
    CurrentModelPara::getInstance()->setToolVisible(QStringLiteral("none"));
    QVERIFY(program.frames(1));
}

void TestHomeFramingWindow::useProjection_(bool perspective)
{
    if (WindowOpPara::getInstance()->perspectiveFlag != perspective)
        program.chooseFromMenu(QStringLiteral("viewMenu"), QStringLiteral("perspectiveItem"));
    QTRY_COMPARE(WindowOpPara::getInstance()->perspectiveFlag, perspective);
}

void TestHomeFramingWindow::useWindowSize_(const QSize& size)
{
    if (program.window()->size() == size)
        return;
    program.window()->resize(size);
    QTRY_COMPARE(program.window()->size(), size);
    QVERIFY(program.frames(2));
}

void TestHomeFramingWindow::pressHome_()
{
    program.chooseFromMenu(QStringLiteral("viewMenu"), QStringLiteral("homeViewItem"));
    QVERIFY(program.waitViewAtRest());
}

// Away from the view, over the window's middle.
void TestHomeFramingWindow::turnWheel_(int notches)
{
    const QPointF middle(program.window()->width() / 2, program.window()->height() / 2);
    for (int notch = 0; notch < notches; ++notch) {
        QWheelEvent wheel(middle, program.window()->mapToGlobal(middle.toPoint()), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(program.window(), &wheel);
    }
}

TestHomeFramingWindow::Pose TestHomeFramingWindow::pose_() const
{
    const WindowOpPara* view = WindowOpPara::getInstance();
    QMutexLocker lock(&ViewStatePort::renderMutex());
    return Pose{view->xRot, view->yRot, view->zRot, view->panX, view->panY, view->viewDistance};
}

bool TestHomeFramingWindow::sameView_(const Pose& a, const Pose& b, QString& seen)
{
    seen = QStringLiteral("angles %1 %2 %3 / %4 %5 %6, pan %7 %8 / %9 %10, distance %11 / %12")
               .arg(double(a.xRot)).arg(double(a.yRot)).arg(double(a.zRot))
               .arg(double(b.xRot)).arg(double(b.yRot)).arg(double(b.zRot))
               .arg(double(a.panX)).arg(double(a.panY)).arg(double(b.panX)).arg(double(b.panY))
               .arg(double(a.viewDistance)).arg(double(b.viewDistance));
    const auto near = [](float x, float y, float tolerance) { return std::abs(x - y) <= tolerance; };
    return near(a.xRot, b.xRot, 0.5f) && near(a.yRot, b.yRot, 0.5f) && near(a.zRot, b.zRot, 0.5f) &&
           near(a.panX, b.panX, 0.5f) && near(a.panY, b.panY, 0.5f) &&
           near(a.viewDistance, b.viewDistance, std::abs(b.viewDistance) * 0.01f);
}

QVector<QVector3D> TestHomeFramingWindow::framedPoints_() const
{
    const CurrentMachinePara* m = CurrentMachinePara::getInstance();
    const float w = float(m->machineWidth) / 2, d = float(m->machineDepth) / 2;
    QVector<QVector3D> points = {{-w, -d, 0}, {w, -d, 0}, {w, d, 0}, {-w, d, 0}};
    // A model's box is in scene axes, turned and scaled with the model.
    for (const Model* model : ModelSet::getInstance()->models()) {
        const QVector3D centre = model->_m_position + QVector3D(0, 0, model->_m_lift) + model->_m_boxCentre;
        const QVector3D half = model->_m_boxSize / 2;
        for (int corner = 0; corner < 8; ++corner)
            points << centre + QVector3D((corner & 1) ? half.x() : -half.x(), (corner & 2) ? half.y() : -half.y(),
                                         (corner & 4) ? half.z() : -half.z());
    }
    return points;
}

QRect TestHomeFramingWindow::modelPixels_()
{
    // Hidden behind the list's back, so that its rows show no change.
    const auto showModels = [](bool visible) {
        QMutexLocker lock(&ViewStatePort::renderMutex());
        for (Model* model : ModelSet::getInstance()->models())
            model->_m_visible = visible;
    };
    const QImage shown = program.shot(QStringLiteral("start-view.png"));
    showModels(false);
    emit ViewStatePort::instance()->updateRequestSig();
    if (!program.frames(2))
        return {};
    const QImage hidden = program.shot(QStringLiteral("start-view-no-models.png"));
    showModels(true);
    emit ViewStatePort::instance()->updateRequestSig();
    if (!program.frames(2) || shown.size() != hidden.size())
        return {};
    QRect changed;
    const qreal ratio = shown.devicePixelRatio();
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QColor a = shown.pixelColor(x, y), b = hidden.pixelColor(x, y);
            if (std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) > 30)
                changed |= QRect(int(x / ratio), int(y / ratio), 1, 1);
        }
    return changed;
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

// The program's first Home comes before the view has its size and the bars
// theirs; the view the user first sees is still the one Home shows later.
void TestHomeFramingWindow::startShowsTheHomeView()
{
    QVERIFY(program.waitViewAtRest());
    const Pose atStart = pose_();
    const QRect models = modelPixels_();
    QVERIFY(!models.isEmpty());
    pressHome_();
    QString seen;
    QVERIFY2(sameView_(atStart, pose_(), seen), qPrintable(seen));

    const int width = program.window()->width();
    const int freeTop = freeTop_(), freeBottom = freeBottom_();
    const QPoint middle = models.center();
    seen = QStringLiteral("models at x %1..%2 of 0..%3, y %4..%5 of %6..%7")
               .arg(models.left()).arg(models.right()).arg(width).arg(models.top()).arg(models.bottom())
               .arg(freeTop).arg(freeBottom);
    QVERIFY2(models.top() >= freeTop && models.bottom() <= freeBottom, qPrintable(seen));
    QVERIFY2(std::abs(middle.x() - width / 2) <= width / 40, qPrintable(seen));
    QVERIFY2(std::abs(middle.y() - (freeTop + freeBottom) / 2) <= (freeBottom - freeTop) / 20, qPrintable(seen));
}

// Home's framing follows the window until the user moves the camera; from
// then on the window's size leaves the camera alone.
void TestHomeFramingWindow::resizeFollowsHomeUntilTheCameraMoves()
{
    const QSize smaller(1100, 720);
    pressHome_();
    useWindowSize_(smaller);
    QVERIFY(program.waitViewAtRest());
    const Pose followed = pose_();
    pressHome_();
    QString seen;
    QVERIFY2(sameView_(followed, pose_(), seen), qPrintable(seen));

    turnWheel_(2);
    QVERIFY(program.waitViewAtRest());
    const Pose moved = pose_();
    useWindowSize_(ProgramUnderTest::kWindowSize);
    QVERIFY(program.waitViewAtRest());
    QVERIFY(pose_() == moved);
}

void TestHomeFramingWindow::homeFramesThePlateAndTheModel_data()
{
    QTest::addColumn<QVector<QVector3D>>("sizes");
    // The first model is scaled to this height (0: left as it is).
    QTest::addColumn<float>("scaledHeight");
    QTest::addColumn<bool>("perspective");
    QTest::addColumn<QSize>("window");
    // A printer of the catalogue to use (empty: the current one).
    QTest::addColumn<QString>("printer");
    const QVector3D medium(52, 52, 52), tall(30, 30, 145), small(10, 10, 10);
    const QSize usual = ProgramUnderTest::kWindowSize;
    QTest::newRow("52 mm cube, perspective") << QVector<QVector3D>{medium} << 0.0f << true << usual << QString();
    QTest::newRow("52 mm cube, orthographic") << QVector<QVector3D>{medium} << 0.0f << false << usual << QString();
    QTest::newRow("tall box, perspective") << QVector<QVector3D>{tall} << 0.0f << true << usual << QString();
    QTest::newRow("tall box, orthographic") << QVector<QVector3D>{tall} << 0.0f << false << usual << QString();
    QTest::newRow("10 mm cube, perspective") << QVector<QVector3D>{small} << 0.0f << true << usual << QString();
    QTest::newRow("10 mm cube, orthographic") << QVector<QVector3D>{small} << 0.0f << false << usual << QString();
    QTest::newRow("cube scaled to 180 mm high, perspective")
        << QVector<QVector3D>{QVector3D(20, 20, 20)} << 180.0f << true << usual << QString();
    QTest::newRow("cube scaled to 180 mm high, orthographic")
        << QVector<QVector3D>{QVector3D(20, 20, 20)} << 180.0f << false << usual << QString();
    const QVector<QVector3D> several{QVector3D(30, 30, 30), QVector3D(20, 20, 60), small};
    QTest::newRow("three models, perspective") << several << 0.0f << true << usual << QString();
    QTest::newRow("three models, orthographic") << several << 0.0f << false << usual << QString();
    QTest::newRow("smaller window, perspective")
        << QVector<QVector3D>{medium} << 0.0f << true << QSize(1000, 700) << QString();
    QTest::newRow("wider window, orthographic")
        << QVector<QVector3D>{medium} << 0.0f << false << QSize(1600, 700) << QString();
    // Last: the printer stays.
    QTest::newRow("larger plate, perspective")
        << QVector<QVector3D>{medium} << 0.0f << true << usual << QStringLiteral("ZIDUV-MAGE PRO");
    QTest::newRow("larger plate, orthographic")
        << QVector<QVector3D>{medium} << 0.0f << false << usual << QStringLiteral("ZIDUV-MAGE PRO");
}

void TestHomeFramingWindow::homeFramesThePlateAndTheModel()
{
    QFETCH(QVector<QVector3D>, sizes);
    QFETCH(float, scaledHeight);
    QFETCH(bool, perspective);
    QFETCH(QSize, window);
    QFETCH(QString, printer);
    CurrentMachinePara* machine = CurrentMachinePara::getInstance();
    if (!printer.isEmpty() && machine->machineType != printer) {
        // What the printer catalogue's Add does.
        MachineListModel::getInstance()->addNewMachine(printer, printer);
        QTRY_COMPARE(machine->machineType, printer);
    }
    useWindowSize_(window);
    placeOnlyModels_(sizes);
    if (scaledHeight > 0)
        scaleHeightTo_(scaledHeight);
    useProjection_(perspective);
    // Far off and turned first, so Home has to find the framing itself.
    program.chooseFromMenu(QStringLiteral("viewMenu"), QStringLiteral("frontViewItem"));
    QVERIFY(program.waitViewAtRest());
    turnWheel_(6);
    pressHome_();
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

void TestHomeFramingWindow::applyStep_(const QString& step)
{
    const QStringList parts = step.split(QLatin1Char(':'));
    if (parts.first() == QLatin1String("undo")) {
        program.chooseFromMenu(QStringLiteral("editMenu"), QStringLiteral("undoItem"));
    } else if (parts.first() == QLatin1String("reopen")) {
        const QString path = program.homePath(QStringLiteral("framed-box.volmirax"));
        QFile::remove(path);
        ProgramUnderTest::answerFileDialogWith(path);
        program.chooseFromMenu(QStringLiteral("fileMenu"), QStringLiteral("saveProjectItem"));
        QTRY_VERIFY(QFileInfo(path).size() > 0);
        QVERIFY(program.waitIdle());
        QVERIFY(clearScene_());
        WindowOpPara::getInstance()->loadFile(path);
        QVERIFY(program.waitForModels(1));
        QVERIFY(program.waitProgressGone());
        QTRY_COMPARE(WindowOpPara::getInstance()->motionOffset.z(), 0.0f);
    } else {
        // What the handles' drags, the panels' fields and the mirror buttons send.
        ToolsProxy::getInstance()->doOperation(parts.at(0), parts.at(1), parts.value(2), true);
    }
    QVERIFY(program.waitIdle());
}

void TestHomeFramingWindow::framedBoxIsTheModelsExtent_data()
{
    QTest::addColumn<QStringList>("steps");
    const QString stretch = QStringLiteral("scale:zsizeadd:60"), widen = QStringLiteral("scale:xsize:45");
    const QString tilt = QStringLiteral("rotate:xrotateadd:30"), spin = QStringLiteral("rotate:zrotateadd:25");
    QTest::newRow("as loaded") << QStringList{};
    QTest::newRow("stretched by the handle") << QStringList{stretch};
    QTest::newRow("a typed size") << QStringList{widen};
    QTest::newRow("tilted") << QStringList{tilt};
    QTest::newRow("tilted, then stretched") << QStringList{tilt, stretch};
    QTest::newRow("stretched, then turned") << QStringList{stretch, spin, tilt};
    QTest::newRow("stretch undone") << QStringList{widen, stretch, QStringLiteral("undo")};
    QTest::newRow("turned and stretched, mirrored") << QStringList{tilt, stretch, QStringLiteral("mirror:x")};
    QTest::newRow("turned and stretched, project reopened")
        << QStringList{tilt, stretch, QStringLiteral("reopen")};
}

// The box the view frames is where the model's surface is, whatever the
// placement, the pending turns and scales, or a bake have done to it.
void TestHomeFramingWindow::framedBoxIsTheModelsExtent()
{
    QFETCH(QStringList, steps);
    placeOnlyModels_({QVector3D(20, 30, 40)});
    selectFirstModel_();
    for (const QString& step : qAsConst(steps))
        applyStep_(step);
    QVERIFY(program.waitIdle());

    QMutexLocker lock(&ViewStatePort::renderMutex());
    const Model* model = ModelSet::getInstance()->models().front();
    Box3f surface;
    model->boundsWithSupports(surface);
    // Where the model stands, though the drop that follows a load may still
    // be under way.
    const QVector<QVector3D> corners = WindowOpPara::getInstance()->sceneBoxCorners(true);
    QCOMPARE(corners.size(), 8);
    // Top four, then bottom four: the first and the seventh are opposite.
    const QVector3D low = corners.at(4), high = corners.at(2);
    const QVector3D realLow(surface.minX, surface.minY, surface.minZ);
    const QVector3D realHigh(surface.maxX, surface.maxY, surface.maxZ);
    const QString seen = QStringLiteral("framed (%1, %2, %3)..(%4, %5, %6), surface (%7, %8, %9)..(%10, %11, %12)")
                             .arg(low.x()).arg(low.y()).arg(low.z()).arg(high.x()).arg(high.y()).arg(high.z())
                             .arg(realLow.x()).arg(realLow.y()).arg(realLow.z())
                             .arg(realHigh.x()).arg(realHigh.y()).arg(realHigh.z());
    for (int axis = 0; axis < 3; ++axis) {
        QVERIFY2(std::abs(low[axis] - realLow[axis]) < 0.05f, qPrintable(seen));
        QVERIFY2(std::abs(high[axis] - realHigh[axis]) < 0.05f, qPrintable(seen));
    }
}

QTEST_MAIN(TestHomeFramingWindow)
#include "tst_HomeFramingWindow.moc"
