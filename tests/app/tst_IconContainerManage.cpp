/*
 * Checks the icon bars of the main window: which icons a container holds, how a saved or dragged
 * order is applied, and what a click on an icon sets off. Order tests build their own manager,
 * since it reads the saved order when it is made. Command tests go through the shared instance and
 * watch its effects on other singletons, such as dialog flags, posted operations and requested
 * files. Doubles take the place of the file dialog, the desktop, the plugin page and the update
 * dialog. Since the singletons outlive a test, init and cleanup reset part of their state.
 */
#include "../settings/support/SettingsFixture.h"
#include "app/IconContainerManage.h"
#include "app/support/ShellScene.h"
#include "app/UpdateDialogPort.h"
#include "io/MyFileDialog.h"
#include "scene/CurrentModelPara.h"
#include "scene/LoadedFileListModel.h"
#include "scene/QmlSignalProxy.h"
#include "settings/ConfigSet.h"
#include "settings/PluginCatalogPort.h"
#include "tools/ToolsProxy.h"
#include "ui/CollisionDetectModel.h"
#include "ui/DialogManage.h"
#include "view/MeasurePainter.h"
#include "view/WindowOpPara.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QMetaProperty>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// Takes the file URLs the desktop would open.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    // In order of arrival; emptied before each test.
    QList<QUrl> urls;
public slots:
    // Has to be a slot with a single QUrl parameter, because QDesktopServices calls it by name.
    void open(const QUrl& url) { urls.append(url); }
};

// Keeps the visibility that the command reads and sets, with no page behind it.
class PluginPageDouble : public PluginCatalogPort
{
public:
    void setPluginUiVisible(bool visible) override { shown = visible; }
    bool getPluginUiVisible() const override { return shown; }
    bool shown = false;
};

// Flips a flag per call, so a command that called it twice would show up as no change.
class UpdateDialogDouble : public UpdateDialogPort
{
public:
    void toggleUpdateDialog() override { shown = !shown; }
    bool shown = false;
};

// Keeps the order of the items, so comparing two lists checks order, number and ids at once.
QStringList idsOf(const QList<IconItem>& items)
{
    QStringList ids;
    for (const IconItem& item : items)
        ids.append(item.itemId);
    return ids;
}

// The built-in orders, nine ids each. The order tests work out their expected lists from these, so
// a change in the built-in order has to be made here as well.
const QStringList kPrepare = {"copy",   "splitModel", "autoLayout", "addTag",  "boolOperation",
                              "cut",    "hollow",     "digHole",    "editMesh"};
const QStringList kStart = {"newProject", "openProject", "open",        "lastOpen",  "saveProject",
                            "saveAllAs",  "saveAs",      "exportParts", "addMachine"};

} // namespace

class tst_IconContainerManage : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void containersInTheirBuiltInOrder_data();
    void containersInTheirBuiltInOrder();
    void iconPaths_data();
    void iconPaths();
    void savedOrderIsApplied_data();
    void savedOrderIsApplied();
    void moveStoresTheNewOrder_data();
    void moveStoresTheNewOrder();
    void moveOntoItselfStoresNothing();
    void togglesADialog_data();
    void togglesADialog();
    void selectionCommandsNeedASelectedModel_data();
    void selectionCommandsNeedASelectedModel();
    void fileDialogCommands_data();
    void fileDialogCommands();
    void mergeExportSavesOnlyTheSelection();
    void popupsCloseOnOtherCommands_data();
    void popupsCloseOnOtherCommands();
    void modelPanelsClose();
    void postsOperations_data();
    void postsOperations();
    void cutStartsAFreshLine();
    void collisionCheck();
    void revealFallsBackToTheFolder_data();
    void revealFallsBackToTheFolder();
    void pluginPageToggles();
    void updateDialogToggles();
    void measuringCommandsDriveTheOverlay();

private:
    // Returns null for a name that initTestCase did not register.
    RecordingOp* op_(const QString& name);

    SettingsFixture fixture;
    // Made once in initTestCase and kept until the end, so the commands find them in each test.
    // Held by pointer, their addresses stay the same when the vector grows.
    std::vector<std::unique_ptr<RecordingOp>> ops;
    // Titles of the file dialogs asked for, in order. They tell the tests which dialog a command
    // wanted.
    QStringList dialogTitles;
    // Registered as the handler for file URLs, so it has to live as long as the tests run.
    UrlCatcher urls;
};

