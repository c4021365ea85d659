#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QUrl>

#include <functional>

#include "app/GlobalPara.h"
#include "app/IconContainerManage.h"
#include "app/MultiProfileModel.h"
#include "common/MeshCorners.h"
#include "common/ProgramUnderTest.h"
#include "core/DebugLineList.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "platform/FileManagerReveal.h"
#include "scene/CurrentModelPara.h"
#include "scene/LoadedFileListModel.h"
#include "settings/ConfigSet.h"
#include "settings/CurrentMachinePara.h"
#include "settings/MaskSettingListModel.h"
#include "ui/DialogManage.h"
#include "view/WindowOpPara.h"

// Takes the addresses the program hands to the desktop, so that no test
// starts a browser or a file manager.
class DesktopAddresses : public QObject
{
    Q_OBJECT
public:
    // In order of arrival. The list grows across slots, so a test clears it or counts from a size
    // it has noted.
    QList<QUrl> opened;
public slots:
    // Called by its name: setUrlHandler is given the text "open", so the slot's name and that text
    // have to change together.
    void open(const QUrl& url) { opened << url; }
};

// The application shell's commands and settings as a user reaches them:
// the Tools menu of the command groups, the dialogs behind their flags, the
// settings dialog, the multi-profile rows and the preview's colours.
class TestShellRoadsWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void toolsMenuShowsEveryGroup_data();
    void toolsMenuShowsEveryGroup();
    void mergeExportWritesTheSelection();
    void sectionExportWritesEachModel();
    void factorySettingAsksFirst();
    void entryOpensItsDialog_data();
    void entryOpensItsDialog();
    void editMeshCommandOpensTheMeshTools();
    void helpOpensOnlyWhenClicked();
    void orientationDialogTurnsTheModel();
    void suspendedSupportDialogRunsTheDetection();
    void maskDialogWritesThePicture();
    void refusedGraphicsQualityKeepsTheStoredValue();
    void chosenBackupFolderTakesEffect();
    void supportModelCentreIsASetting();
    void byModelRowsNameTheirModels();
    void profileBoxListsThePrinterProfiles_data();
    void profileBoxListsThePrinterProfiles();
    void previewColoursRecolourTheLayer();
    void cleanupTestCase();

private:
    // These helpers wait until the item they click has a size on screen or the dialog is shown. A
    // failed check inside one of them returns from the helper alone, not from the test that called
    // it.
    void chooseCommand_(const QString& group, const QString& itemId);
    void chooseInCombo_(QQuickItem* combo, const QString& text);
    void openDialog_(const QString& menu, const QString& entry, const QString& dialog);
    void closeDialog_(const QString& dialog);

    ProgramUnderTest program{ProgramUnderTest::kShownSoon | ProgramUnderTest::Opaque};
    DesktopAddresses desktop;
    QStringList revealed;
};

namespace {
// A button by its text, or by the text its content item shows (the entries
// of a combo box's list).
QQuickItem* buttonWithText(QQuickItem* root, const QString& text)
{
    // Goes depth first and tests a child before its own children, so of several buttons with the
    // same text the first in item order is returned, or null when there is none.
    for (QQuickItem* child : root->childItems()) {
        // The class is asked for by name, which needs no private Qt Quick header.
        if (child->inherits("QQuickAbstractButton")) {
            auto* content = child->property("contentItem").value<QQuickItem*>();
            if (child->property("text").toString() == text || (content && content->property("text").toString() == text))
                return child;
        }
        if (QQuickItem* found = buttonWithText(child, text))
            return found;
    }
    return nullptr;
}
} // namespace

