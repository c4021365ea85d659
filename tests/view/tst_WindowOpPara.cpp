/*
 * Tests the singleton that holds the view state: start values, viewport and mode changes, colours,
 * saved settings, the wait for the renderer, and hover answers. Signal spies count the
 * notifications, so the tests also fix when a change must stay silent or be announced just once.
 * The slots share one WindowOpPara object with ConfigSet and other singletons, so the order of the
 * slots matters and the tests reset much of what they change. Where the view state works with the
 * settings, the tests emit the ConfigSet signals and read back the stored text.
 */
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <atomic>
#include <thread>

#include "core/Model.h"
#include "core/ModelSet.h"
#include "core/ThemePort.h"
#include "io/MeshFaceSet.h"
#include "scene/LoadedFileListModel.h"
#include "scene/QmlSignalProxy.h"
#include "settings/ConfigSet.h"
#include "view/WindowOpPara.h"

namespace {
// A theme whose tool panel is 30 pixels wide.
class PanelTheme : public ThemePort
{
public:
    double getSize(const QString& name) const override
    {
        // Other sizes come back as 0, so the panel width is the only theme value that can move a
        // position in these tests.
        return name == QLatin1String("floatWindowModelToolWidth") ? 30.0 : 0.0;
    }
};
} // namespace

// The view state as it starts without stored settings, and its small
// operations: modes, viewport, colours, key state and the settings it keeps.
class TestWindowOpPara : public QObject
{
    Q_OBJECT
private slots:
    // Has to stay first: slots run in declared order on the same object, and the later ones change
    // the camera, the colours and the application size checked here.
    void startsFromFactoryValuesWithoutSettings();
    void viewportChangeIsAnnouncedOnce();
    void viewModeSwitchesXRay_data();
    void viewModeSwitchesXRay();
    void focusChangeForgetsHeldKeys_data();
    void focusChangeForgetsHeldKeys();
    void previewColoursAreStoredAsBareHex_data();
    void previewColoursAreStoredAsBareHex();
    void settingsSaveTakesCameraAndFolder();
    void factorySettingResetsCamera();
    void applicationSizeIsStoredQuietly();
    void updateWaitEndsWhenFrameTookTheMesh();
    void toolPanelShiftsPositionsIntoActiveView_data();
    void toolPanelShiftsPositionsIntoActiveView();
    void pickPositionText_data();
    void pickPositionText();
    void hoverAnswersKeepTheNewestMove_data();
    void hoverAnswersKeepTheNewestMove();
    void meshEditModeDropsFaceSetsWhenLeft();
};

void TestWindowOpPara::startsFromFactoryValuesWithoutSettings()
{
    const WindowOpPara* view = WindowOpPara::getInstance();
    // These six camera values are the ones factorySettingResetsCamera expects after a reset, so a
    // new default has to be changed in both tests.
    QCOMPARE(view->xRot, -70.0f);
    QCOMPARE(view->yRot, 0.0f);
    QCOMPARE(view->zRot, 15.0f);
    QCOMPARE(view->panX, 0.0f);
    QCOMPARE(view->panY, -50.0f);
    QCOMPARE(view->viewDistance, -370.0f);
    QVERIFY(view->perspectiveFlag);
    QCOMPARE(view->applicationWidth, 1024);
    QCOMPARE(view->applicationHeight, 830);
    // The shipped global settings name the preview background; the foreground
    // is the built-in white.
    QCOMPARE(view->bgColor, QColor(0x2b, 0x2b, 0x2b));
    QCOMPARE(view->fgColor, QColor(255, 255, 255));
    QCOMPARE(view->softwareVersion, QString("VOLMIRAX V1.9.5"));
    QCOMPARE(view->uiMode, QString("model"));
    QCOMPARE(view->visibleAxialIndex, 2);
    QCOMPARE(view->sliderWhichAxis, -1);
    QVERIFY(view->bShowFullSupport && view->isVisibleWelcome && view->sliderZState);
    QCOMPARE(view->topVisibleHeight_Ratio, 1.0);
    QCOMPARE(view->bottomVisibleHeight_Ratio, 0.0);
    // The heights start far apart and the ratios above at 1 and 0, so the full height range is
    // visible at first.
    QCOMPARE(view->topVisibleHeight, 5000.0f);
    QCOMPARE(view->bottomVisibleHeight, -50.0f);
    QCOMPARE(view->layerPlanes.previewLayer.load(), -1);
    QCOMPARE(view->startMotionZ, 300.0f);
    QCOMPARE(view->hangHeight, 10.0f);
    // The limits start beyond 1e300 in size, which leaves x and y practically unbounded until
    // something narrows them. Such values need a double; a float cannot hold them.
    QVERIFY(view->hideMinX < -1e300 && view->hideMaxY > 1e300);
    // No timer runs until something starts it, and none is single-shot.
    for (const QTimer* timer :
         {&view->layerPlanes.layerViewTimer, &view->camera.viewAnimTimer, &view->camera.centreTimer, &view->infoTimer}) {
        QVERIFY(!timer->isActive());
        QVERIFY(!timer->isSingleShot());
    }
}