void tst_IconContainerManage::initTestCase()
{
    fixture.freshStore();
    for (const char* name : {"modelRepair", "autoOrient", "detectSuspend", "symmetrySupport"})
        ops.push_back(std::make_unique<RecordingOp>(name));
    // Replaces the real dialog, which would wait for a user. The request is noted and an empty
    // answer goes back, so no file is chosen.
    MyFileDialog::getInstance()->dialogRunner = [this](const MyFileDialog::Request& request) {
        dialogTitles.append(request.title);
        return MyFileDialog::Answer();
    };
    // File URLs now go to urls instead of a program on the desktop.
    QDesktopServices::setUrlHandler("file", &urls, "open");
}

RecordingOp* tst_IconContainerManage::op_(const QString& name)
{
    for (auto& op : ops) {
        if (op->name == name)
            return op.get();
    }
    return nullptr;
}

// One model counts as selected, because commands such as copy refuse to run without a selection.
// The prompt and the popups start closed. Other dialog flags keep their state from earlier tests,
// which is why the tests compare them with a value read beforehand.
void tst_IconContainerManage::init()
{
    for (auto& op : ops)
        op->requests.clear();
    dialogTitles.clear();
    urls.urls.clear();
    LoadedFileListModel* list = LoadedFileListModel::getInstance();
    list->selectedModelNumber = 1;
    list->selectModelPrompt = false;
    DialogManage* dialogs = DialogManage::getInstance();
    dialogs->setLastOpenedDialogVisible(false);
    dialogs->setDialogAddTagVisible(false);
    dialogs->setDialogCollisionDetectVisible(false);
}

void tst_IconContainerManage::cleanup()
{
    // Takes away the boxes that collisionCheck adds.
    shellScene::clear();
    // An empty saved order means the built-in one, so an order stored by one test does not reach
    // the managers made in the next.
    for (const QString& id : IconContainerManage::containerIds())
        ConfigSet::getInstance()->setGlobalConfParaS("container_" + id, QString());
}

void tst_IconContainerManage::containersInTheirBuiltInOrder_data()
{
    QTest::addColumn<QString>("container");
    QTest::addColumn<QStringList>("ids");
    QTest::newRow("Start") << "Start" << kStart;
    QTest::newRow("Prepare") << "Prepare" << kPrepare;
    QTest::newRow("Support") << "Support" << QStringList{"autoOrientation", "suspendDetection", "symmetricalSupport"};
    QTest::newRow("Analyze/Measure") << "Analyze/Measure"
                                     << QStringList{"collisionDetection", "displaySize", "twoPointDistance",
                                                    "pointToPlaneDistance", "parallelPlaneDistance"};
    QTest::newRow("Setting/Help") << "Setting/Help"
                                  << QStringList{"setting", "aboutVexilPro", "checkUpdate", "manual",
                                                 "factorySetting", "shortcut", "plugin", "openLog",
                                                 "technicalSupport"};
}

void tst_IconContainerManage::containersInTheirBuiltInOrder()
{
    QFETCH(QString, container);
    QFETCH(QStringList, ids);
    IconContainerManage manager;
    // Checked before the pointer is used below; an unknown container gives null.
    QVERIFY(manager.container(container));
    QCOMPARE(idsOf(*manager.container(container)), ids);
    QCOMPARE(manager.container("Repair")->size(), 11);
    QVERIFY(!manager.container("Nowhere"));
}

