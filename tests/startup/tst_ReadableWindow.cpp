/*
 * Runs the program once with one scan file loaded, drives its menus like a user, and measures
 * colours, positions and pixels against fixed limits. The data functions hand over object names,
 * which open_() and close_() turn into a menu choice, a wait until the panel is fully shown, and a
 * click on its close button. Colour checks go through contrast(), which builds on luminance();
 * overlap checks compare rectangles from rectOf(), all in scene coordinates. The tests share that
 * one running program, so each puts away the panel or box it brought up before the next begins.
 */
#include <QColor>
#include <QDir>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <algorithm>
#include <cmath>

#include "app/RecentFileListModel.h"
#include "common/ProgramUnderTest.h"
#include "scene/LoadedFileListModel.h"
#include "ui/MyMessageDialog.h"
#include "view/WindowOpPara.h"

// What a user reads in the window, in the running program: the choice a
// combo box shows and a link stand out from their background, the rows of
// a list start at the left, and a tool panel opens beside the window's bars
// and controls instead of over them.
class TestReadableWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void combosAreReadable_data();
    void combosAreReadable();
    void linksAreReadable();
    void listRowsStartAtTheLeft_data();
    void listRowsStartAtTheLeft();
    void toolPanelsLeaveTheControlsFree_data();
    void toolPanelsLeaveTheControlsFree();
    void cleanupTestCase();

private:
    // Where a row's panel opens from and how it closes.
    static void addPanelColumns_();
    void open_(const QString& menu, const QString& entry, const QString& shown);
    void close_(const QString& shown, const QString& closeButton);
    static QColor colorOf(const QObject* item, const char* property);
    static double contrast(const QColor& a, const QColor& b);
    QRectF rectOf(const QString& name) const;

    ProgramUnderTest program{ProgramUnderTest::kShownSoon | ProgramUnderTest::Opaque};
};

namespace {

// A scan with one hole, for the check's findings.
const char* const kScanWithHole = "/usr/share/assimp/models/STL/sphereWithHole.stl";

// Relative luminance as WCAG defines it: 0 for black and 1 for white, since the three weights add
// up to 1. Alpha plays no part, so a translucent colour counts as if it were opaque.
double luminance(const QColor& colour)
{
    // Undoes the sRGB curve, because the weights below apply to linear light. A channel of 0.5
    // becomes about 0.214, not 0.5; the straight-line part covers the darkest values.
    const auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

// Names both colours in a failure message, so a failing ratio can be traced to the colours behind
// it.
QString describe(const QColor& text, const QColor& back)
{
    return QStringLiteral("%1 on %2").arg(text.name(), back.name());
}

} // namespace

// The scan must be in the scene and its progress gone before the first test, or a job still
// loading could get in the way of the menus and the pictures.
void TestReadableWindow::initTestCase()
{
    QVERIFY(program.start({QString::fromLatin1(kScanWithHole)}));
    QVERIFY(program.waitForModels(1));
    QVERIFY(program.waitProgressGone());
}

void TestReadableWindow::cleanupTestCase()
{
    program.shutdown();
}

// The contrast ratio of WCAG, from 1 for equal colours to 21 for black and white: (1 + 0.05) / (0
// + 0.05). Taking max and min makes the order of the arguments irrelevant. A grey with channels of
// 0.5 on white gives 1.05 / 0.264, about 3.98, which would fail the 4.5 asked of text here.
double TestReadableWindow::contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Reads a QML colour by its property name, so no C++ type of the item is needed. A null item gives
// an invalid QColor.
QColor TestReadableWindow::colorOf(const QObject* item, const char* property)
{
    return item ? item->property(property).value<QColor>() : QColor();
}

// The area an item or popup takes in the scene, so that rectangles of items with different parents
// can be compared. The name is tried as an item first and as a popup object second.
QRectF TestReadableWindow::rectOf(const QString& name) const
{
    QQuickItem* shown = program.item(name);
    // A popup is drawn by the item that holds its content.
    if (!shown)
        if (QObject* popup = program.object(name))
            if (auto* content = popup->property("contentItem").value<QQuickItem*>())
                shown = content->parentItem();
    // An empty rectangle stands for both "not found" and "not visible". A caller that needs the
    // item to be there has to check for emptiness itself.
    if (!shown || !shown->isVisible())
        return QRectF();
    return shown->mapRectToScene(QRectF(0, 0, shown->width(), shown->height()));
}

// The four columns that open_() and close_() work from. Data functions call this first and then
// add their own columns, so each row lists these four values before its extra ones.
void TestReadableWindow::addPanelColumns_()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("closeButton");
}

