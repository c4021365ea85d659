/*
 * Holds the command icons of the interface by container and carries out the command behind a
 * clicked icon. A fixed table gives the default rows; the constructor turns them into items, puts
 * them in the order the user saved and fills a second map with the actions under the same
 * container and icon ids. doOperation checks the selection, runs the action, adjusts the measuring
 * overlay, closes leftover panels and then announces the click. Moving an icon changes the stored
 * list and saves its order at once. The ids tie all of this together, so a renamed id has to
 * change everywhere it is used.
 */
#include "app/IconContainerManage.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QMetaProperty>
#include <QStringList>
#include <QUrl>

#include <vector>

#include "app/UpdateDialogPort.h"
#include "core/DiagnosticLines.h"
#include "core/ModelSet.h"
#include "geometry/ColDetect.h"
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

namespace {

// How a row names its icons: a stem with a "-1" variant for the selected
// state, a stem used for both, or one full path for both.
enum class IconForm { Pair, Same, Path };

// One command as the table spells it. The pointers refer to string literals, so a row owns
// nothing.
struct CommandRow
{
    // Key for the action and for the saved order. The order is stored as ids joined by commas, so
    // an id must not contain one.
    const char* itemId;
    // Copied into the item as it stands, without translation.
    const char* rawText;
    IconForm form;
    const char* icon;
};

// The id is also part of the settings key of the saved order and the outer key of the actions;
// renaming it cuts the container off from both.
struct ContainerTable
{
    const char* id;
    std::vector<CommandRow> rows;
};

const std::vector<ContainerTable>& containerTables()
{
    // Built once, on first use. The sequence of rows is the default order on screen until the user
    // moves an icon. A new command needs a row here and usually an entry in buildActions_; the
    // four measuring rows have none, because followMeasuringOverlay_ serves them.
    static const std::vector<ContainerTable> tables = {
        {"Start",
         {
             {"newProject", "New Project", IconForm::Pair, "openProject"},
             {"openProject", "Open Project", IconForm::Path, "qrc:/imagesPro/openProject--1.svg"},
             {"open", "Open", IconForm::Pair, "open"},
             {"lastOpen", "Recently Opened", IconForm::Pair, "lastOpen"},
             {"saveProject", "Save Project", IconForm::Pair, "saveProject"},
             {"saveAllAs", "Save All As", IconForm::Pair, "saveAs"},
             {"saveAs", "Merge Export", IconForm::Same, "MergeExport"},
             {"exportParts", "Section Export", IconForm::Same, "SectionExport"},
             {"addMachine", "Add Machine", IconForm::Pair, "addMachine"},
         }},
        {"Prepare",
         {
             {"copy", "Copy", IconForm::Pair, "copy"},
             {"splitModel", "Split Model", IconForm::Pair, "splitModel"},
             {"autoLayout", "Auto Layout", IconForm::Pair, "autoLayout"},
             {"addTag", "Add Tag", IconForm::Pair, "addTag"},
             {"boolOperation", "Boolean Operation", IconForm::Pair, "boolOperation"},
             {"cut", "Cut", IconForm::Pair, "cut"},
             {"hollow", "Hollow", IconForm::Pair, "hollow"},
             {"digHole", "Dig Hole", IconForm::Pair, "digHole"},
             {"editMesh", "Edit Mesh", IconForm::Pair, "editMesh"},
         }},
        {"Repair",
         {
             {"detectTriangle", "Detect", IconForm::Pair, "autoRepair"},
             {"ClosedHole", "Closed Hole", IconForm::Same, "ClosedHole"},
             {"CloseAllHoles", "Close All Holes", IconForm::Same, "CloseAllHoles"},
             {"RemoveRedundantShells", "Remove Redundant Shells", IconForm::Same, "RemoveRedundantShells"},
             {"StitchTriangle", "Stitch Triangle", IconForm::Same, "StitchTriangle"},
             {"OrientationRepair", "Orientation Repair", IconForm::Same, "OrientationRepair"},
             {"SplitAndIntersect", "Split And Intersect", IconForm::Same, "SplitAndIntersect"},
             {"DeleteIntersection", "Delete Intersection", IconForm::Same, "DeleteIntersection"},
             {"DeletePointedTriangle", "Delete Pointed Triangle", IconForm::Same, "DeletePointedTriangle"},
             {"DeleteDuplicateFaces", "Delete Duplicate Faces", IconForm::Same, "DeleteDuplicateFaces"},
             {"CoatedOuterSurface", "Coated Outer Surface", IconForm::Same, "CoatedOuterSurface"},
         }},
        {"Support",
         {
             {"autoOrientation", "Auto Orientation", IconForm::Pair, "autoOrientation"},
             {"suspendDetection", "Suspend Detection", IconForm::Pair, "suspendDetection"},
             {"symmetricalSupport", "Symmetrical Support", IconForm::Pair, "symmetricalSupport"},
         }},
        {"Analyze/Measure",
         {
             {"collisionDetection", "Collision Detection", IconForm::Pair, "collisionDetection"},
             {"displaySize", "Display Size", IconForm::Pair, "displaySize"},
             {"twoPointDistance", "Two Point Distance", IconForm::Pair, "twoPointDistance"},
             {"pointToPlaneDistance", "Point To Plane Distance", IconForm::Pair, "pointToPlaneDistance"},
             {"parallelPlaneDistance", "Parallel Plane Distance", IconForm::Pair, "parallelPlaneDistance"},
         }},
        {"Setting/Help",
         {
             {"setting", "Setting", IconForm::Pair, "setting"},
             {"aboutVexilPro", "About VOLMIRAX Pro", IconForm::Pair, "aboutVexilPro"},
             {"checkUpdate", "Check Update", IconForm::Pair, "checkUpdate"},
             {"manual", "Manual", IconForm::Pair, "manual"},
             {"factorySetting", "Factory Setting", IconForm::Pair, "factorySetting"},
             {"shortcut", "Shortcut", IconForm::Pair, "shortcut"},
             {"plugin", "Plugin", IconForm::Pair, "plugin"},
             {"openLog", "Open Log", IconForm::Pair, "openLog"},
             {"technicalSupport", "Technical Support", IconForm::Pair, "echnicalSupport"},
         }},
    };
    return tables;
}

// Turns a table row into an item with full icon addresses. Pair with "copy" gives
// "qrc:/imagesPro/copy.svg" and "qrc:/imagesPro/copy-1.svg"; Same with "ClosedHole" gives
// "qrc:/imagesPro/ClosedHole.svg" twice; Path takes the text unchanged for both states.
IconItem itemOf(const CommandRow& row)
{
    IconItem item;
    const QString icon = QString::fromLatin1(row.icon);
    const QString stemPath = QStringLiteral("qrc:/imagesPro/") + icon;
    switch (row.form) {
    case IconForm::Pair:
        item.baseUrl = stemPath + QStringLiteral(".svg");
        item.selectUrl = stemPath + QStringLiteral("-1.svg");
        break;
    case IconForm::Same:
        item.baseUrl = item.selectUrl = stemPath + QStringLiteral(".svg");
        break;
    case IconForm::Path:
        item.baseUrl = item.selectUrl = icon;
        break;
    }
    item.itemId = QString::fromLatin1(row.itemId);
    item.rawText = QString::fromLatin1(row.rawText);
    return item;
}

QString orderKey(const QString& containerId)
{
    // Loading and storing both build the key here, so they cannot drift apart: "Start" is kept
    // under "container_Start".
    return QStringLiteral("container_") + containerId;
}

// Position of the first item with this id, or -1. The callers treat -1 differently: the saved
// order skips such an id, while a move takes it as position 0.
int positionOf(const QList<IconItem>& items, const QString& itemId)
{
    for (int i = 0; i < items.size(); ++i) {
        if (items[i].itemId == itemId)
            return i;
    }
    return -1;
}

// The commands that act on the selected models and need one.
bool actsOnSelection(const QString& iconId)
{
    // Compared without the container, so an id listed here needs a selection wherever it is used.
    // "saveAllAs" is left out on purpose of its scope: it does not depend on the selection.
    return iconId == QLatin1String("saveAs") || iconId == QLatin1String("exportParts") ||
           iconId == QLatin1String("copy") || iconId == QLatin1String("hollow") ||
           iconId == QLatin1String("CloseAllHoles");
}

void showFileDialog(const char* kind)
{
    MyFileDialog::getInstance()->show(QString::fromLatin1(kind));
}

void notifyModelPanels(CurrentModelPara* panels)
{
    // The visibility flags are plain fields, so a write to them tells nobody. The caller sets all
    // of them first and then comes here, so listeners do not see a half-changed set.
    emit panels->transformUiVisible_Notify();
    emit panels->scaleUiVisible_Notify();
    emit panels->rotateUiVisible_Notify();
    emit panels->mirrorUiVisible_Notify();
    emit panels->selectUiVisible_Notify();
}

} // namespace