void TestWindowOpPara::viewportChangeIsAnnouncedOnce()
{
    WindowOpPara* view = WindowOpPara::getInstance();
    QSignalSpy resized(view, &WindowOpPara::windowsSizeChangeSig);
    QSignalSpy redraw(view, &WindowOpPara::updateRequestSig);
    // The first size is the viewport and the second the window. The signal carries the viewport's
    // 800 and 600, not the window's size.
    view->setViewport(QSize(800, 600), QSize(1000, 700));
    QCOMPARE(resized.count(), 1);
    QCOMPARE(resized.first().at(0).toInt(), 800);
    QCOMPARE(resized.first().at(1).toInt(), 600);
    QCOMPARE(redraw.count(), 1);
    QCOMPARE(view->viewportSize, QSize(800, 600));
    QCOMPARE(view->getWIDTH(), 800);

    // Repeating both sizes must neither signal nor request a redraw, so the counts stay at 1.
    view->setViewport(QSize(800, 600), QSize(1000, 700));
    QCOMPARE(resized.count(), 1);
    QCOMPARE(redraw.count(), 1);
    // The window alone changing is a change too.
    view->setViewport(QSize(800, 600), QSize(1000, 720));
    QCOMPARE(resized.count(), 2);
    // The viewport is still 800 x 600 here; only the window height went from 700 to 720, and the
    // signal is sent again.
    QCOMPARE(view->windowHeight, 720);
}

void TestWindowOpPara::viewModeSwitchesXRay_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("xRay");
    QTest::newRow("x_ray") << "x_ray" << true;
    QTest::newRow("capitals") << "X_RAY" << true;
    QTest::newRow("normal") << "normal" << false;
    QTest::newRow("Normal") << "Normal" << false;
    // An unknown mode switches x-ray off with a warning, yet its text is stored like the others.
    QTest::newRow("neither") << "wire" << false;
}

void TestWindowOpPara::viewModeSwitchesXRay()
{
    QFETCH(QString, mode);
    QFETCH(bool, xRay);
    WindowOpPara* view = WindowOpPara::getInstance();
    // Starting from x-ray makes the rows that expect false prove a real change. The spy is created
    // afterwards so that the redraw of this call is not counted.
    view->setViewMode(QStringLiteral("x_ray"));
    QSignalSpy redraw(view, &WindowOpPara::updateRequestSig);
    // The warning has to be announced before the call that logs it. Qt Test fails the row if an
    // announced message never arrives, so the other rows must not announce it.
    if (mode == QLatin1String("wire"))
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("#!!!!Error LINE.*WindowOpPara::setViewMode"));
    view->setViewMode(mode);
    QCOMPARE(view->xRayView, xRay);
    QCOMPARE(view->viewMode, mode);
    QCOMPARE(redraw.count(), 1);
    // The renderers' refresh reads the stored text again.
    view->xRayView = !xRay;
    view->refreshXRayFlag();
    // The refresh takes every text except normal, in whatever case, as x-ray. For wire the flag is
    // therefore true here, although setViewMode had just set it to false.
    QCOMPARE(view->xRayView, mode.compare("normal", Qt::CaseInsensitive) != 0);
    // Leaves the shared view in normal mode for the tests that follow.
    view->setViewMode(QStringLiteral("normal"));
}

