#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include "app/RecentFileListModel.h"
#include "common/ProgramUnderTest.h"
#include "core/ModelSet.h"
#include "platform/PcInfo.h"
#include "scene/LoadedFileListModel.h"
#include "ui/DialogManage.h"
#include "view/WindowOpPara.h"

// Every dialog of the main window as a user opens it: from its menu entry
// (or the link of a message), shown over the window, and closed again with
// its close button.
class TestToolDialogsWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void menuOpensTheDialog_data();
    void menuOpensTheDialog();
    void dialogDragsByItsTitleAndClosesOnEscape_data();
    void dialogDragsByItsTitleAndClosesOnEscape();
    void floatingDialogDragsOntoAClosedOnesPlace();
    void addPrinterDialogKeepsTheWindowOff();
    void aboutShowsThisComputer();
    void slicingTimeLinkOpensTheSlicerOptions();
    void recentFilesOpenAFile();
    void cleanupTestCase();

private:
    ProgramUnderTest program{ProgramUnderTest::kShownSoon | ProgramUnderTest::Opaque};
};

void TestToolDialogsWindow::initTestCase()
{
    QVERIFY(program.start({VOLMIRAX_FIXTURES "/sample.stl"}));
    QVERIFY(program.waitForModels(1));
    QVERIFY(program.waitIdle());
    // Copy and hollow work on the selection.
    program.chooseFromMenu(QStringLiteral("editMenu"), QStringLiteral("selectAllItem"));
    QTRY_VERIFY(LoadedFileListModel::getInstance()->getSelectedModelNumber() > 0);
}

void TestToolDialogsWindow::cleanupTestCase()
{
    program.shutdown();
}

void TestToolDialogsWindow::menuOpensTheDialog_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("close");
    QTest::newRow("recent files") << "fileMenu" << "recentItem" << "lastOpenedDialog" << "lastOpenedDialogClose";
    QTest::newRow("copy") << "editMenu" << "copyItem" << "copyDialog" << "copyDialogClose";
    QTest::newRow("visibility") << "viewMenu" << "visibilityItem" << "visibilityOptionDialog"
                                << "visibilityOptionDialogClose";
    QTest::newRow("hollow") << "meshMenu" << "hollowItem" << "hollowPanel" << "hollowPanelClose";
    QTest::newRow("check model") << "meshMenu" << "checkModelItem" << "repairDialog" << "repairDialogClose";
    QTest::newRow("multi-profile") << "printerMenu" << "multiProfileItem" << "multiProfileDialog"
                                   << "multiProfileDialogClose";
    QTest::newRow("print time") << "printerMenu" << "printTimeItem" << "printTimeDialog" << "printTimeDialogClose";
    QTest::newRow("slicer options") << "printerMenu" << "slicerOptionItem" << "slicerOptionDialog"
                                    << "slicerOptionDialogClose";
    QTest::newRow("translation") << "languageMenu" << "fixTranslationItem" << "editPoDialog" << "editPoDialogClose";
    QTest::newRow("settings") << "helpMenu" << "settingsItem" << "settingProDialog" << "settingProDialogClose";
    QTest::newRow("shortcuts") << "helpMenu" << "shortcutItem" << "shortcutDialog" << "shortcutDialogClose";
    QTest::newRow("debug") << "helpMenu" << "debugUiItem" << "debugUi" << "debugUiClose";
    QTest::newRow("about") << "helpMenu" << "aboutItem" << "aboutDialog" << "aboutDialogClose";
}

void TestToolDialogsWindow::menuOpensTheDialog()
{
    QFETCH(QString, menu);
    QFETCH(QString, entry);
    QFETCH(QString, dialog);
    QFETCH(QString, close);
    program.chooseFromMenu(menu, entry);
    QQuickItem* shown = program.item(dialog);
    QVERIFY2(shown, qPrintable(dialog));
    QTRY_VERIFY(shown->isVisible() && shown->width() > 0);
    QVERIFY(program.frames(2));
    program.shot(QStringLiteral("dialog-%1.png").arg(dialog));
    program.click(program.item(close));
    QTRY_VERIFY(!shown->isVisible());
}