void TestReadableWindow::open_(const QString& menu, const QString& entry, const QString& shown)
{
    program.chooseFromMenu(menu, entry);
    QObject* panel = program.object(shown);
    QVERIFY2(panel, qPrintable(shown));
    // Being visible is not enough: a panel that is still fading in would give mixed colours in a
    // picture, so full opacity is awaited too.
    QTRY_VERIFY(panel->property("visible").toBool() && panel->property("opacity").toReal() == 1.0);
    QVERIFY(program.frames(2));
}

// Waits until the panel is really hidden, as the next row opens its own panel in the same program.
void TestReadableWindow::close_(const QString& shown, const QString& closeButton)
{
    program.click(program.item(closeButton));
    QTRY_VERIFY(!program.object(shown)->property("visible").toBool());
}

void TestReadableWindow::combosAreReadable_data()
{
    addPanelColumns_();
    QTest::addColumn<QString>("combo");
    QTest::newRow("hollow shell side") << "meshMenu" << "hollowItem" << "hollowPanel" << "hollowPanelClose"
                                       << "hollowSide";
    QTest::newRow("slicer preview picture") << "printerMenu" << "slicerOptionItem" << "slicerOptionDialog"
                                            << "slicerOptionDialogClose" << "slicerOptionView";
    QTest::newRow("settings graphics card") << "helpMenu" << "settingsItem" << "settingProDialog"
                                            << "settingProDialogClose" << "settingGraphicsCard";
}

// The chosen entry is text on the box's own field, at full strength.
void TestReadableWindow::combosAreReadable()
{
    QFETCH(QString, menu);
    QFETCH(QString, entry);
    QFETCH(QString, shown);
    QFETCH(QString, closeButton);
    QFETCH(QString, combo);
    // Selects what is on the plate before the panel opens. The wait lets the selection reach the
    // model list, since the menu choice alone does not prove it has.
    program.chooseFromMenu(QStringLiteral("editMenu"), QStringLiteral("selectAllItem"));
    QTRY_VERIFY(LoadedFileListModel::getInstance()->getSelectedModelNumber() > 0);
    open_(menu, entry, shown);
    QQuickItem* box = program.item(combo);
    QVERIFY(box);
    QVERIFY(box->isEnabled());
    auto* text = box->property("contentItem").value<QQuickItem*>();
    auto* field = box->property("background").value<QQuickItem*>();
    QVERIFY(text && field);
    // The contrast below compares the plain colour properties, which know nothing of item opacity.
    // Text faded to half strength would pass there, so it is ruled out here.
    QCOMPARE(text->opacity(), 1.0);
    const QColor ink = colorOf(text, "color");
    const QColor paper = colorOf(field, "color");
    QVERIFY2(contrast(ink, paper) >= 4.5, qPrintable(describe(ink, paper)));
    // Its arrow tells a user it opens: drawn as plainly as a graphic must be.
    const QImage shot = program.shot(QStringLiteral("readable-%1.png").arg(combo));
    auto* arrow = box->property("indicator").value<QQuickItem*>();
    QVERIFY(arrow && arrow->isVisible());
    // Items are measured in logical pixels and the picture in device pixels. At a ratio of 2, an
    // arrow of 10 x 10 at (100, 50) covers 20 x 20 picture pixels from (200, 100).
    const qreal ratio = shot.devicePixelRatio();
    const QRectF inScene = arrow->mapRectToScene(QRectF(0, 0, arrow->width(), arrow->height()));
    // Rounds outwards so that no partly covered pixel is lost, then clips to the picture so that
    // pixelColor() is never asked for a point outside it.
    const QRect where = QRectF(inScene.topLeft() * ratio, inScene.size() * ratio).toAlignedRect() & shot.rect();
    QVERIFY(!where.isEmpty());
    // Looks for the single strongest pixel. An average would be pulled down by the bare field
    // around the arrow and by its smoothed edges.
    double strongest = 0.0;
    for (int y = where.top(); y <= where.bottom(); ++y)
        for (int x = where.left(); x <= where.right(); ++x)
            strongest = std::max(strongest, contrast(shot.pixelColor(x, y), paper));
    QVERIFY2(strongest >= 3.0, qPrintable(QStringLiteral("arrow at most %1 against its field").arg(strongest)));
    close_(shown, closeButton);
}