void TestWindowOpPara::focusChangeForgetsHeldKeys_data()
{
    QTest::addColumn<bool>("focus");
    QTest::newRow("focus gained") << true;
    QTest::newRow("focus lost") << false;
}

void TestWindowOpPara::focusChangeForgetsHeldKeys()
{
    QFETCH(bool, focus);
    WindowOpPara* view = WindowOpPara::getInstance();
    // A key released while another window has the focus is not reported to this one, so a
    // remembered key could stay held for good. Both gaining and losing the focus clear all three.
    view->altHeld = view->shiftHeld = view->ctrlHeld = true;
    // A slowed rotation belongs to the held keys, so it must return to 1 along with them.
    view->rotateSpeed = 0.15f;
    view->focuseChanged(focus);
    QVERIFY(!view->altHeld && !view->shiftHeld && !view->ctrlHeld);
    QCOMPARE(view->rotateSpeed, 1.0f);
}

void TestWindowOpPara::previewColoursAreStoredAsBareHex_data()
{
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QString>("stored");
    // The text is the hexadecimal value of red, green and blue as one number, with no # and no
    // leading zeros: black is 0 and pure blue is ff, not 0000ff. Code that reads it back has to
    // allow for fewer than six digits.
    QTest::newRow("black") << QColor(0, 0, 0) << "0";
    QTest::newRow("blue") << QColor(0, 0, 255) << "ff";
    QTest::newRow("mixed, alpha dropped") << QColor(0x12, 0x34, 0x56, 0x80) << "123456";
}

void TestWindowOpPara::previewColoursAreStoredAsBareHex()
{
    QFETCH(QColor, colour);
    QFETCH(QString, stored);
    WindowOpPara* view = WindowOpPara::getInstance();
    QSignalSpy background(view, &WindowOpPara::bgColor_Notify);
    QSignalSpy foreground(view, &WindowOpPara::fgColor_Notify);
    view->setBgColor(colour);
    view->setFgColor(colour);
    QCOMPARE(background.count(), 1);
    QCOMPARE(foreground.count(), 1);
    // The colour in memory keeps its alpha, since QColor compares it too; only the stored text
    // loses it, as 0x80 does in the mixed row.
    QCOMPARE(view->getBgColor(), colour);
    const ConfigSet* settings = ConfigSet::getInstance();
    QCOMPARE(settings->getGlobalConfParaS("previewBgColor"), stored);
    QCOMPARE(settings->getGlobalConfParaS("previewFgColor"), stored);
    view->setBgColor(QColor(0, 0, 0));
    view->setFgColor(QColor(255, 255, 255));
}