void TestToolDialogsWindow::dialogDragsByItsTitleAndClosesOnEscape_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("dialog");
    QTest::newRow("multi-profile") << "printerMenu" << "multiProfileItem" << "multiProfileDialog";
    QTest::newRow("shortcuts") << "helpMenu" << "shortcutItem" << "shortcutDialog";
    QTest::newRow("about") << "helpMenu" << "aboutItem" << "aboutDialog";
    QTest::newRow("copy") << "editMenu" << "copyItem" << "copyDialog";
    // One of the view's floating windows, placed by the window manager of the view.
    QTest::newRow("check model") << "meshMenu" << "checkModelItem" << "repairDialog";
    // Opened by a button of the printer row, over the whole window and modal.
    QTest::newRow("add printer") << "" << "addPrinterButton" << "addPrinterDialog";
    // The menus' panels, which open over the view from the top bar.
    QTest::newRow("mesh tools") << "meshMenu" << "meshToolsItem" << "meshEditPanel";
    QTest::newRow("sculpt") << "meshMenu" << "sculptItem" << "sculptPanel";
    QTest::newRow("tag designer") << "meshMenu" << "tagDesignerItem" << "tagDesignerPanel";
    QTest::newRow("plugins") << "printerMenu" << "pluginsItem" << "pluginPanel";
    QTest::newRow("layout settings") << "layoutMenuButton" << "layoutSettings" << "layoutSettingsPanel";
}

// Pressed on its title and dragged, the dialog follows the mouse; Escape
// then closes it, with the keys where the dialog left them.
void TestToolDialogsWindow::dialogDragsByItsTitleAndClosesOnEscape()
{
    QFETCH(QString, menu);
    QFETCH(QString, entry);
    QFETCH(QString, dialog);
    if (menu.isEmpty())
        program.click(program.item(entry));
    else
        program.chooseFromMenu(menu, entry);
    QQuickItem* shown = program.item(dialog);
    QVERIFY2(shown, qPrintable(dialog));
    QTRY_VERIFY(shown->isVisible() && shown->width() > 0);
    QVERIFY(program.frames(2));
    QQuickItem* title = program.item(dialog + QStringLiteral("Title"));
    QVERIFY(title);
    QQuickWindow* window = program.window();
    const QPointF before = shown->mapToScene(QPointF(0, 0));
    const QPoint grip = title->mapToScene(QPointF(title->width() / 3, title->height() / 2)).toPoint();
    // Towards the middle of the window, so that no edge stops it; a panel
    // nearly as tall as the window has only the room left beside it.
    const QPoint middle(window->width() / 2, window->height() / 2);
    const auto towardsMiddle = [](qreal start, qreal size, qreal room, int step, bool forward) {
        const int free = int(forward ? room - start - size : start);
        return (forward ? 1 : -1) * qMin(step, qMax(0, free));
    };
    const QPoint by(towardsMiddle(before.x(), shown->width(), window->width(), 150, grip.x() < middle.x()),
                    towardsMiddle(before.y(), shown->height(), window->height(), 100, grip.y() < middle.y()));
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, grip);
    for (int step = 1; step <= 10; ++step)
        QTest::mouseMove(window, grip + by * step / 10);
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, grip + by);
    // A floating window may snap to an edge or step off another one.
    const double share = dialog == QLatin1String("repairDialog") ? 0.5 : 0.9;
    auto followed = [&] {
        const QPointF moved = shown->mapToScene(QPointF(0, 0)) - before;
        return moved.x() * by.x() >= share * by.x() * by.x() && moved.y() * by.y() >= share * by.y() * by.y();
    };
    QTRY_VERIFY2(followed(),
                 qPrintable(QStringLiteral("from (%1, %2) to (%3, %4)")
                                .arg(before.x())
                                .arg(before.y())
                                .arg(shown->mapToScene(QPointF(0, 0)).x())
                                .arg(shown->mapToScene(QPointF(0, 0)).y())));
    QVERIFY(program.frames(2));
    program.shot(QStringLiteral("dialog-dragged-%1.png").arg(dialog));
    // Test programs beside this one share the display; keys reach the focus
    // item only in the active window.
    if (!window->isActive()) {
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window, kPatientWaitMs));
    }
    QTest::keyClick(window, Qt::Key_Escape);
    QTRY_VERIFY(!shown->isVisible());
}

