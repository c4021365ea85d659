/*
 * Drives the running program through its own window, with one cube on the plate, and checks the
 * effect in the view's state, the model set, the list model and screenshots. QTest runs the
 * private slots in the order they are declared, and they share one program, so a case starts from
 * what the case before it left on the plate. Before each of them init() resets camera, view mode
 * and edge flags, but not selection, visibility, planes or loaded models; a case that changes
 * those has to undo it or hand it on knowingly. From droppedFileJoinsThePlate() on there are two
 * models, and the two delete cases come last because they empty the plate. State shared with
 * rendering is mostly read and written under the render mutex, held only for short blocks.
 */
#include <QFile>
#include <QFileInfo>
#include <QMatrix4x4>
#include <QMimeData>
#include <QMutexLocker>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <functional>

#include "app/GlobalPara.h"
#include "common/ProgramUnderTest.h"
#include "common/RenderLocked.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "io/MyFileDialog.h"
#include "scene/LoadedFileListModel.h"
#include "scene/QmlSignalProxy.h"
#include "support/CubeStl.h"
#include "ui/CollisionDetectModel.h"
#include "view/MeasurePainter.h"
#include "view/render/RenderViewState.h"
#include "view/render/TemplateSpheres.h"
#include "view/WindowOpPara.h"

// The roads into the 3D view that lie off its toolbar: the right-button menu
// over a loaded cube, the turn buttons beside the orientation cube, the
// printer outline of the View menu, the sculpt switch of the mesh tools, the
// buttons of the model list, and a file dropped on the window.
class TestViewMenuWindow : public QObject
{
    Q_OBJECT
public:
    TestViewMenuWindow();

private slots:
    void initTestCase();
    void init();
    void rightClickOffersTheMenuWithoutTurningTheView();
    void rightDragTurnsTheViewWithoutTheMenu();
    void displayModesRedrawTheCube_data();
    void displayModesRedrawTheCube();
    void hideAndShowAllFromTheMenu();
    void invertSelectionFromTheMenu();
    void lightEntryAsksForTheLightAdjuster();
    void viewPresetsFromTheMenu_data();
    void viewPresetsFromTheMenu();
    void turnButtonsTurnTheView_data();
    void turnButtonsTurnTheView();
    void printerOutlineFromTheViewMenu();
    void sculptSwitchOfTheMeshTools();
    void modelListButtons();
    void exportSelectedFromTheMenu();
    void layerFieldsMoveThePlanes();
    // From here on the order matters most: this case loads the second model,
    // collidingModelsAreListedAndMarked() and deleteKeyOfTheListTakesTheCurrentRow() both demand
    // exactly two, and the last delete case leaves none.
    void droppedFileJoinsThePlate();
    void collidingModelsAreListedAndMarked();
    void floatingDialogMovesByItsTitle();
    void deleteKeyOfTheListTakesTheCurrentRow();
    void deleteButtonEmptiesThePlateWhileAllAreSelected();
    void cleanupTestCase();

private:
    QPoint cubeCentre() const;
    // The cube's part of the window, with a margin.
    QRect cubeRect() const;
    // Rests the pointer on at until a frame has picked under it, then
    // clicks the right button there.
    void rightClickAt(const QPoint& at, bool onModel = true);
    // Chooses an entry of the open view menu, through one of its submenus
    // when submenu names one.
    void chooseFromViewMenu(const QString& submenu, const QString& entry);
    // Returns null while no visible entry has that text, so callers poll it.
    QQuickItem* menuEntryTitled(const QString& title) const;
    bool menuOpen() const;
    // Pixels of the cube's part that differ clearly between two shots.
    int changedPixels(const QImage& a, const QImage& b) const;

    ProgramUnderTest program;
    QString cubePath;
    // Borrowed from the model set and never deleted here. Once the last delete case has emptied
    // the plate nothing may read it, so a new case that needs the cube has to be declared before
    // that one.
    Model* cube = nullptr;
};

namespace {
// Edge length given to the STL writer; the collision case also shifts the second cube by half of
// it.
const float kMenuCubeSize = 20;

// Brings an angle to a whole number from 0 to 359, so that equal directions compare equal. The
// remainder of a negative number is negative in C++, hence the added turn: -90 gives -90, then
// 270, and 359.7 rounds to 360 and gives 0.
int wholeDegrees(float angle)
{
    return (int(std::lround(angle)) % 360 + 360) % 360;
}

// Walks the item tree depth first, parent before children. A true result from visit only keeps the
// walk out of that item's children; its siblings are still visited.
void visitItems(QQuickItem* root, const std::function<bool(QQuickItem*)>& visit)
{
    if (!root || visit(root))
        return;
    for (QQuickItem* child : root->childItems())
        visitItems(child, visit);
}
} // namespace