void TestWindowOpPara::settingsSaveTakesCameraAndFolder()
{
    WindowOpPara* view = WindowOpPara::getInstance();
    ConfigSet* settings = ConfigSet::getInstance();
    view->xRot = -33.5f;
    view->panY = 12.25f;
    view->viewDistance = -420.0f;
    view->perspectiveFlag = false;
    view->lastFolder = QStringLiteral("/data/models");
    // The slots run before emit returns, as sender and receiver live in this thread, so the
    // settings can be read on the next line.
    emit settings->beforeConfSaveSig();
    QCOMPARE(settings->getGlobalConfParaS("m_xRot"), QString("-33.5"));
    QCOMPARE(settings->getGlobalConfParaS("m_y_distance"), QString("12.25"));
    QCOMPARE(settings->getGlobalConfParaS("m_z_distance"), QString("-420"));
    QCOMPARE(settings->getGlobalConfParaS("perspective"), QString("0"));
    // The folder is stored with a slash at the end, under the same key that holds a full file path
    // after a load.
    QCOMPARE(settings->getGlobalConfParaS("lastFileName"), QString("/data/models/"));

    // With models loaded the load completion's entry stays.
    settings->setGlobalConfParaS("lastFileName", "/data/models/part.stl");
    auto* model = new Model("part.stl");
    ModelSet::getInstance()->addModel(model);
    // The list of loaded files is synchronised after the set changed, here and again after the
    // removal; the save must now leave the file name entry alone.
    LoadedFileListModel::getInstance()->doSyncWithModelset();
    emit settings->beforeConfSaveSig();
    QCOMPARE(settings->getGlobalConfParaS("lastFileName"), QString("/data/models/part.stl"));
    // The test owns the model and deletes it itself, so the model first leaves the set and the
    // list is synchronised, and neither is left with a pointer to a deleted object.
    ModelSet::getInstance()->removeModel(model);
    LoadedFileListModel::getInstance()->doSyncWithModelset();
    delete model;
    // The projection is put back by hand, while the slot resets the angles, the pan and the
    // distance changed above.
    view->perspectiveFlag = true;
    view->factorySettingSlot();
}

void TestWindowOpPara::factorySettingResetsCamera()
{
    WindowOpPara* view = WindowOpPara::getInstance();
    // None of these six numbers is a factory value, so a member the reset forgets shows up.
    view->xRot = 1.0f;
    view->yRot = 2.0f;
    view->zRot = 3.0f;
    view->panX = 4.0f;
    view->panY = 5.0f;
    view->viewDistance = 6.0f;
    QSignalSpy redraw(view, &WindowOpPara::updateRequestSig);
    // Sent through the settings object rather than by calling the slot, which also checks that the
    // two are connected.
    emit ConfigSet::getInstance()->factorySettingSig();
    QCOMPARE(view->xRot, -70.0f);
    QCOMPARE(view->yRot, 0.0f);
    QCOMPARE(view->zRot, 15.0f);
    QCOMPARE(view->panX, 0.0f);
    QCOMPARE(view->panY, -50.0f);
    QCOMPARE(view->viewDistance, -370.0f);
    // The reset itself asks for no redraw; whoever triggers it has to see to the repaint.
    QCOMPARE(redraw.count(), 0);
}

void TestWindowOpPara::applicationSizeIsStoredQuietly()
{
    WindowOpPara* view = WindowOpPara::getInstance();
    QSignalSpy width(view, &WindowOpPara::applicationWidth_Notify);
    // The arguments are x, y, width and height. The size reaches both the members and the
    // settings, where it is kept as text.
    view->updateApplicationSize(10, 20, 1280, 900);
    QCOMPARE(view->applicationX, 10);
    QCOMPARE(view->applicationY, 20);
    QCOMPARE(view->getApplicationWidth(), 1280);
    QCOMPARE(view->getApplicationHeight(), 900);
    QCOMPARE(ConfigSet::getInstance()->getGlobalConfParaS("applicationWidth"), QString("1280"));
    QCOMPARE(ConfigSet::getInstance()->getGlobalConfParaS("applicationHeight"), QString("900"));
    // No notify signal is sent on this path, so bindings on the width are not evaluated again
    // because of it.
    QCOMPARE(width.count(), 0);
}