// The debug panel opened and closed again, the model check dragged by its
// title to where that panel stood: it goes there, as nothing stands there now.
void TestToolDialogsWindow::floatingDialogDragsOntoAClosedOnesPlace()
{
    program.chooseFromMenu(QStringLiteral("helpMenu"), QStringLiteral("debugUiItem"));
    QQuickItem* closed = program.item(QStringLiteral("debugUi"));
    QVERIFY(closed);
    QTRY_VERIFY(closed->isVisible() && closed->height() > 0);
    QVERIFY(program.frames(2));
    const QRectF stood(closed->mapToScene(QPointF(0, 0)), QSizeF(closed->width(), closed->height()));
    program.click(program.item(QStringLiteral("debugUiClose")));
    QTRY_VERIFY(!closed->isVisible());

    program.chooseFromMenu(QStringLiteral("meshMenu"), QStringLiteral("checkModelItem"));
    QQuickItem* shown = program.item(QStringLiteral("repairDialog"));
    QVERIFY(shown);
    QTRY_VERIFY(shown->isVisible() && shown->width() > 0);
    QVERIFY(program.frames(2));
    QQuickItem* title = program.item(QStringLiteral("repairDialogTitle"));
    QVERIFY(title);
    // Well inside the closed panel's place, away from the edges a floating
    // window snaps to.
    const QPoint target = (stood.topLeft() + QPointF(stood.width() / 4, stood.height() / 4)).toPoint();
    const QPoint grip = title->mapToScene(QPointF(title->width() / 3, title->height() / 2)).toPoint();
    const QPoint by = target - shown->mapToScene(QPointF(0, 0)).toPoint();
    QQuickWindow* window = program.window();
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, grip);
    for (int step = 1; step <= 10; ++step)
        QTest::mouseMove(window, grip + by * step / 10);
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, grip + by);
    const auto at = [&] { return shown->mapToScene(QPointF(0, 0)).toPoint(); };
    QTRY_VERIFY2((at() - target).manhattanLength() <= 4,
                 qPrintable(QStringLiteral("at (%1, %2), not (%3, %4)")
                                .arg(at().x())
                                .arg(at().y())
                                .arg(target.x())
                                .arg(target.y())));
    QVERIFY(program.frames(2));
    program.shot(QStringLiteral("dialog-dragged-onto-closed.png"));
    program.click(program.item(QStringLiteral("repairDialogClose")));
    QTRY_VERIFY(!shown->isVisible());
}