void tst_IconContainerManage::iconPaths_data()
{
    QTest::addColumn<QString>("container");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("baseUrl");
    QTest::addColumn<QString>("selectUrl");
    // The selected variant has -1 before the extension: openProject.svg becomes openProject-1.svg.
    // The rows after it cover icons that use one picture for both states or a stem that differs
    // from the title.
    QTest::newRow("stem and its selected variant") << "Start" << 0 << "New Project" << "qrc:/imagesPro/openProject.svg"
                                                   << "qrc:/imagesPro/openProject-1.svg";
    QTest::newRow("one path for both") << "Start" << 1 << "Open Project" << "qrc:/imagesPro/openProject--1.svg"
                                       << "qrc:/imagesPro/openProject--1.svg";
    QTest::newRow("the same stem for both") << "Start" << 6 << "Merge Export" << "qrc:/imagesPro/MergeExport.svg"
                                            << "qrc:/imagesPro/MergeExport.svg";
    QTest::newRow("stem of another name") << "Repair" << 0 << "Detect" << "qrc:/imagesPro/autoRepair.svg"
                                          << "qrc:/imagesPro/autoRepair-1.svg";
    QTest::newRow("technical support") << "Setting/Help" << 8 << "Technical Support"
                                       << "qrc:/imagesPro/echnicalSupport.svg" << "qrc:/imagesPro/echnicalSupport-1.svg";
}

void tst_IconContainerManage::iconPaths()
{
    QFETCH(QString, container);
    QFETCH(int, row);
    QFETCH(QString, title);
    QFETCH(QString, baseUrl);
    QFETCH(QString, selectUrl);
    IconContainerManage manager;
    // A reference into the manager's own list, valid as long as the manager lives.
    const IconItem& item = manager.container(container)->at(row);
    QCOMPARE(item.rawText, title);
    QCOMPARE(item.baseUrl, baseUrl);
    QCOMPARE(item.selectUrl, selectUrl);
    // The remaining texts of an item are expected to be empty.
    QVERIFY(item.imageTitle.isEmpty() && item.detailedText.isEmpty() && item.imageMode.isEmpty());
}

void tst_IconContainerManage::savedOrderIsApplied_data()
{
    QTest::addColumn<QString>("container");
    QTest::addColumn<QString>("saved");
    QTest::addColumn<QStringList>("ids");
    // Each saved id moves to the place it has in the saved text: cut goes to 0, then copy to 1,
    // and the rest follow in their old order.
    QTest::newRow("two named first") << "Prepare" << "cut,copy"
                                     << QStringList{"cut",           "copy",   "splitModel", "autoLayout", "addTag",
                                                    "boolOperation", "hollow", "digHole",    "editMesh"};
    // Copy does not belong to Start but still takes up place 0. So open goes to place 1, between
    // newProject and openProject.
    QTest::newRow("a foreign id keeps its place") << "Start" << "copy,open"
                                                  << QStringList{"newProject", "open",   "openProject",
                                                                 "lastOpen",   "saveProject", "saveAllAs",
                                                                 "saveAs",     "exportParts", "addMachine"};
    // Eight empty parts take up places 0 to 7, so open goes to place 8, the last of nine. The
    // others close the gap at its old place 2.
    QTest::newRow("empty parts count as places") << "Start" << ",,,,,,,,open" << QStringList(kStart.mid(0, 2)) +
                                                                                   kStart.mid(3) + QStringList{"open"};
    QTest::newRow("nothing saved") << "Prepare" << "" << kPrepare;
    // Names each id once, so the saved text alone decides the result.
    QTest::newRow("the whole order reversed")
        << "Prepare" << QStringList(kPrepare.rbegin(), kPrepare.rend()).join(',')
        << QStringList(kPrepare.rbegin(), kPrepare.rend());
}

void tst_IconContainerManage::savedOrderIsApplied()
{
    QFETCH(QString, container);
    QFETCH(QString, saved);
    QFETCH(QStringList, ids);
    // Stored before the manager is made, because the order is read at that point.
    ConfigSet::getInstance()->setGlobalConfParaS("container_" + container, saved);
    IconContainerManage manager;
    QCOMPARE(idsOf(*manager.container(container)), ids);
}