TestViewMenuWindow::TestViewMenuWindow() : program(TestRegistry::home(), ProgramUnderTest::kShownSoon) {}

// The file has to exist before the program starts, as its path is a start argument. With a single
// model loaded, front() is the cube. When a check fails here, QTest runs none of the cases.
void TestViewMenuWindow::initTestCase()
{
    cubePath = TestRegistry::home().filePath(QStringLiteral("cube.stl"));
    QVERIFY(writeCubeStl(cubePath, kMenuCubeSize));
    QVERIFY(program.start({cubePath}));
    QVERIFY(program.waitForModels(1));
    QVERIFY(program.waitIdle());
    cube = ModelSet::getInstance()->models().front();
    QTRY_VERIFY(WindowOpPara::getInstance()->currentModel == cube);
}

void TestViewMenuWindow::cleanupTestCase()
{
    program.shutdown();
}

// Every case starts from the home view with the cube shown solid.
void TestViewMenuWindow::init()
{
    WindowOpPara* view = WindowOpPara::getInstance();
    view->setViewAxis(QStringLiteral("home"), false);
    view->setViewMode(QStringLiteral("normal"));
    {
        // The block ends the lock before the wait below; held any longer, it would block whatever
        // else needs the mutex while the view comes to rest.
        QMutexLocker lock(&ViewStatePort::renderMutex());
        RenderViewState::getInstance()->wireframeOnly = false;
        RenderViewState::getInstance()->triangleEdges = false;
    }
    QVERIFY(program.waitViewAtRest());
}

// Takes the centre of the cube's own box through its model matrix to the plate and then through
// the current camera to a window point. The result holds only until the view or the cube moves, so
// cases ask for it again after a turn.
QPoint TestViewMenuWindow::cubeCentre() const
{
    QMatrix4x4 place;
    cube->getModelMatrix(place);
    QMutexLocker lock(&ViewStatePort::renderMutex());
    return program.project(place.map(cube->_m_boxCentre));
}

QRect TestViewMenuWindow::cubeRect() const
{
    QMatrix4x4 place;
    cube->getModelMatrix(place);
    QRect rect;
    QMutexLocker lock(&ViewStatePort::renderMutex());
    for (int corner = 0; corner < 8; ++corner) {
        // The three bits of corner choose between the low and high end of x, y and z, which covers
        // all eight corners. For example 5, binary 101, takes the highest x, the lowest y and the
        // highest z.
        const QVector3D c((corner & 1) ? cube->_m_boxMax.x() : cube->_m_boxMin.x(),
                          (corner & 2) ? cube->_m_boxMax.y() : cube->_m_boxMin.y(),
                          (corner & 4) ? cube->_m_boxMax.z() : cube->_m_boxMin.z());
        const QPoint at = program.project(place.map(c));
        // A rectangle of one pixel, because united() ignores a null one and a bare point of size
        // zero would be lost. The first pass unites with the null start value and simply yields
        // its own pixel.
        rect = rect.united(QRect(at, QSize(1, 1)));
    }
    return rect.adjusted(-4, -4, 4, 4);
}

// Leaves the menu open for chooseFromViewMenu(). Pass onModel as false where nothing lies under
// the pointer, as with the hidden cube, or the hover wait runs into its timeout. A failed check in
// a helper like this one returns from the helper alone: the case is marked as failed, yet its
// remaining lines still run.
void TestViewMenuWindow::rightClickAt(const QPoint& at, bool onModel)
{
    QQuickWindow* window = program.window();
    // Going one pixel aside first makes the second move a real change of position, even if an
    // earlier case left the pointer on the same spot.
    QTest::mouseMove(window, at + QPoint(1, 0));
    QTest::mouseMove(window, at);
    QVERIFY(program.frames(2));
    if (onModel)
        QTRY_VERIFY(renderLocked([] { return WindowOpPara::getInstance()->isHoverModel; }));
    QTest::mouseClick(window, Qt::RightButton, Qt::NoModifier, at);
    QTRY_VERIFY(menuOpen());
}

bool TestViewMenuWindow::menuOpen() const
{
    // A menu object that cannot be found counts as closed.
    QObject* menu = program.object(QStringLiteral("viewContextMenu"));
    return menu && menu->property("opened").toBool();
}