IconContainerManage* IconContainerManage::getInstance()
{
    // The first call builds the containers and reads their saved order, so the settings must be
    // usable by then.
    static IconContainerManage* instance = new IconContainerManage();
    return instance;
}

IconContainerManage::IconContainerManage(QObject* parent) : CommandContainerPort(parent)
{
    buildContainers_();
    buildActions_();
}

QStringList IconContainerManage::containerIds()
{
    // In table order. Saved settings reorder the icons inside a container, not the containers
    // themselves.
    QStringList ids;
    for (const ContainerTable& table : containerTables())
        ids.append(QString::fromLatin1(table.id));
    return ids;
}

const QList<IconItem>* IconContainerManage::container(const QString& containerId) const
{
    // Points into the stored list instead of copying it; an unknown id gives null, which callers
    // have to check.
    const auto it = containers.constFind(containerId);
    return it == containers.constEnd() ? nullptr : &it.value();
}

// ---------------------------------------------------------------- order

void IconContainerManage::buildContainers_()
{
    for (const ContainerTable& table : containerTables()) {
        QList<IconItem> items;
        for (const CommandRow& row : table.rows)
            items.append(itemOf(row));
        const QString id = QString::fromLatin1(table.id);
        // Applied to the default list before it is stored. Items are only moved, not added or
        // dropped, so a command that the saved text does not mention still appears.
        applySavedOrder_(id, items);
        containers.insert(id, items);
    }
}