void tst_IconContainerManage::moveStoresTheNewOrder_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QStringList>("ids");
    // The moved icon takes the index that the target had before the move: copy goes from 0 to 8,
    // and the others shift down by one.
    QTest::newRow("first onto last") << "copy" << "editMesh" << kPrepare.mid(1) + QStringList{"copy"};
    QTest::newRow("last onto first") << "editMesh" << "copy" << QStringList{"editMesh"} + kPrepare.mid(0, 8);
    // From index 1 to index 3. Moving forwards, the icon thus ends up behind its target; moving
    // backwards, it ends up in front.
    QTest::newRow("forwards") << "splitModel" << "addTag"
                              << QStringList{"copy",   "autoLayout", "addTag",  "splitModel", "boolOperation",
                                             "cut",    "hollow",     "digHole", "editMesh"};
    // The unknown id counts as index 0, so copy moves to index 2, the place of autoLayout.
    QTest::newRow("an unknown id stands for the first") << "bogus" << "autoLayout"
                                                        << QStringList{"splitModel", "autoLayout", "copy",
                                                                       "addTag",     "boolOperation", "cut",
                                                                       "hollow",     "digHole",       "editMesh"};
}

void tst_IconContainerManage::moveStoresTheNewOrder()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QStringList, ids);
    IconContainerManage manager;
    manager.move("Prepare", from, to);
    QCOMPARE(idsOf(*manager.container("Prepare")), ids);
    // The whole order is stored, not just the moved icon, in the form that the constructor reads.
    QCOMPARE(ConfigSet::getInstance()->getGlobalConfParaS("container_Prepare"), ids.join(','));
    // And the next start shows it so.
    IconContainerManage restarted;
    QCOMPARE(idsOf(*restarted.container("Prepare")), ids);
}

void tst_IconContainerManage::moveOntoItselfStoresNothing()
{
    // A saved id of another container: any store would replace it.
    ConfigSet::getInstance()->setGlobalConfParaS("container_Start", "copy");
    IconContainerManage manager;
    manager.move("Start", "open", "open");
    // An unknown container is ignored, and no key is created for it.
    manager.move("Nowhere", "open", "copy");
    // The foreign copy takes up place 0 without moving anything, so the built-in order is still
    // expected.
    QCOMPARE(idsOf(*manager.container("Start")), kStart);
    QCOMPARE(ConfigSet::getInstance()->getGlobalConfParaS("container_Start"), QString("copy"));
    // The fallback text comes back, which shows that the key does not exist.
    QCOMPARE(ConfigSet::getInstance()->getGlobalConfParaS("container_Nowhere", "none"), QString("none"));
}

void tst_IconContainerManage::togglesADialog_data()
{
    QTest::addColumn<QString>("container");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QString>("flag");
    // Container, icon and the DialogManage property that the pair switches. The container matters:
    // autoOrientation toggles a dialog under Prepare, but under Support it posts an operation, see
    // postsOperations. Some icons, such as surfaceBlur, are not in the built-in list of their
    // container and still work as commands.
    const char* const rows[][3] = {
        {"Start", "addMachine", "dialogAddMachineVisible"},
        {"Prepare", "copy", "dialogCopyVisible"},
        {"Prepare", "splitModel", "dialogSplitModelVisible"},
        {"Prepare", "autoLayout", "dialogAutoLayoutProVisible"},
        {"Prepare", "boolOperation", "dialogBooleanVisible"},
        {"Prepare", "hollow", "dialogHollowProVisible"},
        {"Prepare", "digHole", "dialogDigHoleProVisible"},
        {"Prepare", "editMesh", "dialogEditMeshProVisible"},
        {"Prepare", "surfaceBlur", "dialogSurfaceBlurVisible"},
        {"Prepare", "autoOrientation", "dialogAutoOrientationVisible"},
        {"Repair", "StitchTriangle", "dialogTriangleJointVisible"},
        {"Repair", "DeletePointedTriangle", "dialogDeleteSharpTrianglesVisible"},
        {"Repair", "editMesh", "dialogEditMeshProVisible"},
        {"Support", "SuspendedSupport", "suspendedSupportDialogVisible"},
        {"Analyze/Measure", "screenSave", "dialogScreenShotVisible"},
        {"Setting/Help", "setting", "dialogSettingProVisible"},
        {"Setting/Help", "aboutVexilPro", "dialogAboutVexilProVisible"},
        {"Setting/Help", "shortcut", "dialogShortCutVisible"},
        {"Setting/Help", "technicalSupport", "dialogTechnicalSupportVisible"},
    };
    for (const auto& row : rows)
        QTest::addRow("%s %s", row[0], row[1]) << row[0] << row[1] << row[2];
}