void TestWindowOpPara::updateWaitEndsWhenFrameTookTheMesh()
{
    WindowOpPara* view = WindowOpPara::getInstance();
    Model model("waited.stl");
    // The dirty flag stands for a mesh the renderer has not taken over yet, which is what the wait
    // is about.
    model._m_buffersDirty = true;
    QSignalSpy redraw(view, &WindowOpPara::updateRequestSig);
    // Before the first frame nothing waits.
    view->firstFramePainted = false;
    // No renderer thread exists at this point and the mesh is dirty, so a call that waited here
    // would have nobody to end it. The redraw is requested all the same.
    view->requestUpdateAndWait(&model);
    QCOMPARE(redraw.count(), 1);

    view->firstFramePainted = true;
    std::atomic<bool> painted{false};
    std::thread renderer([&] {
        // The pause gives the main thread time to enter its wait, so the call below normally has
        // to block.
        QThread::msleep(50);
        QMutexLocker lock(&model._m_mutex);
        model._m_buffersDirty = false;
        // Set while the model's mutex is still held: the locker lets go only at the end of the
        // lambda, so whoever sees the cleared dirty flag under that mutex also finds painted true.
        painted = true;
    });
    view->requestUpdateAndWait(&model);
    QVERIFY(painted);
    // The thread refers to model and painted, both locals of this function, and must be finished
    // before they go away.
    renderer.join();
    // One redraw for each of the two calls, whether it waited or not.
    QCOMPARE(redraw.count(), 2);
    view->firstFramePainted = false;
}

void TestWindowOpPara::toolPanelShiftsPositionsIntoActiveView_data()
{
    QTest::addColumn<bool>("fourViews");
    QTest::addColumn<int>("activeView");
    QTest::addColumn<QPointF>("expected");
    // From (500, 400) with a tool panel of 30 and a first view of 200 x 150.
    QTest::newRow("single view") << false << 3 << QPointF(500, 400);
    // The panel takes 30 off x in all four views, 500 to 470. View 2 lies below view 1 and loses
    // its height too, 400 - 150 = 250; view 3 lies to the right and loses its width, 470 - 200 =
    // 270; view 4 loses both. With a single view the position stays as it is, whatever activeView
    // says.
    QTest::newRow("view 1") << true << 1 << QPointF(470, 400);
    QTest::newRow("view 2") << true << 2 << QPointF(470, 250);
    QTest::newRow("view 3") << true << 3 << QPointF(270, 400);
    QTest::newRow("view 4") << true << 4 << QPointF(270, 250);
}

void TestWindowOpPara::toolPanelShiftsPositionsIntoActiveView()
{
    QFETCH(bool, fourViews);
    QFETCH(int, activeView);
    QFETCH(QPointF, expected);
    PanelTheme theme;
    ThemePort::install(&theme);
    QmlSignalProxy* hub = QmlSignalProxy::getInstance();
    hub->fourViewsFlag = fourViews;
    hub->activeView = activeView;
    hub->firstViewW = 200;
    hub->firstViewH = 150;
    // Asked through the port rather than the view class, so the test also covers how the port
    // reaches the installed theme and the four-view state.
    const ViewStatePort* port = ViewStatePort::instance();
    QCOMPARE(port->adjustForToolPanel(QPointF(500, 400)), expected);
    hub->fourViewsFlag = false;
    ThemePort::install(nullptr);
}

void TestWindowOpPara::pickPositionText_data()
{
    QTest::addColumn<bool>("hovered");
    QTest::addColumn<bool>("supportMode");
    QTest::addColumn<QVector3D>("normal");
    QTest::addColumn<QString>("text");
    // Built from its code point, so the expected text does not depend on the encoding of this
    // source file.
    const QString degree = QString(QChar(0x00b0));
    QTest::newRow("nothing hovered") << false << false << QVector3D(0, 0, 1) << "";
    // Coordinates have three decimals. The normal points straight down here, but outside support
    // mode no angle is added.
    QTest::newRow("model mode") << true << false << QVector3D(0, 0, -1) << "XYZ:1.000 /-2.500 /3.125";
    QTest::newRow("support mode, face up") << true << true << QVector3D(0, 0.6f, 0.8f) << "XYZ:1.000 /-2.500 /3.125";
    // The angle appears only in support mode on a face looking down, and the prefix changes to
    // XYZa with it. A normal with z = -0.5 is acos(0.5) = 60 degrees away from straight down.
    QTest::newRow("support mode, overhang")
        << true << true << QVector3D(0, 0.8660254f, -0.5f) << "XYZa:1.000 /-2.500 /3.125/60.0" + degree;
}