QQuickItem* TestViewMenuWindow::menuEntryTitled(const QString& title) const
{
    QQuickItem* found = nullptr;
    visitItems(program.window()->contentItem(), [&](QQuickItem* item) {
        // The type is matched by its class name, so no private Qt Quick header is needed.
        // isVisible() also takes the parents into account, so entries of a submenu that is not
        // showing are passed over.
        if (item->inherits("QQuickMenuItem") && item->isVisible() && item->property("text").toString() == title)
            found = item;
        return found != nullptr;
    });
    return found;
}

// Needs the menu already open and returns once it has closed. The two names are of different
// kinds: submenu is the text shown on the entry, such as "Display", while entry is the name
// program.item() looks up, such as "ctxXRay". An empty submenu means the entry sits in the menu
// itself.
void TestViewMenuWindow::chooseFromViewMenu(const QString& submenu, const QString& entry)
{
    QVERIFY(menuOpen());
    if (!submenu.isEmpty()) {
        QQuickItem* opener = nullptr;
        // The search is repeated on each poll, since the entry may not show yet; full opacity
        // means that a fade-in is over and the click meets a settled menu.
        QTRY_VERIFY((opener = menuEntryTitled(submenu)) && opener->opacity() == 1.0);
        program.click(opener);
    }
    QQuickItem* choice = program.item(entry);
    QVERIFY2(choice, qPrintable(entry));
    QTRY_VERIFY(choice->isVisible() && choice->width() > 0 && choice->opacity() == 1.0);
    program.click(choice);
    QTRY_VERIFY(!menuOpen());
}

// Walks the cube's part in window units and reads one image pixel for each, so the count does not
// grow with the screen's scale: at a ratio of 2, x = 101 reads column 202. Both shots must have
// the same size and ratio, for only those of the first are asked, and the view must not have moved
// since, because cubeRect() uses the present camera.
int TestViewMenuWindow::changedPixels(const QImage& a, const QImage& b) const
{
    const qreal ratio = a.devicePixelRatio();
    const QRect area = cubeRect();
    int changed = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const int px = int(x * ratio), py = int(y * ratio);
            // The margin, or a cube near the border, can reach past the image.
            if (px < 0 || py < 0 || px >= a.width() || py >= a.height())
                continue;
            const QColor ca = a.pixelColor(px, py), cb = b.pixelColor(px, py);
            // The largest difference of the three channels decides. Colours (200, 200, 200) and
            // (200, 165, 155) differ by 0, 35 and 45, so the pixel counts; a difference of exactly
            // 40 does not.
            const int diff = std::max({std::abs(ca.red() - cb.red()), std::abs(ca.green() - cb.green()),
                                       std::abs(ca.blue() - cb.blue())});
            changed += diff > 40;
        }
    return changed;
}

void TestViewMenuWindow::rightClickOffersTheMenuWithoutTurningTheView()
{
    WindowOpPara* view = WindowOpPara::getInstance();
    // Read before the click, since a right press is also how a turn of the view begins.
    const float xRot = view->xRot, zRot = view->zRot;
    rightClickAt(cubeCentre());
    program.shot(QStringLiteral("view-menu.png"));
    QCOMPARE(view->xRot, xRot);
    QCOMPARE(view->zRot, zRot);
    // The menu may reach down over the status bar: a click on the empty
    // right of the top bar closes it.
    QTest::mouseClick(program.window(), Qt::LeftButton, Qt::NoModifier, QPoint(program.window()->width() * 3 / 4, 6));
    QTRY_VERIFY(!menuOpen());
}

// A drag with the right button is the view's turn; it opens no menu.
void TestViewMenuWindow::rightDragTurnsTheViewWithoutTheMenu()
{
    WindowOpPara* view = WindowOpPara::getInstance();
    QQuickWindow* window = program.window();
    const float zRot = view->zRot;
    const QPoint from = cubeCentre() + QPoint(0, 120);
    QTest::mouseMove(window, from);
    QTest::mousePress(window, Qt::RightButton, Qt::NoModifier, from);
    // Eight steps of 15 pixels end 120 to the right, the point where the button is released below.
    for (int step = 1; step <= 8; ++step) {
        // A move while a button is held carries it; QTest leaves that out.
        QMouseEvent move(QEvent::MouseMove, from + QPoint(step * 15, 0), Qt::NoButton, Qt::RightButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &move);
    }
    QTest::mouseRelease(window, Qt::RightButton, Qt::NoModifier, from + QPoint(120, 0));
    QVERIFY(program.frames(2));
    QVERIFY(view->zRot != zRot);
    QVERIFY(!menuOpen());
}