void tst_IconContainerManage::togglesADialog()
{
    QFETCH(QString, container);
    QFETCH(QString, icon);
    QFETCH(QString, flag);
    DialogManage* dialogs = DialogManage::getInstance();
    // Looked up by name, so one test body serves all rows. A misspelt flag gives an invalid
    // property and fails the check below.
    const QMetaProperty property =
        dialogs->metaObject()->property(dialogs->metaObject()->indexOfProperty(flag.toLatin1()));
    QVERIFY(property.isValid());
    // The flag may have been left either way by an earlier test, so the change is checked and not
    // a fixed value.
    const bool before = property.read(dialogs).toBool();
    QSignalSpy notified(dialogs, property.notifySignal());
    QSignalSpy done(IconContainerManage::getInstance(), &IconContainerManage::doOperation_Notify);
    IconContainerManage::getInstance()->doOperation(container, icon);
    QCOMPARE(property.read(dialogs).toBool(), !before);
    QCOMPARE(notified.count(), 1);
    QCOMPARE(done.count(), 1);
    // The command is announced with the container and icon it was called with.
    QCOMPARE(done[0], (QVariantList{container, icon}));
    // The second call shows that the command toggles, and leaves the flag as it was found.
    IconContainerManage::getInstance()->doOperation(container, icon);
    QCOMPARE(property.read(dialogs).toBool(), before);
}

void tst_IconContainerManage::selectionCommandsNeedASelectedModel_data()
{
    QTest::addColumn<QString>("container");
    QTest::addColumn<QString>("icon");
    QTest::newRow("merge export") << "Start" << "saveAs";
    QTest::newRow("section export") << "Start" << "exportParts";
    QTest::newRow("copy") << "Prepare" << "copy";
    QTest::newRow("hollow") << "Prepare" << "hollow";
}

void tst_IconContainerManage::selectionCommandsNeedASelectedModel()
{
    QFETCH(QString, container);
    QFETCH(QString, icon);
    LoadedFileListModel* list = LoadedFileListModel::getInstance();
    // Overrides the selection from init, which sets it back before the next test.
    list->selectedModelNumber = 0;
    DialogManage* dialogs = DialogManage::getInstance();
    // An open popup shows how early the command gives up: one that runs would close it.
    dialogs->setLastOpenedDialogVisible(true);
    const bool copyBefore = dialogs->getDialogCopyVisible();
    const bool hollowBefore = dialogs->getDialogHollowProVisible();
    QSignalSpy prompted(list, &LoadedFileListModel::selectModelPrompt_Notify);
    QSignalSpy done(IconContainerManage::getInstance(), &IconContainerManage::doOperation_Notify);
    IconContainerManage::getInstance()->doOperation(container, icon);
    // A refused command just asks for a selection. It is not announced, opens no file dialog,
    // leaves the dialogs alone and does not close the popup.
    QVERIFY(list->selectModelPrompt);
    QCOMPARE(prompted.count(), 1);
    QCOMPARE(done.count(), 0);
    QVERIFY(dialogTitles.isEmpty());
    QCOMPARE(dialogs->getDialogCopyVisible(), copyBefore);
    QCOMPARE(dialogs->getDialogHollowProVisible(), hollowBefore);
    QVERIFY(dialogs->getLastOpenedDialogVisible());
}

void tst_IconContainerManage::fileDialogCommands_data()
{
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QString>("kind");
    QTest::newRow("open project") << "openProject" << "load_proj";
    QTest::newRow("open") << "open" << "load_mesh";
    QTest::newRow("save project") << "saveProject" << "save_proj";
    // Save all and section export ask for the same kind of dialog; exportPartsFlag tells them
    // apart.
    QTest::newRow("save all as") << "saveAllAs" << "save_as";
    QTest::newRow("section export") << "exportParts" << "save_as";
}