// Each saved id in turn takes the place of its position in the saved text;
// ids that name no command of the container change nothing.
void IconContainerManage::applySavedOrder_(const QString& containerId, QList<IconItem>& items) const
{
    // With items A, B, C, D and the saved text "C,X,A", C moves to the front (C, A, B, D), X is
    // unknown and skipped, and A goes to position 2 (C, B, A, D). An unknown id still uses up its
    // position in the text.
    const QString saved = ConfigSet::getInstance()->getGlobalConfParaS(orderKey(containerId));
    if (saved.isEmpty())
        return;
    const QStringList parts = saved.split(',');
    for (int i = 0; i < parts.size(); ++i) {
        const int k = positionOf(items, parts[i]);
        // Unknown, or already in place.
        if (k < 0 || k == i)
            continue;
        const IconItem item = items.takeAt(k);
        // The list is one shorter after takeAt, and the saved text may hold more ids than the
        // container has items. The cap turns a position past the end into an append, where insert
        // would be out of range.
        items.insert(std::min(i, int(items.size())), item);
    }
}

void IconContainerManage::storeOrder_(const QString& containerId) const
{
    // Writes the complete order, not just the change, in the comma form that applySavedOrder_
    // splits again.
    QStringList ids;
    for (const IconItem& item : containers.value(containerId))
        ids.append(item.itemId);
    ConfigSet::getInstance()->setGlobalConfParaS(orderKey(containerId), ids.join(','));
}

void IconContainerManage::move(QString uniqueId, QString moveFrom, QString moveTo)
{
    if (moveFrom == moveTo)
        return;
    auto it = containers.find(uniqueId);
    if (it == containers.end() || it.value().isEmpty())
        return;
    // A reference, so the edit below changes the stored list itself and storeOrder_ then reads the
    // new order.
    QList<IconItem>& items = it.value();
    // An id the container does not hold counts as the first position, for the source and the
    // target alike.
    const int from = std::max(0, positionOf(items, moveFrom));
    const int to = std::max(0, positionOf(items, moveTo));
    // The target position is taken before the removal, so the icon ends up exactly at the target's
    // old index. In A, B, C, D, moving A to C gives B, C, A, D, and moving D to B gives A, D, B,
    // C. After the removal the index is at most the list's size, which insert accepts.
    items.insert(to, items.takeAt(from));
    storeOrder_(uniqueId);
}