// The columns hold the state expected after the choice. X-ray is a view mode, the other two are
// flags of the render state, and wireframe expects the edge flag along with its own.
void TestViewMenuWindow::displayModesRedrawTheCube_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("xRay");
    QTest::addColumn<bool>("wireframe");
    QTest::addColumn<bool>("edges");
    QTest::newRow("x-ray") << "ctxXRay" << true << false << false;
    QTest::newRow("triangle edges") << "ctxTriangles" << false << false << true;
    QTest::newRow("wireframe") << "ctxWireframe" << false << true << true;
}

void TestViewMenuWindow::displayModesRedrawTheCube()
{
    QFETCH(QString, entry);
    QFETCH(bool, xRay);
    QFETCH(bool, wireframe);
    QFETCH(bool, edges);
    // Lets the reset done by init() reach the screen, as this shot is the reference for both
    // comparisons below.
    QVERIFY(program.frames(2));
    const QImage solid = program.shot(QStringLiteral("display-solid.png"));

    rightClickAt(cubeCentre());
    chooseFromViewMenu(QStringLiteral("Display"), entry);
    QVERIFY(program.frames(3));
    WindowOpPara* view = WindowOpPara::getInstance();
    QCOMPARE(view->viewMode, xRay ? QStringLiteral("x_ray") : QStringLiteral("normal"));
    {
        QMutexLocker lock(&ViewStatePort::renderMutex());
        QCOMPARE(RenderViewState::getInstance()->wireframeOnly, wireframe);
        QCOMPARE(RenderViewState::getInstance()->triangleEdges, edges);
    }
    const QImage shown = program.shot(QStringLiteral("display-%1.png").arg(entry));
    const int changed = changedPixels(solid, shown);
    QVERIFY2(changed > 30, qPrintable(QString::number(changed)));

    // Solid takes the cube back to its first look.
    rightClickAt(cubeCentre());
    chooseFromViewMenu(QStringLiteral("Display"), QStringLiteral("ctxSolid"));
    QVERIFY(program.frames(3));
    QCOMPARE(view->viewMode, QStringLiteral("normal"));
    const int left = changedPixels(solid, program.shot(QStringLiteral("display-solid-again.png")));
    QVERIFY2(left < 10, qPrintable(QString::number(left)));
}

void TestViewMenuWindow::hideAndShowAllFromTheMenu()
{
    LoadedFileListModel* list = LoadedFileListModel::getInstance();
    QVERIFY(cube->_m_visible);
    QVERIFY(program.frames(2));
    const QImage shown = program.shot(QStringLiteral("hide-before.png"));
    // Kept for the second click too: neither the camera nor the cube's place changes here.
    // cubeRect() works from the box and not from visibility, so the comparison still covers the
    // spot the cube has vanished from.
    const QPoint at = cubeCentre();
    rightClickAt(at);
    chooseFromViewMenu(QString(), QStringLiteral("ctxHide"));
    QTRY_VERIFY(!cube->_m_visible);
    QVERIFY(!list->data(list->index(0), 259).toBool());
    QVERIFY(program.frames(3));
    const int gone = changedPixels(shown, program.shot(QStringLiteral("hide-after.png")));
    QVERIFY2(gone > 100, qPrintable(QString::number(gone)));

    rightClickAt(at, false);
    chooseFromViewMenu(QString(), QStringLiteral("ctxShowAll"));
    QTRY_VERIFY(cube->_m_visible);
    QVERIFY(list->data(list->index(0), 259).toBool());
}

// Inverts twice, which also gives the cube its old selection back; exportSelectedFromTheMenu()
// later relies on a selected cube.
void TestViewMenuWindow::invertSelectionFromTheMenu()
{
    const bool selected = cube->_m_selected;
    rightClickAt(cubeCentre());
    chooseFromViewMenu(QStringLiteral("Selection"), QStringLiteral("ctxInvertSelection"));
    QTRY_COMPARE(cube->_m_selected.load(), !selected);
    rightClickAt(cubeCentre());
    chooseFromViewMenu(QStringLiteral("Selection"), QStringLiteral("ctxInvertSelection"));
    QTRY_COMPARE(cube->_m_selected.load(), selected);
}