void tst_IconContainerManage::fileDialogCommands()
{
    QFETCH(QString, icon);
    QFETCH(QString, kind);
    MyFileDialog::Request expected;
    // The expected title comes from the dialog class itself, so the texts are not repeated here. A
    // kind it does not know fails the test.
    QVERIFY(MyFileDialog::getInstance()->requestForKind(kind, &expected));
    // The hub is shared, so the flag is put down first, or a value left by another test could pass
    // for the result.
    QmlSignalProxy::getInstance()->exportPartsFlag = false;
    IconContainerManage::getInstance()->doOperation("Start", icon);
    QCOMPARE(dialogTitles, QStringList{expected.title});
    // Raised for the section export and left down for the other rows.
    QCOMPARE(QmlSignalProxy::getInstance()->exportPartsFlag, icon == "exportParts");
}

void tst_IconContainerManage::mergeExportSavesOnlyTheSelection()
{
    QmlSignalProxy* hub = QmlSignalProxy::getInstance();
    hub->saveSelectModelFlag = false;
    QSignalSpy notified(hub, &QmlSignalProxy::saveSelectModelFlag_Notify);
    IconContainerManage::getInstance()->doOperation("Start", "saveAs");
    // The flag limits the save to the selected models. It is set without a notification, which the
    // count of zero confirms.
    QVERIFY(hub->saveSelectModelFlag);
    QCOMPARE(notified.count(), 0);
    QCOMPARE(dialogTitles.size(), 1);
}

void tst_IconContainerManage::popupsCloseOnOtherCommands_data()
{
    QTest::addColumn<QString>("container");
    QTest::addColumn<QString>("icon");
    QTest::newRow("another command") << "Setting/Help" << "newFunction";
    QTest::newRow("recently opened") << "Start" << "lastOpen";
    QTest::newRow("add tag") << "Prepare" << "addTag";
    // A command that belongs to no container still closes the popups and is announced.
    QTest::newRow("an unknown command") << "Nowhere" << "nothing";
}

void tst_IconContainerManage::popupsCloseOnOtherCommands()
{
    QFETCH(QString, container);
    QFETCH(QString, icon);
    DialogManage* dialogs = DialogManage::getInstance();
    QSignalSpy done(IconContainerManage::getInstance(), &IconContainerManage::doOperation_Notify);

    // Closed, each command's own popup opens and stays; the other one stays closed.
    IconContainerManage::getInstance()->doOperation(container, icon);
    // Both popups are closed by init, so one that is open now was opened by this command.
    QCOMPARE(dialogs->getLastOpenedDialogVisible(), icon == "lastOpen");
    QCOMPARE(dialogs->getDialogAddTagVisible(), icon == "addTag");

    // Open, every command closes both: its own by toggling, the other one after.
    dialogs->setLastOpenedDialogVisible(true);
    dialogs->setDialogAddTagVisible(true);
    IconContainerManage::getInstance()->doOperation(container, icon);
    QVERIFY(!dialogs->getLastOpenedDialogVisible());
    QVERIFY(!dialogs->getDialogAddTagVisible());
    // One announcement per call, for the unknown command as well.
    QCOMPARE(done.count(), 2);
}

void tst_IconContainerManage::modelPanelsClose()
{
    CurrentModelPara* panels = CurrentModelPara::getInstance();
    // The fields are set directly and before the spies exist, so the counts include just what the
    // command announces.
    panels->rotateUiVisible = true;
    panels->selectUiVisible = true;
    QSignalSpy rotate(panels, &CurrentModelPara::rotateUiVisible_Notify);
    QSignalSpy select(panels, &CurrentModelPara::selectUiVisible_Notify);
    IconContainerManage::getInstance()->doOperation("Setting/Help", "newFunction");
    // An open rotate panel is enough to close the selection panel along with it.
    QVERIFY(!panels->rotateUiVisible && !panels->selectUiVisible && !panels->transformUiVisible);
    QCOMPARE(rotate.count(), 1);
    QCOMPARE(select.count(), 1);

    // With no transform panel open the selection panel stays.
    panels->selectUiVisible = true;
    IconContainerManage::getInstance()->doOperation("Setting/Help", "newFunction");
    QVERIFY(panels->selectUiVisible);
    // Still 1 from the first command: setting the field sends no signal, and the second command
    // left the panel alone.
    QCOMPARE(select.count(), 1);
    // Not reset by init, so it is closed here for the tests that follow.
    panels->selectUiVisible = false;
}