// The printer catalogue is modal: a press beside it closes it and reaches
// nothing under it, not even the menus of the top bar.
void TestToolDialogsWindow::addPrinterDialogKeepsTheWindowOff()
{
    program.click(program.item(QStringLiteral("addPrinterButton")));
    QQuickItem* dialog = program.item(QStringLiteral("addPrinterDialog"));
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->isVisible() && dialog->width() > 0);
    QVERIFY(program.frames(2));
    // The window's keys wait while the dialog is open.
    QObject* undo = program.window()->findChild<QObject*>(QStringLiteral("undoShortcut"));
    QVERIFY(undo);
    QSignalSpy undone(undo, SIGNAL(activated()));
    QTest::keyClick(program.window(), Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(program.frames(2));
    QCOMPARE(undone.count(), 0);
    QQuickItem* fileTitle = program.item(QStringLiteral("fileMenu"));
    QVERIFY(fileTitle);
    QObject* fileMenu = fileTitle->property("menu").value<QObject*>();
    QVERIFY(fileMenu);
    const QPointF onTitle = fileTitle->mapToScene(QPointF(fileTitle->width() / 2, fileTitle->height() / 2));
    QTest::mouseClick(program.window(), Qt::LeftButton, Qt::NoModifier, onTitle.toPoint());
    QTRY_VERIFY(!dialog->isVisible());
    QVERIFY(!fileMenu->property("visible").toBool());
    QTest::keyClick(program.window(), Qt::Key_Z, Qt::ControlModifier);
    QTRY_COMPARE(undone.count(), 1);
}

void TestToolDialogsWindow::aboutShowsThisComputer()
{
    program.chooseFromMenu(QStringLiteral("helpMenu"), QStringLiteral("aboutItem"));
    QQuickItem* text = program.item(QStringLiteral("aboutText"));
    QVERIFY(text);
    QTRY_VERIFY(text->isVisible());
    const QString shown = text->property("text").toString();
    QVERIFY2(shown.contains(QStringLiteral("Device Id:") + PcInfo::getInstance()->getDeviceId()), qPrintable(shown));
    QVERIFY2(shown.contains(PcInfo::getDeviceType()), qPrintable(shown));
    for (const QString& card : PcInfo::getInstance()->getGraphicCardNames())
        QVERIFY2(shown.contains(card), qPrintable(card));
    program.click(program.item(QStringLiteral("aboutDialogClose")));
    QTRY_VERIFY(!text->isVisible());
}

// A long slicing run offers faster options through a link in its message.
void TestToolDialogsWindow::slicingTimeLinkOpensTheSlicerOptions()
{
    WindowOpPara::getInstance()->setProgressText(
        QStringLiteral("<a href=\"@CMD:SHOW_SLICER_OPTION\">Is the slicing time too long?</a>"));
    QQuickItem* label = program.item(QStringLiteral("progressText"));
    QVERIFY(label);
    QTRY_VERIFY(label->isVisible() && label->width() > 0);
    QVERIFY(program.frames(2));
    const QPointF onLink = label->mapToScene(QPointF(12, label->height() / 2));
    QTest::mouseClick(program.window(), Qt::LeftButton, Qt::NoModifier, onLink.toPoint());
    QQuickItem* options = program.item(QStringLiteral("slicerOptionDialog"));
    QTRY_VERIFY(options->isVisible());
    QVERIFY(DialogManage::getInstance()->getDialogSlicerOptionVisible());
    program.click(program.item(QStringLiteral("slicerOptionDialogClose")));
    QTRY_VERIFY(!options->isVisible());
}

// The recent list holds the file opened at start; the examples come with
// the program. A click on an example opens it.
void TestToolDialogsWindow::recentFilesOpenAFile()
{
    QTRY_VERIFY(RecentFileListModel::getInstance()->rowCount() > 0);
    program.chooseFromMenu(QStringLiteral("fileMenu"), QStringLiteral("recentItem"));
    QQuickItem* dialog = program.item(QStringLiteral("lastOpenedDialog"));
    QTRY_VERIFY(dialog->isVisible());
    QVERIFY(program.item(QStringLiteral("recentFile0")));
    QQuickItem* example = program.item(QStringLiteral("example0"));
    QVERIFY2(example, "no example is shipped");
    QVERIFY(program.frames(2));
    program.shot(QStringLiteral("dialog-recent.png"));
    const int before = ProgramUnderTest::liveModels();
    program.click(example);
    QVERIFY(program.waitForModels(before + 1));
    QTRY_VERIFY(!dialog->isVisible());
}

QTEST_MAIN(TestToolDialogsWindow)
#include "tst_ToolDialogsWindow.moc"