// The entry only raises the hub's switch: no panel reads it yet.
void TestViewMenuWindow::lightEntryAsksForTheLightAdjuster()
{
    QmlSignalProxy* hub = QmlSignalProxy::getInstance();
    // Lowered first, so that a raised switch can only come from the entry.
    hub->setProperty("showLightPosAdjustSwitch", false);
    rightClickAt(cubeCentre());
    chooseFromViewMenu(QString(), QStringLiteral("ctxLight"));
    QTRY_VERIFY(hub->property("showLightPosAdjustSwitch").toBool());
}

// Angles are given as wholeDegrees() returns them, from 0 to 359, so a tilt of -90 is written 270.
// The angle about y is expected to be 0 in all the rows.
void TestViewMenuWindow::viewPresetsFromTheMenu_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("xRot");
    QTest::addColumn<int>("zRot");
    QTest::newRow("back") << "ctxBackView" << 270 << 180;
    QTest::newRow("right") << "ctxRightView" << 270 << 270;
    QTest::newRow("bottom") << "ctxBottomView" << 180 << 0;
    QTest::newRow("front") << "ctxFrontView" << 270 << 0;
    QTest::newRow("top") << "ctxTopView" << 0 << 0;
    QTest::newRow("left") << "ctxLeftView" << 270 << 90;
}

void TestViewMenuWindow::viewPresetsFromTheMenu()
{
    QFETCH(QString, entry);
    QFETCH(int, xRot);
    QFETCH(int, zRot);
    rightClickAt(cubeCentre());
    chooseFromViewMenu(QStringLiteral("View"), entry);
    QVERIFY(program.waitViewAtRest());
    WindowOpPara* view = WindowOpPara::getInstance();
    QCOMPARE(wholeDegrees(view->xRot), xRot);
    QCOMPARE(wholeDegrees(view->yRot), 0);
    QCOMPARE(wholeDegrees(view->zRot), zRot);
    program.shot(QStringLiteral("preset-%1.png").arg(QTest::currentDataTag()));
}

// Each row gives the change in degrees about the three axes; just one of them is not zero.
void TestViewMenuWindow::turnButtonsTurnTheView_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("dx");
    QTest::addColumn<int>("dy");
    QTest::addColumn<int>("dz");
    QTest::newRow("left") << "viewTurnLeft" << 0 << 0 << -90;
    QTest::newRow("right") << "viewTurnRight" << 0 << 0 << 90;
    QTest::newRow("tilt down") << "viewTiltDown" << -90 << 0 << 0;
    QTest::newRow("tilt up") << "viewTiltUp" << 90 << 0 << 0;
    QTest::newRow("roll") << "viewRoll" << 0 << 90 << 0;
}

// The view turns by a quarter and shows the plate from there.
void TestViewMenuWindow::turnButtonsTurnTheView()
{
    QFETCH(QString, button);
    QFETCH(int, dx);
    QFETCH(int, dy);
    QFETCH(int, dz);
    WindowOpPara* view = WindowOpPara::getInstance();
    // The expected angles start from the old ones with their fraction cut off, not rounded: 44.6
    // counts as 44, and a quarter more gives 134.
    const int x0 = wholeDegrees(std::trunc(view->xRot)), y0 = wholeDegrees(std::trunc(view->yRot)),
              z0 = wholeDegrees(std::trunc(view->zRot));
    const QImage before = program.shot(QStringLiteral("turn-before.png"));
    program.click(program.item(button));
    // Waits until the turn has begun, seen by the running timer or an angle already changed.
    // Otherwise the wait for rest could end at once on the view that has not started to move.
    QTRY_VERIFY(view->camera.viewAnimTimer.isActive() || wholeDegrees(view->zRot) != z0 || wholeDegrees(view->xRot) != x0
                || wholeDegrees(view->yRot) != y0);
    QVERIFY(program.waitViewAtRest());
    // The added 360 keeps the sum from going negative: 0 - 90 + 360 gives 270, and 315 + 90 + 360
    // = 765 gives 45.
    QCOMPARE(wholeDegrees(view->xRot), (x0 + dx + 360) % 360);
    QCOMPARE(wholeDegrees(view->yRot), (y0 + dy + 360) % 360);
    QCOMPARE(wholeDegrees(view->zRot), (z0 + dz + 360) % 360);
    const QImage after = program.shot(QStringLiteral("turn-%1.png").arg(button));
    QVERIFY(after != before);
}