// ---------------------------------------------------------------- dispatch

IconContainerManage::Action IconContainerManage::toggle_(const char* flag)
{
    // Returns an action that flips a boolean property of DialogManage, found by name on each
    // click. The closure keeps only the pointer, so the name must outlive the action; string
    // literals do.
    return [flag] {
        DialogManage* dialogs = DialogManage::getInstance();
        const QMetaObject* meta = dialogs->metaObject();
        // An unknown name gives index -1 and thus an invalid property. A misspelt flag therefore
        // shows up only when the icon is clicked, as a diagnostic line.
        const QMetaProperty property = meta->property(meta->indexOfProperty(flag));
        if (!property.isValid()) {
            VOLMIRAX_ERROR_LINE("IconContainerManage::toggle_");
            return;
        }
        // Written through the property system, so the property's own setter runs as it would for a
        // write from QML.
        property.write(dialogs, !property.read(dialogs).toBool());
    };
}

// The objects an action works on are looked up when it runs, so that making
// the containers makes nothing else.
void IconContainerManage::buildActions_()
{
    // Outer and inner keys must match the ids that doOperation receives, letter for letter; a key
    // that differs is simply not found.
    actions["Start"] = {
        {"newProject", [] { LoadedFileListModel::getInstance()->newProject(); }},
        {"openProject", [] { showFileDialog("load_proj"); }},
        {"open", [] { showFileDialog("load_mesh"); }},
        {"lastOpen", toggle_("lastOpenedDialogVisible")},
        {"saveProject", [] { showFileDialog("save_proj"); }},
        {"saveAllAs", [] { showFileDialog("save_as"); }},
        {"saveAs",
         [] {
             // The writers read the flag when the save runs; nobody watches it.
             QmlSignalProxy::getInstance()->saveSelectModelFlag = true;
             // The flag is set before the dialog opens, so it is in place whenever the save
             // follows.
             showFileDialog("save_as");
         }},
        {"exportParts",
         [] {
             // "saveAllAs", "saveAs" and this command open the same kind of dialog; only the flags
             // tell the save which of them was meant.
             QmlSignalProxy::getInstance()->exportPartsFlag = true;
             showFileDialog("save_as");
         }},
        {"addMachine", toggle_("dialogAddMachineVisible")},
    };
    actions["Prepare"] = {
        {"copy", toggle_("dialogCopyVisible")},
        {"splitModel", toggle_("dialogSplitModelVisible")},
        {"autoLayout",
         [] {
             // toggle_ only makes an action; the second pair of brackets runs it here, before the
             // view is asked to redraw.
             toggle_("dialogAutoLayoutProVisible")();
             emit WindowOpPara::getInstance()->updateRequestSig();
         }},
        {"addTag", toggle_("dialogAddTagVisible")},
        {"boolOperation", toggle_("dialogBooleanVisible")},
        {"cut",
         [] {
             // The cut state and line are reset on every click, whether it opens or closes the
             // dialog.
             toggle_("dialogCutVisible")();
             DialogManage* dialogs = DialogManage::getInstance();
             dialogs->setCurrentCutState(QStringLiteral("cut"));
             dialogs->setCutLineCoordinate(0, 0, 0, 0);
         }},
        {"hollow", toggle_("dialogHollowProVisible")},
        {"digHole", toggle_("dialogDigHoleProVisible")},
        {"editMesh", toggle_("dialogEditMeshProVisible")},
        {"surfaceBlur", toggle_("dialogSurfaceBlurVisible")},
        {"autoOrientation", toggle_("dialogAutoOrientationVisible")},
    };
    actions["Repair"] = {
        {"detectTriangle",
         [] {
             // The repair is initialised before its dialog shows. The dialog is set visible, not
             // toggled, so a second click initialises again and leaves it open.
             ToolsProxy::getInstance()->doOperation(QStringLiteral("modelRepair"), QStringLiteral("modelRepairInit"),
                                                    QString(), true);
             DialogManage::getInstance()->setDialogRepairProVisible(true);
         }},
        {"CloseAllHoles",
         [] {
             ToolsProxy::getInstance()->doOperation(QStringLiteral("autoModelRepair"), QStringLiteral("autoModelRepair"),
                                                    QString(), true);
         }},
        {"StitchTriangle", toggle_("dialogTriangleJointVisible")},
        {"DeletePointedTriangle", toggle_("dialogDeleteSharpTrianglesVisible")},
        {"editMesh", toggle_("dialogEditMeshProVisible")},
    };
    // "autoOrientation" is applied directly here, while the same id under "Prepare" toggles a
    // dialog. This is why actions are looked up by container first.
    actions["Support"] = {
        {"autoOrientation", [] { DialogManage::getInstance()->applyAutoOrientation(0); }},
        {"suspendDetection", [] { DialogManage::getInstance()->applyDetectSuspend(); }},
        {"symmetricalSupport",
         [] {
             ToolsProxy::getInstance()->doOperation(QStringLiteral("symmetrySupport"), QStringLiteral("auto"),
                                                    QString(), false);
         }},
        {"SuspendedSupport", toggle_("suspendedSupportDialogVisible")},
    };
    // The measuring commands of this container have no entry: doOperation finds no action for them
    // and followMeasuringOverlay_ switches the mode.
    actions["Analyze/Measure"] = {
        {"collisionDetection", [this] { checkCollisions_(); }},
        {"screenSave", toggle_("dialogScreenShotVisible")},
    };
    actions["Setting/Help"] = {
        {"setting", toggle_("dialogSettingProVisible")},
        {"aboutVexilPro", toggle_("dialogAboutVexilProVisible")},
        {"checkUpdate", [] { UpdateDialogPort::instance()->toggleUpdateDialog(); }},
        {"manual",
         [] {
             const QString folder = ConfigSet::getInstance()->getPath(0, QString()) + QStringLiteral("/manual/");
             // The folder is both the thing to show and the fallback: if it cannot be selected in
             // the file manager, it is opened.
             revealPath_(folder, folder);
         }},
        {"factorySetting", [] { ConfigSet::getInstance()->tryToFactorySetting(); }},
        {"shortcut", toggle_("dialogShortCutVisible")},
        {"plugin",
         [] {
             // This visibility flag belongs to the plugin catalogue, not to DialogManage, so
             // toggle_ cannot reach it.
             PluginCatalogPort* plugins = PluginCatalogPort::instance();
             plugins->setPluginUiVisible(!plugins->getPluginUiVisible());
         }},
        {"openLog",
         [] {
             const ConfigSet* settings = ConfigSet::getInstance();
             // Tries to select the log file itself and falls back to opening the configuration
             // folder.
             revealPath_(settings->getPath(ConfigSet::configFolderKind, QStringLiteral("volmirax.log")), settings->getPath(ConfigSet::configFolderKind, QString()));
         }},
        {"technicalSupport", toggle_("dialogTechnicalSupportVisible")},
    };
}