void tst_IconContainerManage::postsOperations_data()
{
    QTest::addColumn<QString>("container");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("request");
    // Whether the operation moves the history cursor on. The symmetric supports do not.
    QTest::addColumn<bool>("recorded");
    QTest::newRow("repair check") << "Repair" << "detectTriangle" << "modelRepair" << "modelRepairInit|" << true;
    QTest::newRow("auto orientation") << "Support" << "autoOrientation" << "autoOrient" << "|" << true;
    QTest::newRow("suspend detection") << "Support" << "suspendDetection" << "detectSuspend" << "detect|" << true;
    QTest::newRow("symmetric supports") << "Support" << "symmetricalSupport" << "symmetrySupport" << "auto|"
                                        << false;
}

void tst_IconContainerManage::postsOperations()
{
    QFETCH(QString, container);
    QFETCH(QString, icon);
    QFETCH(QString, operation);
    QFETCH(QString, request);
    QFETCH(bool, recorded);
    // The history is shared and grows over the tests, so it is compared with its position before
    // the command.
    const int historyBefore = ToolsProxy::getInstance()->historyCursor();
    // Closed first, since the repair check is expected to open this dialog and the other rows to
    // leave it closed.
    DialogManage::getInstance()->setDialogRepairProVisible(false);
    IconContainerManage::getInstance()->doOperation(container, icon);
    // The named operation gets exactly one request and the other three none, so a request sent to
    // the wrong one is noticed too.
    for (auto& op : ops)
        QCOMPARE(op->requests, op->name == operation ? QStringList{request} : QStringList());
    QCOMPARE(ToolsProxy::getInstance()->historyCursor() > historyBefore, recorded);
    QCOMPARE(DialogManage::getInstance()->getDialogRepairProVisible(), icon == "detectTriangle");
}

void tst_IconContainerManage::cutStartsAFreshLine()
{
    WindowOpPara* view = WindowOpPara::getInstance();
    // The view gets a size and its matrix before the line is set in viewport coordinates.
    view->viewportWidth = 800;
    view->viewportHeight = 600;
    view->updateViewMatrix(false);
    DialogManage* dialogs = DialogManage::getInstance();
    dialogs->setCurrentCutState("symmetricalSupport");
    dialogs->setCutLineCoordinate(1, 2, 3, 4);
    // In this state a finished line starts the symmetric supports at once. That is what the cut
    // command must not set off again with the old line.
    QCOMPARE(op_("symmetrySupport")->requests.size(), 1);
    // Emptied, so that the check at the end sees just what the cut command posts.
    op_("symmetrySupport")->requests.clear();
    const bool before = dialogs->getDialogCutVisible();
    IconContainerManage::getInstance()->doOperation("Prepare", "cut");
    QCOMPARE(dialogs->getDialogCutVisible(), !before);
    QCOMPARE(dialogs->getCurrentCutState(), QString("cut"));
    // The old line no longer counts as drawn; a new one is needed before cutting.
    QVERIFY(!dialogs->getBCutReady());
    QVERIFY(op_("symmetrySupport")->requests.isEmpty());
}

void tst_IconContainerManage::collisionCheck()
{
    DialogManage* dialogs = DialogManage::getInstance();
    WindowOpPara* view = WindowOpPara::getInstance();
    IconContainerManage* commands = IconContainerManage::getInstance();

    // Boxes of size 10 at 0 and 30 stand well apart, so the check reports a text and opens no
    // dialog.
    shellScene::addBox(QVector3D(10, 10, 10), 0, 0);
    shellScene::addBox(QVector3D(10, 10, 10), 30, 0);
    commands->doOperation("Analyze/Measure", "collisionDetection");
    QVERIFY(!dialogs->getDialogCollisionDetectVisible());
    QCOMPARE(view->getProgressText(), QString("There is no collision !"));

    // At 34 the third box is just 4 away from the second, less than its size of 10, so the two
    // overlap.
    shellScene::addBox(QVector3D(10, 10, 10), 34, 0);
    commands->doOperation("Analyze/Measure", "collisionDetection");
    QVERIFY(dialogs->getDialogCollisionDetectVisible());
    QCOMPARE(CollisionDetectModel::getInstance()->rowCount(), 3);

    // The same command closes the result.
    commands->doOperation("Analyze/Measure", "collisionDetection");
    QVERIFY(!dialogs->getDialogCollisionDetectVisible());
}