void TestViewMenuWindow::printerOutlineFromTheViewMenu()
{
    WindowOpPara* view = WindowOpPara::getInstance();
    QVERIFY(!view->showMachineOutline);
    QVERIFY(program.frames(2));
    const QImage plain = program.shot(QStringLiteral("outline-off.png"));
    program.chooseFromMenu(QStringLiteral("viewMenu"), QStringLiteral("machineOutlineItem"));
    QTRY_VERIFY(view->showMachineOutline);
    QVERIFY(program.frames(3));
    const QImage outlined = program.shot(QStringLiteral("outline-on.png"));
    // The outline's lines stand above the plate, all around it.
    int changed = 0;
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x)
            changed += plain.pixel(x, y) != outlined.pixel(x, y);
    QVERIFY2(changed > 200, qPrintable(QString::number(changed)));

    // The same entry switches the outline off again; init() does not reset it, and the first check
    // of this case expects it off.
    program.chooseFromMenu(QStringLiteral("viewMenu"), QStringLiteral("machineOutlineItem"));
    QTRY_VERIFY(!view->showMachineOutline);
}

void TestViewMenuWindow::sculptSwitchOfTheMeshTools()
{
    WindowOpPara* view = WindowOpPara::getInstance();
    QVERIFY(!view->bModelEditModel);
    program.chooseFromMenu(QStringLiteral("meshMenu"), QStringLiteral("sculptItem"));
    QTRY_VERIFY(view->bModelEditModel);
    program.typeInto(program.input(QStringLiteral("sculptSize")), QStringLiteral("4"));
    QTRY_COMPARE(GlobalPara::getInstance()->getEditBrushSize(), 4.0f);
    program.shot(QStringLiteral("sculpt-panel.png"));

    // Over the cube the frames draw the brush's ball at the size typed.
    QQuickWindow* window = program.window();
    const QPoint at = cubeCentre();
    QTest::mouseMove(window, at + QPoint(1, 0));
    QTest::mouseMove(window, at);
    // Only the result is kept here. A QTRY_VERIFY would leave the function on failure, before the
    // panel is closed.
    const bool hovered = QTest::qWaitFor(
        [] { return renderLocked([] { return WindowOpPara::getInstance()->isHoverModel; }); }, kPatientWaitMs);
    const bool drawn = program.frames(2);
    // The ball's width on the plate is its unscaled box width times its scale. Without a ball the
    // size is 0, which fails the comparison with 4 below.
    const double ballSize = renderLocked([] {
        const Model* ball = templateSpheres::highPrecisionSphere();
        return ball ? ball->_m_scale.x * double(ball->_m_boxSize.x()) : 0.0;
    });

    // Closing the panel ends the sculpting (first, so that a failure below
    // leaves the next cases a plain view).
    program.click(program.item(QStringLiteral("sculptPanelClose")));
    QTRY_VERIFY(!view->bModelEditModel);
    QVERIFY(hovered && drawn);
    QVERIFY2(std::abs(ballSize - 4.0) < 1e-3, qPrintable(QString::number(ballSize)));
}

void TestViewMenuWindow::modelListButtons()
{
    LoadedFileListModel* list = LoadedFileListModel::getInstance();
    const bool selected = cube->_m_selected;
    program.click(program.item(QStringLiteral("modelListInvert")));
    QTRY_COMPARE(cube->_m_selected.load(), !selected);
    QCOMPARE(list->data(list->index(0), 260).toBool(), !selected);
    program.click(program.item(QStringLiteral("modelListInvert")));
    QTRY_COMPARE(cube->_m_selected.load(), selected);

    const QColor before = list->getModelColor(0);
    // A random colour may repeat the old one once in a long while.
    for (int attempt = 0; attempt < 3 && list->getModelColor(0) == before; ++attempt)
        program.click(program.item(QStringLiteral("modelListAutoColor")));
    QVERIFY(list->getModelColor(0) != before);

    // The sizes button writes the selected cube's sizes over the view; a
    // second click takes them away.
    MeasurePainter* measurer = MeasurePainter::getInstance();
    // The button toggles, so the case has to begin and end with the sizes hidden.
    QVERIFY(measurer && !measurer->isVisible());
    program.click(program.item(QStringLiteral("modelListSizes")));
    QTRY_VERIFY(measurer->isVisible());
    QVERIFY(list->property("fileListShowSizeFlag").toBool());
    QVERIFY(program.frames(2));
    program.shot(QStringLiteral("list-sizes.png"));
    program.click(program.item(QStringLiteral("modelListSizes")));
    QTRY_VERIFY(!measurer->isVisible());
}