// The links of the progress box and of the message box, on their panels.
void TestReadableWindow::linksAreReadable()
{
    WindowOpPara::getInstance()->setProgressText(
        QStringLiteral("Write successfully,<a href=\"%1\">open the folder</a>").arg(program.homePath("out")));
    QQuickItem* progress = program.item(QStringLiteral("progressText"));
    QVERIFY(progress);
    QTRY_VERIFY(progress->isVisible());
    // The text has no background of its own. The nearest ancestor with a radius property is taken
    // as the panel behind it, and its colour is the one the link is compared with.
    QQuickItem* toast = progress->parentItem();
    while (toast && !toast->property("radius").isValid())
        toast = toast->parentItem();
    QVERIFY(toast);
    const QColor link = colorOf(progress, "linkColor");
    const QColor toastColour = colorOf(toast, "color");
    QVERIFY2(contrast(link, toastColour) >= 4.5, qPrintable(describe(link, toastColour)));
    QVERIFY(program.frames(2));
    program.shot(QStringLiteral("readable-progress-link.png"));
    program.click(program.item(QStringLiteral("progressClose")));
    // The text has to be cleared by the close button before the message box is brought up through
    // the menu.
    QTRY_VERIFY(WindowOpPara::getInstance()->progressText.isEmpty());

    program.chooseFromMenu(QStringLiteral("fileMenu"), QStringLiteral("quitItem"));
    QTRY_VERIFY(MyMessageDialog::getInstance()->getVisible());
    // The message box is a window of its own, so its items are searched from its own content item
    // and not through the main window's scene.
    auto* box = program.window()->findChild<QQuickWindow*>(QStringLiteral("messageBox"));
    QVERIFY(box);
    QQuickItem* message = ProgramUnderTest::findInTree(box->contentItem(), QStringLiteral("messageText"));
    QVERIFY(message);
    const QColor boxLink = colorOf(message, "linkColor");
    QVERIFY2(contrast(boxLink, box->color()) >= 4.5, qPrintable(describe(boxLink, box->color())));
    // The grab further down reads the display, so the box has to be exposed and have drawn its
    // frames first.
    QVERIFY(QTest::qWaitForWindowExposed(box, kPatientWaitMs));
    QVERIFY(ProgramUnderTest::framesOf(box, 2));
    program.shot(QStringLiteral("readable-message-box.png"), box);
    // What the display shows of the box, not what the scene would draw: the
    // box is its panel colour to its last row, with no bright edge below.
    const QImage shot = box->screen()->grabWindow(box->winId()).toImage();
    // The grabbed picture is kept only when a snapshot folder is set; the check below runs either
    // way.
    const QString shots = qEnvironmentVariable("VOLMIRAX_TEST_SNAPSHOT_DIR");
    if (!shots.isEmpty())
        shot.save(QDir(shots).filePath(QStringLiteral("readable-message-box-screen.png")));
    const int bottom = shot.height() - 1;
    // Samples each seventh pixel of the bottom row. A ratio below 1.5 leaves room for slight
    // shading, while a white pixel fails on any panel with a luminance of 0.65 or less: 1.05 /
    // 0.70 = 1.5.
    for (int x = 0; x < shot.width(); x += 7)
        QVERIFY2(contrast(shot.pixelColor(x, bottom), box->color()) < 1.5,
                 qPrintable(QStringLiteral("%1 at x %2").arg(shot.pixelColor(x, bottom).name()).arg(x)));
    // Cancels the question that the quit entry raised, since later tests still need the program
    // running.
    program.answerMessageBox(MyMessageDialog::getInstance()->getMessage(), "messageCancel");
}

void TestReadableWindow::listRowsStartAtTheLeft_data()
{
    addPanelColumns_();
    QTest::addColumn<QString>("row");
    QTest::newRow("recent files") << "fileMenu" << "recentItem" << "lastOpenedDialog" << "lastOpenedDialogClose"
                                  << "recentFile0";
    QTest::newRow("check tree") << "meshMenu" << "checkModelItem" << "repairDialog" << "repairDialogClose"
                                << "repairBranch0";
}