// A collision ends as the result dialog; a second click closes it.
void IconContainerManage::checkCollisions_()
{
    DialogManage* dialogs = DialogManage::getInstance();
    if (dialogs->getDialogCollisionDetectVisible()) {
        dialogs->setDialogCollisionDetectVisible(false);
        return;
    }
    // Rebuilt before the test, so the list is current by the time the dialog may show.
    CollisionDetectModel::getInstance()->rebuildFromScene();
    const std::vector<Model*> models = ModelSet::getInstance()->models();
    ColDetect detector;
    bool collides = false;
    // Tests each pair once, as k starts after i: four models give at most six tests. Both loops
    // stop at the first hit, since one collision decides the outcome. With fewer than two models
    // nothing is tested and the message reports no collision.
    for (size_t i = 0; i < models.size() && !collides; ++i) {
        for (size_t k = i + 1; k < models.size() && !collides; ++k)
            collides = detector.detect(models[i], models[k]);
    }
    if (collides)
        dialogs->setDialogCollisionDetectVisible(true);
    else
        WindowOpPara::getInstance()->setDisappearProgressText(
            QCoreApplication::translate("QObject", "There is no collision !"), 3000);
}

// Shows the path in the file manager; where that fails, opens its folder.
void IconContainerManage::revealPath_(const QString& path, const QString& folder)
{
    WindowOpPara* view = WindowOpPara::getInstance();
    if (view->selectFile(path))
        return;
    QDesktopServices::openUrl(QUrl(view->getPathUrl(folder), QUrl::TolerantMode));
}