// Export selected… writes the selected cube through the file dialog.
void TestViewMenuWindow::exportSelectedFromTheMenu()
{
    QVERIFY(cube->_m_selected);
    const QString path = TestRegistry::home().filePath(QStringLiteral("exported.stl"));
    // The answer has to be in place before the entry opens the dialog.
    ProgramUnderTest::answerFileDialogWith(path);
    rightClickAt(cubeCentre());
    chooseFromViewMenu(QString(), QStringLiteral("ctxSaveAs"));
    QVERIFY(program.waitProgressGone());
    // Each poll builds a new QFileInfo, so no cached size is read; a file that does not exist yet
    // has size 0.
    QTRY_VERIFY(QFileInfo(path).size() > 0);
    QTRY_VERIFY(!MyFileDialog::getInstance()->saveSelectedOnly);
}

// A layer typed beside a plane's height moves that plane to the layer: twice
// the layer, twice the height.
void TestViewMenuWindow::layerFieldsMoveThePlanes()
{
    WindowOpPara* view = WindowOpPara::getInstance();
    // Layer 1 stands for height 0, so layer n lies n - 1 steps up: 41 gives 40 steps, 81 gives 80,
    // twice as high, and 161 for the top plane gives 160, four times as high.
    QCOMPARE(view->property("bottomVisibleHeight_Ratio").toDouble(), 0.0);
    program.typeInto(program.input(QStringLiteral("bottomLayerField")), QStringLiteral("41"));
    QTRY_VERIFY(view->property("bottomVisibleHeight_Ratio").toDouble() > 0.0);
    const double once = view->property("bottomVisibleHeight_Ratio").toDouble();
    program.typeInto(program.input(QStringLiteral("bottomLayerField")), QStringLiteral("81"));
    QTRY_VERIFY(std::abs(view->property("bottomVisibleHeight_Ratio").toDouble() - 2 * once) < 1e-3);
    QVERIFY(program.frames(2));
    program.shot(QStringLiteral("bottom-plane.png"));

    program.typeInto(program.input(QStringLiteral("topLayerField")), QStringLiteral("161"));
    QTRY_VERIFY(std::abs(view->property("topVisibleHeight_Ratio").toDouble() - 4 * once) < 1e-3);

    program.typeInto(program.input(QStringLiteral("bottomLayerField")), QStringLiteral("1"));
    QTRY_VERIFY(view->property("bottomVisibleHeight_Ratio").toDouble() < 1e-3);
    // Puts the top plane back by hand, because init() leaves the planes alone and a lowered one
    // would cut the models in later cases.
    view->setTopVisibleHeightRatio(1.0f, true, false);
    QVERIFY(program.frames(2));
}

// Dropped on the view, a model file loads next to the cube.
void TestViewMenuWindow::droppedFileJoinsThePlate()
{
    const QString second = TestRegistry::home().filePath(QStringLiteral("dropped.stl"));
    // QFile::copy() does not overwrite, so this fails if the name is already taken in the test's
    // home.
    QVERIFY(QFile::copy(cubePath, second));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(second)});
    QQuickWindow* window = program.window();
    const QPoint at = cubeCentre() + QPoint(0, 60);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // A drag enters, moves and then drops, and the three events are sent in that order.
    // sendEvent() delivers before it returns, so events and data may live on the stack.
    QCoreApplication::sendEvent(window, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &move);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &drop);
    QVERIFY(program.waitForModels(2));
    QVERIFY(program.waitIdle());
    QTRY_COMPARE(LoadedFileListModel::getInstance()->rowCount(), 2);
}

// Supports ▸ Check collisions with the dropped cube pushed into the first:
// the dialog lists both, and Mark marks them.
void TestViewMenuWindow::collidingModelsAreListedAndMarked()
{
    const std::vector<Model*> models = ModelSet::getInstance()->models();
    QCOMPARE(models.size(), size_t(2));
    // The order of the models in the set is not assumed.
    Model* other = models[0] == cube ? models[1] : models[0];
    {
        QMutexLocker lock(&ViewStatePort::renderMutex());
        // Both cubes come from the same mesh, so a shift of 10 along x leaves them overlapping by
        // half of their edge of 20.
        other->_m_position = cube->_m_position + QVector3D(kMenuCubeSize / 2, 0, 0);
        other->setBufferDirty(true);
    }
    QVERIFY(program.frames(2));
    program.chooseFromMenu(QStringLiteral("supportsMenu"), QStringLiteral("collisionItem"));
    QQuickItem* dialog = program.item(QStringLiteral("collisionDialog"));
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->isVisible());
    QCOMPARE(CollisionDetectModel::getInstance()->rowCount(), 2);
    QTRY_VERIFY(program.item(QStringLiteral("collisionModel1")));
    program.click(program.item(QStringLiteral("collisionModel0")));
    program.click(program.item(QStringLiteral("collisionModel1")));
    program.shot(QStringLiteral("collision-dialog.png"));
    program.click(program.item(QStringLiteral("collisionApply")));
    QTRY_VERIFY(cube->_m_colliding && other->_m_colliding);
    program.click(program.item(QStringLiteral("collisionDialogClose")));
    QTRY_VERIFY(!dialog->isVisible());
}