void TestWindowOpPara::pickPositionText()
{
    QFETCH(bool, hovered);
    QFETCH(bool, supportMode);
    QFETCH(QVector3D, normal);
    QFETCH(QString, text);
    WindowOpPara* view = WindowOpPara::getInstance();
    view->isSupportMode = supportMode;
    HoverAnswer answer;
    answer.hovered = hovered;
    answer.point = QVector3D(1.0f, -2.5f, 3.125f);
    answer.normal = normal;
    // Emptied first so that an answer left from an earlier row cannot count as newer than this
    // one, whose move counter keeps its default.
    view->hover = HoverAnswer();
    view->takeHoverAnswer(answer);
    // Read by name through the meta-object, which is also how QML gets at it.
    QCOMPARE(view->property("s_currPickPosition").toString(), text);
    view->hover = HoverAnswer();
    view->isSupportMode = false;
}

void TestWindowOpPara::hoverAnswersKeepTheNewestMove_data()
{
    QTest::addColumn<quint64>("laterAnswersMove");
    QTest::addColumn<bool>("replaces");
    // The first answer is for the pointer's fifth move, over a model.
    QTest::newRow("an older move answered last") << quint64(4) << false;
    // An equal move number must replace the answer: the pointer stood still, but the newer frame
    // may show something else under it. Only a smaller number is turned away.
    QTest::newRow("the same move in a new frame") << quint64(5) << true;
    QTest::newRow("a later move") << quint64(6) << true;
}

// Frames answer where the pointer was at their synchronisation, and the
// answers come in after the pointer went on: the GUI thread keeps the answer
// for its newest move, whatever order they arrive in.
void TestWindowOpPara::hoverAnswersKeepTheNewestMove()
{
    QFETCH(quint64, laterAnswersMove);
    QFETCH(bool, replaces);
    WindowOpPara* view = WindowOpPara::getInstance();
    view->hover = HoverAnswer();
    QSignalSpy hoverChanged(view, &WindowOpPara::isHoverModel_Notify);
    HoverAnswer overModel;
    overModel.pointerMoves = 5;
    overModel.position = QPointF(120, 80);
    overModel.hovered = true;
    overModel.modelSerial = 7;
    overModel.point = QVector3D(1, 2, 3);
    // An answer over the background keeps the default members, not hovered and with model serial
    // 0, which the comparisons below expect once it has replaced the first.
    HoverAnswer overBackground;
    overBackground.pointerMoves = laterAnswersMove;
    overBackground.position = QPointF(300, 40);
    view->takeHoverAnswer(overModel);
    view->takeHoverAnswer(overBackground);
    // Copied so that the shared hover state can be reset before a comparison gets the chance to
    // return early.
    const HoverAnswer kept = view->hover;
    view->hover = HoverAnswer();
    QCOMPARE(kept.position, replaces ? QPointF(300, 40) : QPointF(120, 80));
    QCOMPARE(kept.hovered, !replaces);
    QCOMPARE(kept.modelSerial, replaces ? quint64(0) : quint64(7));
    // The first answer turns hovering on, which is one signal. A second answer that is accepted
    // turns it off, which makes two; a rejected one adds none.
    QCOMPARE(hoverChanged.count(), replaces ? 2 : 1);
}

void TestWindowOpPara::meshEditModeDropsFaceSetsWhenLeft()
{
    WindowOpPara* view = WindowOpPara::getInstance();
    MeshFaceSet* faces = MeshFaceSet::getInstance();
    // One empty set is enough, since only the length of the list is checked afterwards.
    faces->faceSets.emplace_back();
    QSignalSpy changed(view, &WindowOpPara::bModelEditModel_Notify);
    // Nothing in this test switches the mode on first: the call with false alone has to empty the
    // list and notify once.
    view->setModelEditMode(false);
    QVERIFY(!view->bModelEditModel);
    QVERIFY(faces->faceSets.empty());
    QCOMPARE(changed.count(), 1);
}

// The moc output is included below because the Q_OBJECT class is defined in this .cpp file and not
// in a header.
QTEST_MAIN(TestWindowOpPara)
#include "tst_WindowOpPara.moc"