bool IconContainerManage::needsSelectedModel_(const QString& iconId)
{
    // The result true means that the command must not run, because it needs a selected model and
    // there is none; the user has then been prompted already.
    if (!actsOnSelection(iconId))
        return false;
    LoadedFileListModel* list = LoadedFileListModel::getInstance();
    if (list->selectedModelNumber >= 1)
        return false;
    // A plain field, so the signal has to be sent by hand after the write.
    list->selectModelPrompt = true;
    emit list->selectModelPrompt_Notify();
    return true;
}

// A measuring command switches the overlay's mode; any other command
// closes an overlay that the model list did not open for its sizes.
void IconContainerManage::followMeasuringOverlay_(const QString& iconId)
{
    // Can be null; then there is no overlay to follow and the click goes on as usual.
    MeasurePainter* overlay = MeasurePainter::getInstance();
    if (!overlay)
        return;
    // The command ids double as the overlay's mode names and are passed on unchanged, so the two
    // sets must stay equal.
    static const QStringList modes{QStringLiteral("displaySize"), QStringLiteral("twoPointDistance"),
                                   QStringLiteral("pointToPlaneDistance"), QStringLiteral("parallelPlaneDistance")};
    if (modes.contains(iconId)) {
        overlay->switchMode(iconId);
        return;
    }
    LoadedFileListModel* list = LoadedFileListModel::getInstance();
    if (!overlay->isVisible()) {
        // With the overlay hidden no sizes are on show, so the list's flag is cleared to match.
        list->fileListShowSizeFlag = false;
        emit list->fileListShowSizeFlag_Notify();
    } else if (!list->fileListShowSizeFlag) {
        // Visible without the list's flag means that a measuring command opened it; with the flag
        // set it stays, whatever command was clicked.
        overlay->switchMode(QStringLiteral("None"));
    }
}

void IconContainerManage::closeLeftovers_(const QString& iconId)
{
    DialogManage* dialogs = DialogManage::getInstance();
    // Runs after the action, so a dialog's own command is exempt: it has just toggled the dialog,
    // and closing it here would undo an opening at once.
    if (iconId != QLatin1String("lastOpen") && dialogs->getLastOpenedDialogVisible())
        dialogs->setLastOpenedDialogVisible(false);
    if (iconId != QLatin1String("addTag") && dialogs->getDialogAddTagVisible())
        dialogs->setDialogAddTagVisible(false);
    CurrentModelPara* panels = CurrentModelPara::getInstance();
    // The select panel is not tested but is closed with the others. All flags and the current
    // model are cleared before the notifications go out, so listeners read the final state.
    if (panels->transformUiVisible || panels->scaleUiVisible || panels->rotateUiVisible || panels->mirrorUiVisible) {
        panels->transformUiVisible = false;
        panels->scaleUiVisible = false;
        panels->rotateUiVisible = false;
        panels->mirrorUiVisible = false;
        panels->selectUiVisible = false;
        panels->updateCurrentModel(nullptr);
        notifyModelPanels(panels);
    }
}

void IconContainerManage::doOperation(QString containerId, QString iconId)
{
    // The only early way out: without the selection it needs, a command neither runs nor touches
    // overlay and panels, and no signal is sent.
    if (needsSelectedModel_(iconId))
        return;
    // An unknown container or icon gives an empty function, which is skipped; the steps below
    // still run.
    const Action action = actions.value(containerId).value(iconId);
    if (action)
        action();
    followMeasuringOverlay_(iconId);
    closeLeftovers_(iconId);
    // Sent last, when dialogs and panels have settled, and also for ids without an action here,
    // such as "ClosedHole".
    emit doOperation_Notify(containerId, iconId);
}