// Help ▸ Debug UI floats over the view; its title carries it along.
void TestViewMenuWindow::floatingDialogMovesByItsTitle()
{
    program.chooseFromMenu(QStringLiteral("helpMenu"), QStringLiteral("debugUiItem"));
    QQuickItem* dialog = program.item(QStringLiteral("debugUi"));
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->isVisible() && dialog->width() > 0);
    QVERIFY(program.frames(2));
    const QPointF from0(dialog->x(), dialog->y());
    QQuickWindow* window = program.window();
    // A point 40 right and 18 down from the dialog's corner, which has to lie on the title for the
    // drag to take hold.
    const QPoint grip = dialog->mapToScene(QPointF(40, 18)).toPoint();
    const QPoint by(-160, 120);
    QTest::mouseMove(window, grip);
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, grip);
    for (int step = 1; step <= 8; ++step) {
        // Multiplies before dividing, so the steps add up exactly: the first is at (-20, 15), the
        // eighth at the full (-160, 120).
        QMouseEvent move(QEvent::MouseMove, grip + by * step / 8, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &move);
    }
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, grip + by);
    QVERIFY(program.frames(2));
    program.shot(QStringLiteral("dialog-dragged.png"));
    QVERIFY2(std::abs(dialog->x() - (from0.x() + by.x())) <= 2 && std::abs(dialog->y() - (from0.y() + by.y())) <= 2,
             qPrintable(QStringLiteral("%1,%2 from %3,%4").arg(dialog->x()).arg(dialog->y()).arg(from0.x()).arg(from0.y())));
    program.click(program.item(QStringLiteral("debugUiClose")));
    QTRY_VERIFY(!dialog->isVisible());
}

// A click on a row gives the list the keys; Delete removes that row's
// model only, although both are selected.
void TestViewMenuWindow::deleteKeyOfTheListTakesTheCurrentRow()
{
    LoadedFileListModel* list = LoadedFileListModel::getInstance();
    QCOMPARE(list->rowCount(), 2);
    list->setSelectAll(true);
    const QString second = list->data(list->index(1), 257).toString();
    QQuickItem* swatch = program.item(QStringLiteral("modelColor_1"));
    QVERIFY(swatch);
    // Aims 40 pixels to the right of the colour swatch, so that the click lands on the row and not
    // on the swatch.
    const QPoint onRow = swatch->mapToScene(QPointF(swatch->width() + 40, swatch->height() / 2)).toPoint();
    QTest::mouseClick(program.window(), Qt::LeftButton, Qt::NoModifier, onRow);
    QTRY_VERIFY(program.item(QStringLiteral("modelList"))->hasActiveFocus());
    // The key acts on the current row, so it is sent only after the second row has become current.
    QTRY_COMPARE(list->getCurrentModelName(), second);
    QTest::keyClick(program.window(), Qt::Key_Delete);
    QTRY_COMPARE(list->rowCount(), 1);
    QCOMPARE(list->data(list->index(0), 257).toString(), cube->_m_displayName);
}

void TestViewMenuWindow::deleteButtonEmptiesThePlateWhileAllAreSelected()
{
    LoadedFileListModel* list = LoadedFileListModel::getInstance();
    QQuickItem* all = program.item(QStringLiteral("modelListSelectAll"));
    // Clicked only when not yet checked: the case before selected all rows, so the box may already
    // be set.
    if (!all->property("checked").toBool())
        program.click(all);
    QTRY_VERIFY(list->getSelectAll());
    program.click(program.item(QStringLiteral("modelListDelete")));
    QTRY_COMPARE(list->rowCount(), 0);
    QVERIFY(program.waitIdle());
    // The list and the model set are checked separately, since an empty list alone does not show
    // that the models have left the set.
    QTRY_COMPARE(int(ModelSet::getInstance()->count()), 0);
}

QTEST_MAIN(TestViewMenuWindow)

#include "tst_ViewMenuWindow.moc"