void TestShellRoadsWindow::initTestCase()
{
    // Set before the program starts, so that nothing it hands over during the start reaches the
    // real desktop.
    for (const char* scheme : {"file", "http", "https"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &desktop, "open");
    FileManagerReveal::standIn = [this](const QString& path) {
        revealed << path;
        // Reports success, so the program takes the path as shown.
        return true;
    };
    QVERIFY(program.start({VOLMIRAX_FIXTURES "/sample.stl"}));
    QVERIFY(program.waitForModels(1));
    QVERIFY(program.waitIdle());
    program.chooseFromMenu(QStringLiteral("editMenu"), QStringLiteral("selectAllItem"));
    // Merge export writes the selection and other commands work on the current model, so the tests
    // below need the model selected.
    QTRY_VERIFY(LoadedFileListModel::getInstance()->getSelectedModelNumber() > 0);
}

void TestShellRoadsWindow::cleanupTestCase()
{
    // The program goes first: while it is running it may still hand over an address or a path.
    program.shutdown();
    // The stored function holds a pointer to this test object and must not outlive it.
    FileManagerReveal::standIn = nullptr;
    for (const char* scheme : {"file", "http", "https"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

void TestShellRoadsWindow::chooseCommand_(const QString& group, const QString& itemId)
{
    // "Start" gives "commands_StartEntry" and "Setting/Help" gives "commands_Setting/HelpEntry".
    // The group's entry opens the list in which the command is then looked up, as "command_saveAs"
    // for instance.
    program.chooseFromMenu(QStringLiteral("commandsMenu"), QStringLiteral("commands_%1Entry").arg(group));
    QQuickItem* entry = program.item(QStringLiteral("command_") + itemId);
    QVERIFY2(entry, qPrintable(itemId));
    // Full opacity means that the menu has finished fading in; a click before that could come too
    // early to count.
    QTRY_VERIFY(entry->isVisible() && entry->width() > 0 && entry->opacity() == 1.0);
    program.click(entry);
}

void TestShellRoadsWindow::chooseInCombo_(QQuickItem* combo, const QString& text)
{
    QVERIFY(combo);
    program.click(combo);
    // A Qt Quick popup is not an item, so it is reached as a plain QObject and asked for its state
    // through properties.
    QObject* popup = combo->property("popup").value<QObject*>();
    QVERIFY(popup);
    QTRY_VERIFY(popup->property("opened").toBool());
    QQuickItem* list = popup->property("contentItem").value<QQuickItem*>();
    QVERIFY(list);
    QQuickItem* entry = nullptr;
    // The list may create its entries after the popup has opened, so the search is repeated inside
    // the wait. A width above 0 means that the entry is laid out and can be clicked.
    QTRY_VERIFY((entry = buttonWithText(list, text)) != nullptr && entry->width() > 0);
    program.click(entry);
    // While it closes, the popup still lies over the dialog and could take the next click.
    QTRY_VERIFY(!popup->property("opened").toBool());
}

void TestShellRoadsWindow::openDialog_(const QString& menu, const QString& entry, const QString& dialog)
{
    program.chooseFromMenu(menu, entry);
    // Looked up after the menu choice, so a dialog that is first created when it opens is found
    // too.
    QQuickItem* shown = program.item(dialog);
    QVERIFY2(shown, qPrintable(dialog));
    QTRY_VERIFY(shown->isVisible() && shown->width() > 0);
    // The menu's closing transition still takes clicks.
    QVERIFY(program.frames(2));
}

void TestShellRoadsWindow::closeDialog_(const QString& dialog)
{
    // Relies on a naming rule: the close button of "maskSettingDialog" is called
    // "maskSettingDialogClose". A dialog that breaks the rule cannot be closed through this
    // helper.
    program.click(program.item(dialog + QStringLiteral("Close")));
    QTRY_VERIFY(!program.item(dialog)->isVisible());
}

void TestShellRoadsWindow::toolsMenuShowsEveryGroup_data()
{
    QTest::addColumn<QString>("group");
    // One row per group the program itself names, so a new group is tested without a change here.
    for (const QString& id : IconContainerManage::containerIds())
        QTest::newRow(qPrintable(id)) << id;
}

// Each group lists its commands in the user's order, under their titles.
void TestShellRoadsWindow::toolsMenuShowsEveryGroup()
{
    QFETCH(QString, group);
    program.chooseFromMenu(QStringLiteral("commandsMenu"), QStringLiteral("commands_%1Entry").arg(group));
    const QList<IconItem>* commands = IconContainerManage::getInstance()->container(group);
    // An empty group would skip the loop and leave previous null for the last check.
    QVERIFY(commands && !commands->isEmpty());
    QQuickItem* previous = nullptr;
    for (const IconItem& command : *commands) {
        QQuickItem* entry = program.item(QStringLiteral("command_") + command.itemId);
        QVERIFY2(entry, qPrintable(command.itemId));
        QTRY_VERIFY(entry->isVisible() && entry->width() > 0 && entry->opacity() == 1.0);
        QCOMPARE(entry->property("text").toString(), command.rawText);
        // Heights are compared in scene coordinates, as the entries need not share a parent. Each
        // entry has to lie strictly below the one before it, which proves the order and not just
        // the presence.
        if (previous)
            QVERIFY(entry->mapToScene(QPointF()).y() > previous->mapToScene(QPointF()).y());
        previous = entry;
    }
    // The slash in a group name would be taken for a folder: "Setting/Help" is saved as
    // "tools-Setting-Help.png".
    program.shot(QStringLiteral("tools-%1.png").arg(QString(group).replace('/', '-')));
    program.dismissMenu();
    // Here previous is the last command of the group. The next row opens the same menu, so this
    // one has to be gone first.
    QTRY_VERIFY(!previous->isVisible());
}

// "Merge Export" writes the selected models into the one file chosen.
void TestShellRoadsWindow::mergeExportWritesTheSelection()
{
    const QString path = program.homePath(QStringLiteral("merged.stl"));
    // The answer has to be in place before the command runs, because the command is what asks for
    // the file.
    ProgramUnderTest::answerFileDialogWith(path);
    chooseCommand_(QStringLiteral("Start"), QStringLiteral("saveAs"));
    // A binary STL: 80 bytes of header, the count, then 50 bytes a face.
    QTRY_VERIFY(QFileInfo(path).size() > 84 + 50);
    // The size can pass the limit while the export is still writing, so the next test waits for
    // the job to end.
    QVERIFY(program.waitIdle());
}

// "Section Export" writes one file per model, named after the model.
void TestShellRoadsWindow::sectionExportWritesEachModel()
{
    const QString path = program.homePath(QStringLiteral("parts.stl"));
    ProgramUnderTest::answerFileDialogWith(path);
    chooseCommand_(QStringLiteral("Start"), QStringLiteral("exportParts"));
    // The program has the one model from the start, so index 0 is the model that is exported.
    Model* model = ModelSet::getInstance()->modelAt(0);
    // The chosen name serves as a stem: "parts.stl" with a model named "sample.stl" gives
    // "parts_sample_0.stl". completeBaseName cuts off the last suffix alone, so "a.b.stl" would
    // give "a.b".
    const QString part = program.homePath(
        QStringLiteral("parts_%1_0.stl").arg(QFileInfo(model->_m_name).completeBaseName()));
    // A file that does not exist yet has size 0, so the wait covers its creation too. 84 + 50 =
    // 134 bytes would be a file with a single face; the test asks for more.
    QTRY_VERIFY2(QFileInfo(part).size() > 84 + 50, qPrintable(part));
    // The chosen path itself must not be written, or a merged file would lie beside the parts.
    QVERIFY(!QFileInfo::exists(path));
    QVERIFY(program.waitIdle());
}

// Restoring the factory settings asks first; refused, nothing changes.
void TestShellRoadsWindow::factorySettingAsksFirst()
{
    // Stored as a marker: were the settings restored in spite of the refusal, this entry would not
    // be expected to survive as "7".
    ConfigSet::getInstance()->setGlobalConfParaS(QStringLiteral("platformGridSpacing"), QStringLiteral("7"));
    chooseCommand_(QStringLiteral("Setting/Help"), QStringLiteral("factorySetting"));
    // The box is recognised by its full text, so a change of wording in the program has to be made
    // here as well.
    program.answerMessageBox(QStringLiteral("The operation will restore all the setting. Do you want to continue?"),
                             QStringLiteral("messageNo"));
    QCOMPARE(ConfigSet::getInstance()->getGlobalConfParaS(QStringLiteral("platformGridSpacing"), QString()),
             QStringLiteral("7"));
    // The refusal must not clear the scene either.
    QCOMPARE(ModelSet::getInstance()->count(), 1);
}

void TestShellRoadsWindow::entryOpensItsDialog_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("dialog");
    // A row names either a menu or a group, with the other left empty; the test takes its road
    // from that.
    QTest::newRow("stitch triangle") << "" << "Repair" << "StitchTriangle" << "stitchTriangleDialog";
    QTest::newRow("delete pointed triangle") << "" << "Repair" << "DeletePointedTriangle"
                                             << "deletePointedTrianglesDialog";
    QTest::newRow("technical support") << "" << "Setting/Help" << "technicalSupport" << "technicalSupportDialog";
    QTest::newRow("orientation options") << "supportsMenu" << "" << "autoOrientDialogItem" << "autoOrientationDialog";
    QTest::newRow("suspended support") << "supportsMenu" << "" << "suspendedSupportItem" << "suspendedSupportDialog";
    QTest::newRow("mask picture") << "printerMenu" << "" << "maskPictureItem" << "maskSettingDialog";
}

void TestShellRoadsWindow::entryOpensItsDialog()
{
    QFETCH(QString, menu);
    QFETCH(QString, group);
    QFETCH(QString, entry);
    QFETCH(QString, dialog);
    // An empty menu name leads through the Tools menu's command groups, any other straight through
    // that menu.
    if (menu.isEmpty())
        chooseCommand_(group, entry);
    else
        program.chooseFromMenu(menu, entry);
    QQuickItem* shown = program.item(dialog);
    QVERIFY2(shown, qPrintable(dialog));
    QTRY_VERIFY(shown->isVisible() && shown->width() > 0);
    // The menu that led here may still be closing and would take the click on the close button.
    QVERIFY(program.frames(2));
    program.shot(QStringLiteral("dialog-%1.png").arg(dialog));
    closeDialog_(dialog);
}

// The mesh tools are a panel of their own (a popup), not one of the dialogs
// above: "Edit Mesh" opens them as Mesh > Mesh tools… does.
void TestShellRoadsWindow::editMeshCommandOpensTheMeshTools()
{
    chooseCommand_(QStringLiteral("Prepare"), QStringLiteral("editMesh"));
    // The panel is recognised by one of its buttons: it counts as open while the button is visible
    // with a width, and as closed once it is hidden.
    QQuickItem* reduce = program.item(QStringLiteral("reduceFaces"));
    QVERIFY(reduce);
    QTRY_VERIFY(reduce->isVisible() && reduce->width() > 0);
    program.click(program.item(QStringLiteral("meshEditPanelClose")));
    QTRY_VERIFY(!reduce->isVisible());
    // The command must not raise the flag of the mesh dialog as well, or two views would answer to
    // it.
    QVERIFY(!DialogManage::getInstance()->getDialogEditMeshProVisible());
}

// The manual and the log are handed to the desktop only on a click; the
// support address is offered only when it is a web address.
void TestShellRoadsWindow::helpOpensOnlyWhenClicked()
{
    // The checks below compare exact sizes, so both lists have to start empty.
    desktop.opened.clear();
    revealed.clear();
    // A file address, which the dialog must not offer: the address item stays hidden although the
    // setting is not empty.
    ConfigSet::getInstance()->setGlobalConfParaS(QStringLiteral("technicalSupportUrl"),
                                                 QStringLiteral("file:///usr/bin/env"));
    chooseCommand_(QStringLiteral("Setting/Help"), QStringLiteral("technicalSupport"));
    QQuickItem* dialog = program.item(QStringLiteral("technicalSupportDialog"));
    QTRY_VERIFY(dialog->isVisible());
    QVERIFY(program.frames(2));
    // Two frames after the dialog has appeared nothing may have been handed over yet, since no
    // button was clicked.
    QVERIFY(desktop.opened.isEmpty() && revealed.isEmpty());
    QVERIFY(!program.item(QStringLiteral("technicalSupportAddress"))->isVisible());

    program.click(program.item(QStringLiteral("technicalSupportManual")));
    QTRY_COMPARE(desktop.opened.size(), 1);
    // cleanPath takes off the final slash and doubled ones, so the two spellings of the folder
    // compare equal.
    const QString manual = ConfigSet::getInstance()->getPath(0, QString()) + QStringLiteral("/manual/");
    QCOMPARE(QDir::cleanPath(desktop.opened.first().toLocalFile()), QDir::cleanPath(manual));
    // Without a log file yet the configuration folder is shown instead.
    program.click(program.item(QStringLiteral("technicalSupportLog")));
    // The log ends up in one of two places, revealed in the file manager or opened as an address.
    // The manual already counts 1, so either way the sum is 2.
    QTRY_VERIFY(revealed.size() + desktop.opened.size() == 2);
    closeDialog_(QStringLiteral("technicalSupportDialog"));

    ConfigSet::getInstance()->setGlobalConfParaS(QStringLiteral("technicalSupportUrl"),
                                                 QStringLiteral("https://127.0.0.1/support"));
    chooseCommand_(QStringLiteral("Setting/Help"), QStringLiteral("technicalSupport"));
    QQuickItem* address = program.item(QStringLiteral("technicalSupportAddress"));
    QTRY_VERIFY(address->isVisible() && address->width() > 0);
    // Counted from here, since the log click may or may not have added an entry. The address makes
    // before + 1 and the Manual command at the end before + 2.
    const int before = desktop.opened.size();
    program.click(address);
    QTRY_COMPARE(desktop.opened.size(), before + 1);
    QCOMPARE(desktop.opened.last(), QUrl(QStringLiteral("https://127.0.0.1/support")));
    closeDialog_(QStringLiteral("technicalSupportDialog"));

    // The Manual command itself.
    chooseCommand_(QStringLiteral("Setting/Help"), QStringLiteral("manual"));
    // Not closed by anything, as the command hands the manual over without a dialog of its own.
    QTRY_COMPARE(desktop.opened.size(), before + 2);
}

// The dialog's button turns the model upright; its check boxes switch the
// pick-a-face tool and its turned-up variant, and closing ends the tool.
void TestShellRoadsWindow::orientationDialogTurnsTheModel()
{
    CurrentModelPara* panel = CurrentModelPara::getInstance();
    openDialog_(QStringLiteral("supportsMenu"), QStringLiteral("autoOrientDialogItem"),
                QStringLiteral("autoOrientationDialog"));
    // Ticks the box that starts the tool, which stays on until the dialog is closed below.
    program.click(program.item(QStringLiteral("autoOrientationPickFace")));
    QTRY_VERIFY(panel->getBSetAsBottom());
    program.click(program.item(QStringLiteral("autoOrientationFreeFace")));
    QTRY_VERIFY(panel->getSpecifyNoSupportFaceFlag());
    // Switched off again, so that the plain tool is the one still active when the dialog closes.
    program.click(program.item(QStringLiteral("autoOrientationFreeFace")));
    QTRY_VERIFY(!panel->getSpecifyNoSupportFaceFlag());

    Model* model = WindowOpPara::getInstance()->currentModel;
    QVERIFY(model);
    // Keeps the positions themselves, so they can be compared with the model after it has been
    // turned and again after the undo.
    const std::vector<QVector3D> before = cornersInMeshOrder(model);
    program.click(program.item(QStringLiteral("autoOrientationRun")));
    // One moved corner is enough to end this wait, so the idle wait below is what makes sure that
    // the turning is complete.
    QTRY_VERIFY(cornersInMeshOrder(model) != before);
    QVERIFY(program.waitIdle());
    QVERIFY(program.frames(3));
    program.shot(QStringLiteral("orientation-dialog.png"));
    closeDialog_(QStringLiteral("autoOrientationDialog"));
    // Tested without a wait: once the dialog is hidden, the tool has to be off and the flag down
    // already.
    QVERIFY(!panel->getBSetAsBottom());
    QVERIFY(!DialogManage::getInstance()->getDialogAutoOrientationVisible());
    // Undo has to bring back exactly the same coordinates, as the comparison has no tolerance. It
    // also gives the later tests the model as it was loaded.
    program.chooseFromMenu(QStringLiteral("editMenu"), QStringLiteral("undoItem"));
    QTRY_VERIFY(cornersInMeshOrder(model) == before);
    QVERIFY(program.waitIdle());
}

// In support mode the dialog's Detect outlines the regions that start in
// mid-air; "Add supports" runs the detection again and supports them.
void TestShellRoadsWindow::suspendedSupportDialogRunsTheDetection()
{
    // Detection and support generation are whole-model jobs: on a loaded
    // machine with the suite running beside it they can take minutes.
    constexpr int kDetectionWait = 180000;
    // The same entry switches support mode on here and off at the end, so the mode must be off
    // when the test begins.
    program.chooseFromMenu(QStringLiteral("supportsMenu"), QStringLiteral("supportModeItem"));
    QTRY_VERIFY(WindowOpPara::getInstance()->getIsSupportMode());
    QVERIFY(program.waitIdle(kDetectionWait));
    openDialog_(QStringLiteral("supportsMenu"), QStringLiteral("suspendedSupportItem"),
                QStringLiteral("suspendedSupportDialog"));
    DebugLineList* outlines = DebugLineList::getInstance();
    // The test lowers the flag itself, so finding it raised afterwards means that the outlines
    // were set anew by the click that follows.
    outlines->dirty = false;
    program.click(program.item(QStringLiteral("suspendedSupportDetect")));
    // The usual wait of the QTRY macros is 5 seconds; here it is 180000 ms, three minutes. Besides
    // the flag at least one strip is needed, since a detection without a finding would raise the
    // flag as well.
    QTRY_VERIFY_WITH_TIMEOUT(outlines->dirty && outlines->stripCount() > 0, kDetectionWait);
    QVERIFY(program.waitIdle(kDetectionWait));
    // The strips of the first detection may still be there, so the second one can be told by the
    // flag alone.
    outlines->dirty = false;
    program.click(program.item(QStringLiteral("suspendedSupportComplete")));
    QTRY_VERIFY_WITH_TIMEOUT(outlines->dirty, kDetectionWait);
    QVERIFY(program.waitIdle(kDetectionWait));
    QVERIFY(program.frames(3));
    program.shot(QStringLiteral("suspended-dialog.png"));
    closeDialog_(QStringLiteral("suspendedSupportDialog"));
    program.chooseFromMenu(QStringLiteral("supportsMenu"), QStringLiteral("supportModeItem"));
    QTRY_VERIFY(!WindowOpPara::getInstance()->getIsSupportMode());
    // The models must be idle again before the next test works on them.
    QVERIFY(program.waitIdle(kDetectionWait));
}

void TestShellRoadsWindow::maskDialogWritesThePicture()
{
    // Two rings about the plate's centre, darker outwards.
    MaskSettingListModel* mask = MaskSettingListModel::getInstance();
    // The settings are made on the model directly; the dialog is used for its Generate button
    // alone. Old greys are cleared first, as the loop below appends.
    mask->setCurrMode(0);
    mask->setCenterModeNumOfPart(2);
    mask->setCenterModeEqualRadius(20);
    mask->clearCenterModeData();
    for (int grey : {255, 200, 150})
        mask->addCenterModeData(grey);
    // Asked for before the click, because this is the name the next picture will get. It must not
    // exist yet, or an older picture would satisfy the wait.
    const QString path = mask->nextMaskImagePath();
    QVERIFY(!QFileInfo::exists(path));
    openDialog_(QStringLiteral("printerMenu"), QStringLiteral("maskPictureItem"), QStringLiteral("maskSettingDialog"));
    program.click(program.item(QStringLiteral("maskSettingGenerate")));
    // A picture that is missing or half written does not load and gives a null image, so the wait
    // ends with a readable file and not just with a file name.
    QTRY_VERIFY2(!QImage(path).isNull(), qPrintable(path));
    closeDialog_(QStringLiteral("maskSettingDialog"));
}

// A new graphics quality asks for a restart; refused, the box shows the
// stored value again and nothing is stored.
void TestShellRoadsWindow::refusedGraphicsQualityKeepsTheStoredValue()
{
    ConfigSet* settings = ConfigSet::getInstance();
    const QString stored = settings->getGlobalConfParaS(QStringLiteral("graphicsQuality"), QString());
    // The property and the stored text have to agree at the start, otherwise "unchanged" at the
    // end would prove nothing.
    QCOMPARE(GlobalPara::getInstance()->property("graphicsQuality").toString(), stored);
    // Picks a value that is sure to differ: "3" when "2" is stored, "2" in any other case.
    // Choosing the stored value would not be a change to ask about.
    const QString other = stored == QLatin1String("2") ? QStringLiteral("3") : QStringLiteral("2");
    openDialog_(QStringLiteral("helpMenu"), QStringLiteral("settingsItem"), QStringLiteral("settingProDialog"));
    QQuickItem* quality = program.item(QStringLiteral("settingGraphicsQuality"));
    QCOMPARE(quality->property("currentText").toString(), stored);
    chooseInCombo_(quality, other);
    program.answerMessageBox(QStringLiteral("The new graphics quality takes effect after a restart. Restart now?"),
                             QStringLiteral("messageNo"));
    // The box already shows the other value when the question is refused, so its return to the
    // stored one is waited for.
    QTRY_COMPARE(quality->property("currentText").toString(), stored);
    QCOMPARE(settings->getGlobalConfParaS(QStringLiteral("graphicsQuality"), QString()), stored);
    closeDialog_(QStringLiteral("settingProDialog"));
}

// A folder chosen with the dialog's button is where the next backup goes.
void TestShellRoadsWindow::chosenBackupFolderTakesEffect()
{
    const QString folder = program.homePath(QStringLiteral("backups"));
    // The folder has to exist before it is given as the answer of the folder dialog.
    QVERIFY(QDir().mkpath(folder));
    ProgramUnderTest::answerFileDialogWith(folder);
    openDialog_(QStringLiteral("helpMenu"), QStringLiteral("settingsItem"), QStringLiteral("settingProDialog"));
    program.click(program.item(QStringLiteral("settingAutosavePathChoose")));
    QTRY_COMPARE(GlobalPara::getInstance()->property("autosavePath").toString(), folder);
    // Asks for the name of a backup file without writing one; the folder part of that name has to
    // be the chosen folder, without a subfolder.
    QCOMPARE(QFileInfo(GlobalPara::getInstance()->autosaveFilePath(GlobalPara::getInstance()->property("autosavePath").toString(), false))
                 .absolutePath(),
             folder);
    QTRY_COMPARE(program.item(QStringLiteral("settingAutosavePath"))->property("text").toString(), folder);

    // Typed into the field, another folder is taken the same way.
    const QString typed = program.homePath(QStringLiteral("typed"));
    QVERIFY(QDir().mkpath(typed));
    // A second folder, different from the first, so that the field's own road to the setting is
    // what the checks see.
    program.typeInto(program.item(QStringLiteral("settingAutosavePath")), typed);
    QTRY_COMPARE(GlobalPara::getInstance()->property("autosavePath").toString(), typed);
    // The property and the store are both checked, because a folder kept in the property alone
    // would be lost at the end of the run.
    QCOMPARE(ConfigSet::getInstance()->getGlobalConfParaS(QStringLiteral("autosavePath"), QString()), typed);
    closeDialog_(QStringLiteral("settingProDialog"));
}

void TestShellRoadsWindow::supportModelCentreIsASetting()
{
    GlobalPara* global = GlobalPara::getInstance();
    // The starting value is read instead of assumed, and the checks below work for either one.
    const bool before = global->property("bEnableSupportModelCenter").toBool();
    openDialog_(QStringLiteral("helpMenu"), QStringLiteral("settingsItem"), QStringLiteral("settingProDialog"));
    QQuickItem* box = program.item(QStringLiteral("settingSupportModelCenter"));
    QCOMPARE(box->property("checked").toBool(), before);
    program.click(box);
    QTRY_COMPARE(global->property("bEnableSupportModelCenter").toBool(), !before);
    // Flags are stored as "1" and "0": with the box ticked at the start, the first click has to
    // store "0".
    QCOMPARE(ConfigSet::getInstance()->getGlobalConfParaS(QStringLiteral("bEnableSupportModelCenter"), QString()),
             before ? QStringLiteral("0") : QStringLiteral("1"));
    QVERIFY(program.frames(2));
    program.shot(QStringLiteral("settings-dialog.png"));
    // The second click tests the way back and leaves the setting as it was found.
    program.click(box);
    QTRY_COMPARE(global->property("bEnableSupportModelCenter").toBool(), before);
    closeDialog_(QStringLiteral("settingProDialog"));
}

// In model mode a row says which part of which models its profile slices;
// saving stores both with the printer.
void TestShellRoadsWindow::byModelRowsNameTheirModels()
{
    MultiProfileModel* rules = MultiProfileModel::getInstance();
    openDialog_(QStringLiteral("printerMenu"), QStringLiteral("multiProfileItem"), QStringLiteral("multiProfileDialog"));
    QVERIFY(program.frames(2));
    program.shot(QStringLiteral("multi-profile.png"));
    QQuickItem* enable = program.item(QStringLiteral("multiProfileEnable"));
    // A click toggles, so it is made just when the box is off; clicking it blindly could switch
    // the rules off.
    if (!enable->property("checked").toBool())
        program.click(enable);
    QTRY_VERIFY(rules->getEnabled());
    chooseInCombo_(program.item(QStringLiteral("multiProfileMode")), QStringLiteral("By model"));
    QTRY_COMPARE(rules->getMode(), 1);
    // A row stored earlier is used when there is one. Either way, row 0 is the one edited from
    // here on.
    if (rules->rowCount() == 0)
        program.click(program.item(QStringLiteral("multiProfileAdd")));
    QTRY_VERIFY(rules->rowCount() > 0);

    QQuickItem* type = nullptr;
    // Rows can be created anew when the mode changes, so the item is looked up inside the wait and
    // not kept from before.
    QTRY_VERIFY((type = program.item(QStringLiteral("multiProfileType_0"))) && type->isVisible() && type->width() > 0);
    chooseInCombo_(type, QStringLiteral("Model"));
    // "Model" is entry 1 of the type box; the same number leads the stored rule below.
    QTRY_COMPARE(rules->index(0).data(MultiProfileModel::TypeIndexRole).toInt(), 1);

    // Opens the row's list of models. In the names of its entries the first number is the row and
    // the second the model.
    program.click(program.item(QStringLiteral("multiProfileModels_0")));
    QQuickItem* choice = nullptr;
    QTRY_VERIFY((choice = program.item(QStringLiteral("multiProfileModel_0_0"))) && choice->isVisible()
                && choice->width() > 0);
    // The slicer matches the name the model list shows.
    const Model* model = ModelSet::getInstance()->modelAt(0);
    // Falls back to the plain name when there is no display name.
    const QString name = model->_m_displayName.isEmpty() ? model->_m_name : model->_m_displayName;
    QCOMPARE(choice->property("text").toString(), name);
    program.click(choice);
    QTRY_COMPARE(rules->index(0).data(MultiProfileModel::ModelNameRole).toStringList(), QStringList{name});
    QVERIFY(program.frames(2));
    program.shot(QStringLiteral("multi-profile-by-model.png"));
    // The list stays open after a choice, as a row can name several models, so it has to be
    // dismissed by hand.
    program.dismissMenu();
    QTRY_VERIFY(!choice->isVisible());
    QTRY_COMPARE(program.item(QStringLiteral("multiProfileModels_0"))->property("text").toString(), name);

    program.click(program.item(QStringLiteral("multiProfileSave")));
    // Saving closes the dialog by itself, so closeDialog_ is not used here.
    QTRY_VERIFY(!program.item(QStringLiteral("multiProfileDialog"))->isVisible());
    const QString stored = ConfigSet::getInstance()->getMachineConfParaS(QStringLiteral("multiProfileParaModel"),
                                                                         QString());
    const QString profile = rules->index(0).data(MultiProfileModel::ProfileNameRole).toString();
    // A rule is stored as type, profile and model, ended by a semicolon: profile "Fine" and model
    // "sample.stl" would give "1,Fine,sample.stl;". Only the start is compared, because further
    // rows may follow.
    QVERIFY2(stored.startsWith(QStringLiteral("1,%1,%2;").arg(profile, name)), qPrintable(stored));
    // Switched off for the later tests, one of which slices.
    rules->setEnabled(false);
}

void TestShellRoadsWindow::profileBoxListsThePrinterProfiles_data()
{
    QTest::addColumn<QString>("mode");
    // The texts are what the mode box shows, as chooseInCombo_ finds its entry by them.
    QTest::newRow("by height") << "By height";
    QTest::newRow("by model") << "By model";
    QTest::newRow("by layer area") << "By layer area";
}

// Each row's box names the profile the row slices with, a new row's too,
// and its list holds every print profile of the printer.
void TestShellRoadsWindow::profileBoxListsThePrinterProfiles()
{
    QFETCH(QString, mode);
    MultiProfileModel* rules = MultiProfileModel::getInstance();
    const CurrentMachinePara* machine = CurrentMachinePara::getInstance();
    // The test later takes the last profile, which an empty list does not have.
    QVERIFY(!machine->profileModel.isEmpty());
    openDialog_(QStringLiteral("printerMenu"), QStringLiteral("multiProfileItem"), QStringLiteral("multiProfileDialog"));
    QQuickItem* enable = program.item(QStringLiteral("multiProfileEnable"));
    if (!enable->property("checked").toBool())
        program.click(enable);
    QTRY_VERIFY(rules->getEnabled());
    chooseInCombo_(program.item(QStringLiteral("multiProfileMode")), mode);
    // Counted after the mode is chosen and before the click, so that the growth can be put down to
    // the new row. Rows left by earlier runs do no harm.
    const int rowsBefore = rules->rowCount();
    program.click(program.item(QStringLiteral("multiProfileAdd")));
    QTRY_VERIFY(rules->rowCount() > rowsBefore);
    // The new row is expected at the end.
    const int row = rules->rowCount() - 1;

    QQuickItem* box = nullptr;
    QTRY_VERIFY((box = program.item(QStringLiteral("multiProfileProfile_%1").arg(row))) && box->isVisible()
                && box->width() > 0);
    // Nothing has been chosen in the row yet, so its box must name the printer's current profile
    // and not stay blank.
    QTRY_COMPARE(box->property("displayText").toString(), machine->currProfile);
    QVERIFY(program.frames(2));
    program.shot(QStringLiteral("multi-profile-row-%1.png").arg(row));
    // Opened here without chooseInCombo_, which would choose an entry and close the list before it
    // could be compared with the profiles.
    program.click(box);
    QObject* popup = box->property("popup").value<QObject*>();
    QVERIFY(popup);
    QTRY_VERIFY(popup->property("opened").toBool());
    QQuickItem* list = popup->property("contentItem").value<QQuickItem*>();
    for (const QString& profile : machine->profileModel) {
        QQuickItem* entry = nullptr;
        // The search starts anew for each profile and waits for its entry; the message names the
        // profile that is missing.
        QTRY_VERIFY2((entry = buttonWithText(list, profile)) != nullptr && entry->width() > 0, qPrintable(profile));
    }
    QVERIFY(program.frames(2));
    program.shot(QStringLiteral("multi-profile-list-%1.png").arg(row));
    // With a single profile this is the one already shown; with more, the choice can make a real
    // change.
    const QString chosen = machine->profileModel.last();
    program.click(buttonWithText(list, chosen));
    QTRY_VERIFY(!popup->property("opened").toBool());
    // The click has to reach the rule behind the row, and the box then has to show the same name.
    QTRY_COMPARE(rules->index(row).data(MultiProfileModel::ProfileNameRole).toString(), chosen);
    QCOMPARE(box->property("displayText").toString(), chosen);
    closeDialog_(QStringLiteral("multiProfileDialog"));
    rules->setEnabled(false);
}

// The two colour swatches over the preview's dock bar: the background
// colour fills what no model covers in the layer.
void TestShellRoadsWindow::previewColoursRecolourTheLayer()
{
    WindowOpPara* view = WindowOpPara::getInstance();
    // Brings the program to the layer preview, where the swatches and the layer are looked for.
    program.slice();
    QQuickItem* swatch = program.item(QStringLiteral("preViewColor_bgColor"));
    QVERIFY(swatch);
    QTRY_VERIFY(swatch->isVisible() && swatch->width() > 0);
    // Read before the click, to be put back at the end.
    const QColor before = view->getBgColor();
    program.click(swatch);
    QQuickItem* red = nullptr;
    // The palette fades in, so full opacity is waited for as well as a size.
    QTRY_VERIFY((red = program.item(QStringLiteral("preViewColor_bgColor_8"))) && red->isVisible() && red->width() > 0
                && red->opacity() == 1.0);
    program.shot(QStringLiteral("preview-colours.png"));
    program.click(red);
    QTRY_COMPARE(view->getBgColor(), QColor(QStringLiteral("#e04040")));
    // The store holds the six hex digits without the leading "#".
    QCOMPARE(ConfigSet::getInstance()->getGlobalConfParaS(QStringLiteral("previewBgColor"), QString()),
             QStringLiteral("e04040"));

    // The layer's corner, outside every model, now shows the new colour.
    QQuickItem* layer = program.item(QStringLiteral("layerPreview"));
    QVERIFY(layer);
    // Gives the new colour a few frames to reach the layer before the first picture is taken.
    QVERIFY(program.frames(3));
    // Takes a new picture on each try, so the wait sees the redrawn layer. The search goes left
    // along the middle row of the layer in steps of 2, and one red pixel is enough.
    auto cornerIsRed = [&] {
        const QImage image = program.shot(QStringLiteral("preview-red.png"));
        const QPointF centre = layer->mapToScene(QPointF(layer->width() / 2, layer->height() / 2));
        // Scan from the centre to the left edge for the first red pixel.
        for (int x = int(centre.x()); x > int(layer->mapToScene(QPointF()).x()); x -= 2) {
            // Scene positions are logical and the picture is in device pixels: with a ratio of 2,
            // x = 300 is read at 600.
            const QColor c = image.pixelColor(int(x * image.devicePixelRatio()), int(centre.y() * image.devicePixelRatio()));
            // The chosen #e04040 is 224, 64, 64 and passes with some room for blending; white
            // fails on green and blue, black on red.
            if (c.red() > 200 && c.green() < 90 && c.blue() < 90)
                return true;
        }
        return false;
    };
    QTRY_VERIFY(cornerIsRed());

    program.click(program.item(QStringLiteral("preViewColor_fgColor")));
    QQuickItem* white = nullptr;
    QTRY_VERIFY((white = program.item(QStringLiteral("preViewColor_fgColor_5"))) && white->isVisible()
                && white->opacity() == 1.0);
    program.click(white);
    // Tests the foreground swatch by its value alone, without a picture.
    QTRY_COMPARE(view->getFgColor(), QColor(Qt::white));

    // The background is put back through its setter, and the Back button then leaves the preview,
    // so the program ends the run in model mode.
    view->setBgColor(before);
    program.click(program.item(QStringLiteral("backButton")));
    QTRY_COMPARE(view->getUiMode(), QStringLiteral("model"));
}

QTEST_MAIN(TestShellRoadsWindow)
#include "tst_ShellRoadsWindow.moc"