void TestReadableWindow::listRowsStartAtTheLeft()
{
    QFETCH(QString, menu);
    QFETCH(QString, entry);
    QFETCH(QString, shown);
    QFETCH(QString, closeButton);
    QFETCH(QString, row);
    // The recent files row looks for the first entry, which exists only once the list has been
    // filled.
    QTRY_VERIFY(RecentFileListModel::getInstance()->rowCount() > 0);
    open_(menu, entry, shown);
    // The check's findings replace the tree's rows when its job ends, and the
    // rows shown until then are destroyed: look the row up after that.
    QVERIFY(program.waitProgressGone());
    // A QPointer turns null when its item is destroyed, so the polling conditions can test it
    // again on each try. The row is also looked up anew each time, which picks up a replacement.
    QPointer<QQuickItem> button;
    QTRY_VERIFY((button = program.item(row)) && button->isVisible() && button->width() > 0);
    QPointer<QQuickItem> content = ProgramUnderTest::findInTree(button, QStringLiteral("buttonContent"));
    QVERIFY(content);
    // Narrower than its row, so where it starts tells its alignment.
    QTRY_VERIFY(button && content && content->width() > 0 && content->width() < button->width() * 0.8);
    // The start of the content in the row's own coordinates. Content 100 wide centred in a row of
    // 300 would start at 100 and fail; up to 12 counts as left.
    const QPointF start = content->mapToItem(button, QPointF(0, 0));
    QVERIFY2(start.x() <= 12.0, qPrintable(QStringLiteral("starts at %1 of %2").arg(start.x()).arg(button->width())));
    QVERIFY(program.frames(2));
    program.shot(QStringLiteral("readable-%1.png").arg(row));
    close_(shown, closeButton);
}

// Rows with overList set to false must keep clear of the side panels as well as the other
// controls.
void TestReadableWindow::toolPanelsLeaveTheControlsFree_data()
{
    addPanelColumns_();
    // The mesh tools work on the middle of the view, and the menus' other
    // panels open where they do: they may lie over the model list instead.
    QTest::addColumn<bool>("overList");
    QTest::newRow("mesh tools") << "meshMenu" << "meshToolsItem" << "meshEditPanel" << "meshEditPanelClose" << true;
    QTest::newRow("sculpt") << "meshMenu" << "sculptItem" << "sculptPanel" << "sculptPanelClose" << true;
    QTest::newRow("check model") << "meshMenu" << "checkModelItem" << "repairDialog" << "repairDialogClose"
                                 << false;
    QTest::newRow("auto orientation") << "supportsMenu" << "autoOrientDialogItem" << "autoOrientationDialog"
                                      << "autoOrientationDialogClose" << false;
    QTest::newRow("tag designer") << "meshMenu" << "tagDesignerItem" << "tagDesignerPanel" << "tagDesignerClose"
                                  << true;
    QTest::newRow("plugins") << "printerMenu" << "pluginsItem" << "pluginPanel" << "pluginCloseButton" << true;
    QTest::newRow("layout settings") << "layoutMenuButton" << "layoutSettings" << "layoutSettingsPanel"
                                     << "layoutSettingsClose" << true;
}

void TestReadableWindow::toolPanelsLeaveTheControlsFree()
{
    QFETCH(QString, menu);
    QFETCH(QString, entry);
    QFETCH(QString, shown);
    QFETCH(QString, closeButton);
    QFETCH(bool, overList);
    open_(menu, entry, shown);
    // Opening a panel can start a job, as the model check does, so its place is measured after the
    // progress has gone.
    QVERIFY(program.waitProgressGone());
    const QRectF panel = rectOf(shown);
    // An empty rectangle intersects nothing, so a panel that was not found would otherwise pass
    // every check below.
    QVERIFY(!panel.isEmpty());
    for (const char* control : {"dockBar", "sidePanels", "viewSwitch", "visibleHeightBar"}) {
        if (overList && QLatin1String(control) == QLatin1String("sidePanels"))
            continue;
        const QRectF taken = rectOf(QString::fromLatin1(control));
        // Panels may touch a control edge to edge, as intersects() needs a shared area. A control
        // that is not visible has an empty rectangle and so blocks nothing.
        QVERIFY2(!panel.intersects(taken),
                 qPrintable(QStringLiteral("%1 (%2, %3 %4 x %5) over %6 (%7, %8 %9 x %10)")
                                .arg(shown)
                                .arg(panel.x())
                                .arg(panel.y())
                                .arg(panel.width())
                                .arg(panel.height())
                                .arg(QString::fromLatin1(control))
                                .arg(taken.x())
                                .arg(taken.y())
                                .arg(taken.width())
                                .arg(taken.height())));
    }
    program.shot(QStringLiteral("readable-%1.png").arg(shown));
    close_(shown, closeButton);
}

// The class with Q_OBJECT is declared in this source file, so the moc output has to be included
// after it.
QTEST_MAIN(TestReadableWindow)
#include "tst_ReadableWindow.moc"