void tst_IconContainerManage::revealFallsBackToTheFolder_data()
{
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QString>("folder");
    // The rows are built after initTestCase, so the paths are those of the fresh store.
    const ConfigSet* settings = ConfigSet::getInstance();
    QTest::newRow("manual") << "manual" << settings->getPath(0, QString()) + "/manual/";
    QTest::newRow("log") << "openLog" << settings->getPath(4, QString());
}

void tst_IconContainerManage::revealFallsBackToTheFolder()
{
    QFETCH(QString, icon);
    QFETCH(QString, folder);
    // No log file: the file manager has nothing to show, the folder opens.
    QFile::remove(ConfigSet::getInstance()->getPath(4, "volmirax.log"));
    IconContainerManage::getInstance()->doOperation("Setting/Help", icon);
    // Exactly one URL reaches the desktop, with no second one from the first attempt.
    QCOMPARE(urls.urls.size(), 1);
    // Both sides are cleaned, because the expected paths may end in a slash or hold a double one,
    // which says nothing about the folder.
    QCOMPARE(QDir::cleanPath(urls.urls[0].toLocalFile()), QDir::cleanPath(folder));
}

void tst_IconContainerManage::pluginPageToggles()
{
    PluginPageDouble plugins;
    // Installed before the command, which reaches the page through the port.
    PluginCatalogPort::install(&plugins);
    IconContainerManage::getInstance()->doOperation("Setting/Help", "plugin");
    QVERIFY(plugins.shown);
    // Run again, the command hides the page, so it sets the opposite of what is shown.
    IconContainerManage::getInstance()->doOperation("Setting/Help", "plugin");
    QVERIFY(!plugins.shown);
}

void tst_IconContainerManage::updateDialogToggles()
{
    UpdateDialogDouble update;
    // The command reaches the double through the port, so it has to be installed first.
    UpdateDialogPort::install(&update);
    IconContainerManage::getInstance()->doOperation("Setting/Help", "checkUpdate");
    QVERIFY(update.shown);
    // A second run brings the flag back, so each command toggles an odd number of times.
    IconContainerManage::getInstance()->doOperation("Setting/Help", "checkUpdate");
    QVERIFY(!update.shown);
}

// A measuring command shows its mode; another command hides an overlay
// that the model list's size display does not hold open.
void tst_IconContainerManage::measuringCommandsDriveTheOverlay()
{
    // The command finds the overlay without being handed it, so it has to exist before the command
    // runs. It starts hidden so that the next check proves the command showed it.
    auto overlay = std::make_unique<MeasurePainter>();
    overlay->setVisible(false);
    IconContainerManage* manager = IconContainerManage::getInstance();
    LoadedFileListModel* list = LoadedFileListModel::getInstance();
    manager->doOperation("Analyze/Measure", "twoPointDistance");
    QVERIFY(overlay->isVisible());
    // With the size display off, nothing holds the overlay open and the next command may hide it.
    list->setFileListShowSizeFlag(false);
    manager->doOperation("Setting/Help", "setting");
    QVERIFY(!overlay->isVisible());

    QSignalSpy sizeFlag(list, &LoadedFileListModel::fileListShowSizeFlag_Notify);
    // Set on the field and not through the setter, so the spy counts just the signal that the
    // command causes.
    list->fileListShowSizeFlag = true;
    // With the size display on, another command switches it off and announces that once. This is
    // also the second run of the setting command, which puts its dialog back as it was.
    manager->doOperation("Setting/Help", "setting");
    QVERIFY(!list->getFileListShowSizeFlag());
    QCOMPARE(sizeFlag.count(), 1);
}

// UrlCatcher and the test class are declared in a source file, so the generated moc code has to be
// included after them.
QTEST_MAIN(tst_IconContainerManage)
#include "tst_IconContainerManage.moc"
