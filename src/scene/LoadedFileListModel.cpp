/*
 * Keeps the QML list of loaded models in step with the scene's model set. A row holds no model
 * pointer: row and model are paired by display name each time one is needed, so a rename has to
 * reach both sides. Scene changes arrive through requestSyncWithModelSet, which runs
 * doSyncWithModelset on the list's own thread to drop and append rows. User actions go the other
 * way, writing the row and then the model's flags or colour, with GuiRenderLock held where the
 * render pass might read or free in between. Deleting, resetting and opening projects mark models,
 * have the scene delete them, and then bring the rows, the current index and the slices into line.
 */
#include "scene/LoadedFileListModel.h"
#include "scene/QmlSignalProxy.h"
#include "scene/CurrentModelPara.h"
#include "scene/SceneLog.h"

#include "core/DebugLineList.h"
#include "core/GuiRenderLock.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "core/ModelSetHold.h"
#include "core/SupportSetPort.h"
#include "io/MyFileDialog.h"
#include "jobs/GuiThreadCall.h"
#include "scene/WindowOpHub.h"
#include "settings/CommandRecorderPort.h"
#include "settings/ConfigSet.h"
#include "settings/MessagePort.h"
#include "slicer/SlicerJob.h"
#include "support/SupportGroup.h"
#include "support/SupportPart.h"
#include "support/UnsupportedPoints.h"
#include "tools/OperationHelpers.h"
#include "tools/ToolsProxy.h"
#include "ui/CommandContainerPort.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QRandomGenerator64>

#include <algorithm>

namespace {
// QColor::rgb() returns 0xffRRGGBB; the mask drops the alpha byte, so #4e8db6 becomes 0x4e8db6.
// Model colours are kept in this form, which lets them be compared with the stored colours by
// plain equality.
quint32 rgbOf(const QColor& colour)
{
    return colour.rgb() & 0xffffffu;
}

quint32 storedColour(const QString& key, const QString& defaultVal)
{
    return rgbOf(ConfigSet::getInstance()->getGlobalConfParaColor(key, defaultVal));
}
} // namespace

LoadedFileListModel* LoadedFileListModel::getInstance()
{
    // Published before the colours are read: a settings store made by that
    // read restores the select-all switch through this very list.
    static LoadedFileListModel* instance = nullptr;
    if (!instance) {
        // The pointer is set before readColours_() runs, so a nested getInstance() finds it and
        // returns. Making the object the static's initialiser would not do: re-entering that
        // initialisation is undefined behaviour.
        instance = new LoadedFileListModel();
        instance->readColours_();
    }
    return instance;
}

void LoadedFileListModel::readColours_()
{
    selectedModelColor = storedColour(QStringLiteral("selectedModelColor"), QStringLiteral("4e8db6"));
    unSelectedModelColor = storedColour(QStringLiteral("unSelectedModelColor"), QStringLiteral("808080"));
    supportColor = storedColour(QStringLiteral("supportColor"), QStringLiteral("acc8c8"));
}

LoadedFileListModel::LoadedFileListModel()
{
    // Rows are touched on the GUI thread only, whoever made the list first.
    if (QCoreApplication* app = QCoreApplication::instance())
        moveToThread(app->thread());
    // Emitted from the job thread too: then the rebuild is queued to this one.
    connect(this, &LoadedFileListModel::requestSyncWithModelSet, this, &LoadedFileListModel::doSyncWithModelset);
    // These are automatic connections: emitted on the list's own thread the slot runs before emit
    // returns, emitted elsewhere it runs later from that thread's event loop.
    connect(this, &LoadedFileListModel::requestClear, this, &LoadedFileListModel::clear);
}

LoadedFileListModel::~LoadedFileListModel()
{
    qDeleteAll(rows);
}

// ---------------------------------------------------------------- rows

int LoadedFileListModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat, so a valid parent, which is always a row, has no children.
    return parent.isValid() ? 0 : rows.size();
}

QVariant LoadedFileListModel::data(const QModelIndex& index, int role) const
{
    const LoadedFileRow* row = rowAt_(index.row());
    if (!row)
        return QVariant();
    switch (role) {
    case FileNameRole:
    case ModelDataRole: return row->fileName;
    case ModelColorRole: return row->modelColor;
    case ModelVisibleRole: return row->modelVisible;
    case ModelSelectedRole: return row->modelSelected;
    default: return QVariant();
    }
}

QHash<int, QByteArray> LoadedFileListModel::roleNames() const
{
    return {{FileNameRole, "fileName"},
            {ModelColorRole, "modelColor"},
            {ModelVisibleRole, "modelVisible"},
            {ModelSelectedRole, "modelSelected"},
            {ModelDataRole, "modelData"}};
}

// The model is looked up afresh by the row's name at each call, so a row cannot keep a pointer to
// a freed model. Null means there is no such row or the scene knows no model of that name; callers
// have to check.
Model* LoadedFileListModel::modelOfRow_(int row) const
{
    const LoadedFileRow* entry = rowAt_(row);
    return entry ? ModelSet::getInstance()->getModelByName(entry->fileName) : nullptr;
}

void LoadedFileListModel::announceRow_(int row)
{
    const QModelIndex changed = index(row);
    emit dataChanged(changed, changed);
}

void LoadedFileListModel::announceAllRows_()
{
    // With no rows the last index would be -1 and the announced range invalid.
    if (!rows.isEmpty())
        emit dataChanged(index(0), index(rows.size() - 1));
}

// A model gone from the plate is a change to the work, whichever way it went.
void LoadedFileListModel::removeRow_(int row)
{
    // The begin and end calls must bracket the change, since views read the old count before it
    // and the new one after. The row object is owned by the list and freed here, so no reference
    // into it may be used afterwards.
    beginRemoveRows(QModelIndex(), row, row);
    delete rows.takeAt(row);
    endRemoveRows();
    ToolsProxy::getInstance()->setProjectModified(true);
}

// name must not refer to a row's own fileName: deleting that row would destroy the string while
// the loop still compares against it. deleteModelbyUniqueName takes its name by value, which keeps
// its callers clear of this.
void LoadedFileListModel::removeRowsNamed_(const QString& name)
{
    // The index stays put after a removal because the next row has moved into its place.
    for (int i = 0; i < rows.size();) {
        if (rows.at(i)->fileName == name)
            removeRow_(i);
        else
            ++i;
    }
}

// Works in two passes: rows whose name has no live model go, then live models without a row are
// appended. With rows A, B and a scene of B, C, row A is removed, B moves to 0 and keeps its
// colour and flags, and C is added at 1 and becomes current. A model already marked deleted counts
// as gone even while it is still allocated.
void LoadedFileListModel::doSyncWithModelset()
{
    // The render pass frees the models marked deleted: the hold keeps every
    // listed one allocated while the rows follow the scene.
    const ModelSetHold hold;
    const std::vector<Model*> scene = ModelSet::getInstance()->models();
    for (int i = 0; i < rows.size();) {
        const QString& name = rows.at(i)->fileName;
        const bool live = std::any_of(scene.begin(), scene.end(), [&name](const Model* model) {
            return !model->_m_deleted && model->_m_displayName == name;
        });
        if (live) {
            ++i;
            continue;
        }
        removeRow_(i);
    }
    forgetMarksOfGoneModels_(scene);
    for (Model* model : scene) {
        if (model->_m_deleted)
            continue;
        const QString& name = model->_m_displayName;
        if (std::any_of(rows.begin(), rows.end(), [&name](const LoadedFileRow* row) { return row->fileName == name; }))
            continue;
        {
            // The render pass draws by the selection and the colour.
            GuiRenderLock frame;
            if (bSelectAll)
                model->_m_selected = true;
            // A colour of 0 is taken as not set yet; a model that brings its own colour keeps it.
            // Colour and base colour are set together so that restoreAllColours_ returns to the
            // same value.
            if (model->_m_colour == 0)
                model->_m_colour = model->_m_baseColour = selectedModelColor;
        }
        auto* row = new LoadedFileRow;
        row->fileName = name;
        // QColor built from a QRgb ignores the alpha byte and is opaque, so the masked 0xRRGGBB
        // value is enough.
        row->modelColor = QColor(QRgb(model->_m_colour));
        row->modelVisible = true;
        row->modelSelected = model->_m_selected;
        beginInsertRows(QModelIndex(), rows.size(), rows.size());
        rows.append(row);
        endInsertRows();
        setCurrentIndex(rows.size() - 1);
        ToolsProxy::getInstance()->setProjectModified(true);
        // The new model is placed among the others, which may move them:
        // outlines drawn for the old places would float beside them.
        DebugLineList::getInstance()->clear();
    }
    updateSelectedCount();
}

// Collects the ids of the models not marked deleted, so that marks on a model waiting to be freed
// are dropped now and not when its memory goes.
void LoadedFileListModel::forgetMarksOfGoneModels_(const std::vector<Model*>& scene)
{
    std::vector<int> live;
    for (const Model* model : scene)
        if (!model->_m_deleted)
            live.push_back(model->_m_id);
    UnsupportedPoints::getInstance()->keepOnly(live);
}

// ---------------------------------------------------------------- properties

void LoadedFileListModel::setHoverIndex(int index)
{
    hoverIndex = index;
    emit hoverIndex_Notify();
}

// An index outside the rows leaves currentIndex as it was and takes the current model from the
// view. That is how the deletions end on an empty list: fixCurrentIndex_ gives 0, no row 0 exists,
// and the view is handed null. The signal goes out in both cases.
void LoadedFileListModel::setCurrentIndex(int index)
{
    WindowOpHub* view = WindowOpHub::getInstance();
    if (index >= 0 && index < rows.size()) {
        currentIndex = index;
        view->setCurrentModel(true, modelOfRow_(index));
    } else {
        view->setCurrentModel(true, nullptr);
    }
    emit currentIndex_Notify();
}

// No row stays highlighted as the current one: the list and the view agree
// that nothing is current.
// The view's tools (a selection shape in the mesh tools) keep working on the
// current model when the list only loses its row, so the model is let go
// here alone.
void LoadedFileListModel::forgetCurrentRow_()
{
    // -1 matches no row, so getCurrentModelName returns an empty string and checkRename compares
    // against all rows until another row becomes current.
    currentIndex = -1;
    WindowOpHub* view = WindowOpHub::getInstance();
    view->currentSelected = true;
    view->clearCurrentModel();
    // The handles go with the panel's values.
    CurrentModelPara::getInstance()->forgetShownModel();
    emit currentIndex_Notify();
}

QString LoadedFileListModel::getCurrentModelName() const
{
    const LoadedFileRow* row = rowAt_(currentIndex);
    return row ? row->fileName : QString();
}

// Does not test whether the name is taken; checkRename answers that and has to be asked first,
// because two rows of one name would resolve to the same lookup. The model is found by the row's
// old name, so the row itself is renamed last.
void LoadedFileListModel::setCurrentModelName(const QString& name)
{
    LoadedFileRow* row = rowAt_(currentIndex);
    if (!row)
        return;
    ModelSet* scene = ModelSet::getInstance();
    if (Model* model = scene->getModelByName(row->fileName)) {
        model->_m_displayName = name;
        // The scene's naming counts the name it was listed with until told.
        scene->modelChanged(model);
    }
    row->fileName = name;
    announceRow_(currentIndex);
}

void LoadedFileListModel::setSelectAll(bool value)
{
    bSelectAll = value;
    // _m_selected can be changed for a while by the temporary colouring; _m_listSelected keeps
    // what the list says, and restoreAllColours_ copies it back. Selecting through the list
    // therefore writes both.
    for (Model* model : ModelSet::getInstance()->models())
        model->_m_selected = model->_m_listSelected = value;
    for (LoadedFileRow* row : qAsConst(rows))
        row->modelSelected = value;
    qCDebug(sceneLog) << "bSelectAll";
    ConfigSet::getInstance()->setGlobalConfParaF(QStringLiteral("bSelectAll"), value ? 1.0f : 0.0f);
    announceAllRows_();
    emit bSelectAll_Notify();
    emit currentIndex_Notify();
    updateSelectedCount();
}

void LoadedFileListModel::setSelectedModelNumber(int value)
{
    selectedModelNumber = value;
    emit selectedModelNumber_Notify();
}

void LoadedFileListModel::setSelectModelPrompt(bool value)
{
    selectModelPrompt = value;
    emit selectModelPrompt_Notify();
}

void LoadedFileListModel::setFileListShowSizeFlag(bool value)
{
    fileListShowSizeFlag = value;
    emit fileListShowSizeFlag_Notify();
}

void LoadedFileListModel::setSaveProjMode(bool value)
{
    saveProjMode = value;
    emit saveProjMode_Notify();
}

// ---------------------------------------------------------------- selection

void LoadedFileListModel::updateSelectedCount()
{
    // Hidden rows count neither as visible nor as selected. With three rows, one hidden and one of
    // the other two selected, visible is 2 and selected is 1, so select-all is switched off. An
    // empty list gives 0 and 0 and leaves the switch on, so the next model loaded joins selected.
    // This method only turns the switch off; selecting the rows one by one does not turn it on.
    int visible = 0;
    int selected = 0;
    for (const LoadedFileRow* row : qAsConst(rows)) {
        if (!row->modelVisible)
            continue;
        ++visible;
        if (row->modelSelected)
            ++selected;
    }
    selectedModelNumber = selected;
    if (visible != selected && bSelectAll) {
        // The remembered setting stays: only this run's list left select-all.
        bSelectAll = false;
        emit bSelectAll_Notify();
    }
    emit selectedModelNumber_Notify();
}

// Does nothing when the row already has the wanted state, so repeated calls cause no signals and
// no recount. Otherwise the row and both model flags change together.
void LoadedFileListModel::setModelSelected(int index, bool selected)
{
    LoadedFileRow* row = rowAt_(index);
    if (!row || row->modelSelected == selected)
        return;
    row->modelSelected = selected;
    if (Model* model = ModelSet::getInstance()->getModelByName(row->fileName))
        model->_m_selected = model->_m_listSelected = selected;
    announceRow_(index);
    updateSelectedCount();
}

void LoadedFileListModel::deselectAll()
{
    // setSelectAll(false) alone would leave the current row and the view's current model in place;
    // the second call lets them go too.
    setSelectAll(false);
    forgetCurrentRow_();
}

int LoadedFileListModel::rowOfModel(const Model* model) const
{
    if (!model)
        return -1;
    for (int i = 0; i < rows.size(); ++i)
        if (rows.at(i)->fileName == model->_m_displayName)
            return i;
    return -1;
}

void LoadedFileListModel::onlyCurrModelSelected(int index)
{
    // Besides clearing the models and rows this writes the switched-off state to the stored
    // settings, which the automatic switch-off in updateSelectedCount does not do.
    setSelectAll(false);
    setModelSelected(index, true);
}

void LoadedFileListModel::reverseModelSelected(int index)
{
    const LoadedFileRow* row = rowAt_(index);
    if (!row)
        return;
    // row points at the live entry, so the test after this call reads the state the toggle has
    // left, not the one before it.
    setModelSelected(index, !row->modelSelected);
    // The user took the current model out of the selection: the panels and
    // handles would go on moving a model that is no longer selected. Tools
    // that unselect rows on their way keep their model, so only this toggle
    // lets it go.
    if (!row->modelSelected && index == currentIndex)
        forgetCurrentRow_();
}

// Models and rows are each flipped from their own flag, hidden ones included. The recount at the
// end switches select-all off when the visible rows are no longer all selected.
void LoadedFileListModel::invertSelection_()
{
    for (Model* model : ModelSet::getInstance()->models())
        model->_m_selected = model->_m_listSelected = !model->_m_selected;
    for (LoadedFileRow* row : qAsConst(rows))
        row->modelSelected = !row->modelSelected;
    announceAllRows_();
    updateSelectedCount();
}

void LoadedFileListModel::selectModel(Model* model, bool selected)
{
    const int index = rowOfModel(model);
    if (index >= 0)
        setModelSelected(index, selected);
}

// Asks the scene, not the rows, so it also sees models that a pending sync has not listed yet.
// Hidden models and those marked deleted do not count.
bool LoadedFileListModel::judgeModelHasSelect() const
{
    for (const Model* model : ModelSet::getInstance()->models())
        if (model->_m_visible && !model->_m_deleted && model->_m_selected)
            return true;
    return false;
}

bool LoadedFileListModel::modelIsSelected(int index) const
{
    const LoadedFileRow* row = rowAt_(index);
    return row && row->modelSelected;
}

// The current row is skipped, so confirming a rename without changing the name is accepted.
bool LoadedFileListModel::checkRename(QString newName) const
{
    for (int i = 0; i < rows.size(); ++i)
        if (i != currentIndex && rows.at(i)->fileName == newName)
            return false;
    return true;
}

// Moves only the list's highlight: unlike setCurrentIndex it does not hand the model to the view.
// An unknown name changes nothing and sends no signal.
void LoadedFileListModel::setCurrentIndexByName(const QString& name)
{
    for (int i = 0; i < rows.size(); ++i) {
        if (rows.at(i)->fileName == name) {
            currentIndex = i;
            emit currentIndex_Notify();
            return;
        }
    }
}

// ---------------------------------------------------------------- hover

void LoadedFileListModel::setHoverModelIndex(int index)
{
    // This direction carries the hover from the list to the view, while setHoverModel carries it
    // from the view to the list. An index without a model clears the view's hover.
    WindowOpHub* view = WindowOpHub::getInstance();
    // The render pass writes the hover pick into the same fields.
    GuiRenderLock frame;
    if (Model* model = modelOfRow_(index)) {
        view->hoveredModel = model;
        return;
    }
    view->isHoverModel = false;
    view->hoveredModel = nullptr;
}

void LoadedFileListModel::setHoverModel(Model* model)
{
    if (!model) {
        setHoverIndex(-1);
        return;
    }
    // A model without a row leaves the hover as it was, and staying on the same model sends no
    // further signal.
    const int index = rowOfModel(model);
    if (index < 0 || index == hoverIndex)
        return;
    setHoverIndex(index);
}

// Serial 0 stands for no model and clears the hover. The serial is resolved only here, so a model
// that has gone since it was picked yields null and is not dereferenced.
void LoadedFileListModel::setHoverModelBySerial(quint64 serial)
{
    if (serial == 0) {
        setHoverModel(nullptr);
        return;
    }
    if (Model* model = ModelSet::getInstance()->getModelBySerial(serial))
        setHoverModel(model);
}

// ---------------------------------------------------------------- visibility

void LoadedFileListModel::setModelVisible(int index, bool visible)
{
    LoadedFileRow* row = rowAt_(index);
    if (!row)
        return;
    row->modelVisible = visible;
    if (Model* model = ModelSet::getInstance()->getModelByName(row->fileName)) {
        // The render pass draws and picks by this flag.
        GuiRenderLock frame;
        model->_m_visible = visible;
    }
    requestRedraw_();
    announceRow_(index);
}

// A save asks from the job thread, and the user goes on working on the list
// until it answers: the rows change on their own thread, and each model gets
// back its own visibility, whichever rows went or came meanwhile.
void LoadedFileListModel::backVisible()
{
    callOnGuiThread([this] {
        visibleBackup.clear();
        // The picture's frame shows the unselected models all gone.
        GuiRenderLock frame;
        // setModelVisible takes GuiRenderLock again while this one is held, so the lock has to
        // stay re-entrant on one thread. Holding it across the loop keeps the render pass from
        // drawing with only some of the rows hidden.
        for (int i = 0; i < rows.size(); ++i) {
            // The mark is taken before the row is hidden. For an unselected visible model it
            // records true, and only then does setModelVisible(i, false) run; the other way round
            // each unselected model would be remembered as hidden.
            if (const Model* model = modelOfRow_(i))
                visibleBackup.push_back({model->_m_serial, rows.at(i)->modelVisible});
            if (!rows.at(i)->modelSelected)
                setModelVisible(i, false);
        }
    });
}

void LoadedFileListModel::restoreVisible()
{
    callOnGuiThread([this] {
        GuiRenderLock frame;
        for (int i = 0; i < rows.size(); ++i) {
            const Model* model = modelOfRow_(i);
            if (!model)
                continue;
            // Matching by serial finds a model that was renamed or whose row moved meanwhile. One
            // that arrived after the backup has no mark and keeps its present visibility.
            const auto kept = std::find_if(visibleBackup.begin(), visibleBackup.end(),
                                           [model](const VisibleMark& mark) { return mark.serial == model->_m_serial; });
            if (kept != visibleBackup.end())
                setModelVisible(i, kept->visible);
        }
        // The marks serve one restore; a second call finds none and changes nothing.
        visibleBackup.clear();
    });
}

// ---------------------------------------------------------------- colours

QColor LoadedFileListModel::getModelColor(int index) const
{
    const LoadedFileRow* row = rowAt_(index);
    return row ? row->modelColor : QColor(QStringLiteral("#ffffff"));
}

// Writes the base colour as well, so this colour lasts: restoreAllColours_ returns to it after a
// temporary one. The row keeps the QColor as given, while the model gets it without alpha.
void LoadedFileListModel::setModelColor(int index, QColor color)
{
    LoadedFileRow* row = rowAt_(index);
    if (!row)
        return;
    row->modelColor = color;
    if (Model* model = ModelSet::getInstance()->getModelByName(row->fileName)) {
        GuiRenderLock frame;
        model->_m_colour = model->_m_baseColour = rgbOf(color);
    }
    requestRedraw_();
    announceRow_(index);
}

// Callers hold the render mutex: the render pass reads the colours and frees
// the models marked deleted while it draws.
void LoadedFileListModel::restoreAllColours_(bool restoreSelection)
{
    // _m_colour is what a model shows now and _m_baseColour what it goes back to. The selection is
    // put back from _m_listSelected only on request.
    for (Model* model : ModelSet::getInstance()->models()) {
        model->_m_colour = model->_m_baseColour;
        if (restoreSelection)
            model->_m_selected = model->_m_listSelected;
    }
}

// Changes only _m_colour and _m_selected; the base colour and _m_listSelected stay untouched, and
// that is what makes the colouring reversible. A slot whose row has no model is skipped.
void LoadedFileListModel::applySlot_(const ColourSlot& slot)
{
    if (Model* model = modelOfRow_(slot.row)) {
        model->_m_colour = rgbOf(QColor(slot.colour));
        model->_m_selected = true;
    }
}

// Two slots remember one source and one other row between calls. If row 2 was made the source in
// red and row 5 is then set as the other in blue with recoveryOther, all models return to their
// base colours, then 5 turns blue and 2 red again. Both slots are reapplied because the restore
// wipes both.
void LoadedFileListModel::setModelColorTemporary(int index, QString color, bool bSourceModel, bool recoveryOther)
{
    if (!rowAt_(index))
        return;
    ColourSlot& slot = bSourceModel ? sourceSlot : otherSlot;
    slot.row = index;
    slot.colour = color;
    {
        GuiRenderLock frame;
        if (recoveryOther)
            restoreAllColours_(true);
        applySlot_(otherSlot);
        // The source comes last, so its colour wins when both slots name the same row. Restore and
        // reapply share one lock, so no frame shows the state between them.
        applySlot_(sourceSlot);
    }
    requestRedraw_();
}

void LoadedFileListModel::restoreModelColor(bool bChangeSel)
{
    {
        GuiRenderLock frame;
        restoreAllColours_(bChangeSel);
    }
    requestRedraw_();
}

void LoadedFileListModel::applyModelColor(Model* model, QColor color)
{
    {
        GuiRenderLock frame;
        // Membership is tested under the lock and before the pointer is used, because the render
        // pass may have freed the model since the caller obtained it; a model no longer in the
        // scene is left alone.
        if (ModelSet::getInstance()->contains(model)) {
            model->_m_colour = rgbOf(color);
            model->_m_selected = true;
        }
    }
    requestRedraw_();
}

void LoadedFileListModel::randomColours_()
{
    for (int i = 0; i < rows.size(); ++i) {
        if (!rows.at(i)->modelVisible)
            continue;
        // The conversion keeps the low 32 bits of the 64-bit number, and three of their bytes
        // become the channels: 0x12ab34cd gives red 0xab, green 0x34 and blue 0xcd. The top byte
        // is not used.
        const quint32 bits = QRandomGenerator64::global()->generate();
        setModelColor(i, QColor(int((bits >> 16) & 0xff), int((bits >> 8) & 0xff), int(bits & 0xff), 255));
    }
}

void LoadedFileListModel::updateSelectedModelColor()
{
    const quint32 fresh = storedColour(QStringLiteral("selectedModelColor"), QString());
    // Only models and rows still showing the old colour follow the new one; those coloured
    // otherwise keep theirs. Both loops compare with selectedModelColor, so it must be replaced
    // after them.
    if (fresh == selectedModelColor)
        return;
    {
        // The render pass reads the base colours and frees deleted models.
        GuiRenderLock frame;
        for (Model* model : ModelSet::getInstance()->models())
            if (model->_m_colour == selectedModelColor)
                model->_m_colour = model->_m_baseColour = fresh;
    }
    for (int i = 0; i < rows.size(); ++i) {
        if (rgbOf(rows.at(i)->modelColor) == selectedModelColor) {
            rows[i]->modelColor = QColor(QRgb(fresh));
            announceRow_(i);
        }
    }
    selectedModelColor = fresh;
}

// Renews the remembered value only; no model or row is recoloured here.
void LoadedFileListModel::updateModelColor()
{
    unSelectedModelColor = storedColour(QStringLiteral("unSelectedModelColor"), QString());
}

void LoadedFileListModel::updateSupportColor()
{
    supportColor = storedColour(QStringLiteral("supportColor"), QString());
    SupportSetPort* supports = SupportSetPort::instance();
    supports->supportColorRgb = supportColor;
    // Splits 0xRRGGBB into channels from 0 to 1: for acc8c8 red is 172 / 255, about 0.675, and
    // green and blue are 200 / 255, about 0.784.
    const float red = float(double((supportColor >> 16) & 0xff) / 255.0);
    const float green = float(double((supportColor >> 8) & 0xff) / 255.0);
    const float blue = float(double(supportColor & 0xff) / 255.0);
    for (SupportGroup* group : qAsConst(supports->supportGroups)) {
        // Each group's mutex is held while its parts are walked and recoloured, and is released
        // before the next group is locked.
        QMutexLocker lock(&group->mutex);
        for (SupportPart* part : qAsConst(group->parts)) {
            part->color[0] = red;
            part->color[1] = green;
            part->color[2] = blue;
            part->setDirty(true);
        }
    }
}

// ---------------------------------------------------------------- deletion

void LoadedFileListModel::invalidateSlices_()
{
    SlicerJob::getInstance()->setSlicerDatInvalid();
}

void LoadedFileListModel::requestRedraw_()
{
    emit WindowOpHub::getInstance()->updateRequestSig();
}

// Leaves the index alone while it still names a row, so after a deletion the row that moved up
// becomes current. With four rows and index 3, removing one gives 2. An empty list gives 0, which
// names no row, and -1 stays -1 while rows remain.
void LoadedFileListModel::fixCurrentIndex_()
{
    if (rows.isEmpty())
        currentIndex = 0;
    else if (currentIndex >= rows.size())
        currentIndex = rows.size() - 1;
}

void LoadedFileListModel::clear()
{
    CommandRecorderPort::instance()->record(QStringLiteral("@removeFile"), QStringLiteral("all"), true);
    ModelSet* scene = ModelSet::getInstance();
    for (Model* model : scene->models())
        model->markDeleted();
    scene->deleteMarkedModels();
    WindowOpHub::getInstance()->clearCurrentModel();
    // A removal range of 0 to -1 would be invalid, so an empty list skips the block and does not
    // mark the project modified.
    if (!rows.isEmpty()) {
        beginRemoveRows(QModelIndex(), 0, rows.size() - 1);
        qDeleteAll(rows);
        rows.clear();
        endRemoveRows();
        ToolsProxy::getInstance()->setProjectModified(true);
    }
    requestRedraw_();
    invalidateSlices_();
    updateSelectedCount();
}

void LoadedFileListModel::deleteAllModels()
{
    ModelSet* scene = ModelSet::getInstance();
    scene->markAllDeleted();
    scene->deleteMarkedModels();
    // On the list's own thread the rows are already gone when this returns; from another thread
    // they go later, when the queued sync runs.
    emit requestSyncWithModelSet();
    WindowOpHub::getInstance()->clearCurrentModel();
    currentIndex = 0;
    invalidateSlices_();
    emit currentIndex_Notify();
}

void LoadedFileListModel::deleteModelbyUniqueName(QString name)
{
    ModelSet* scene = ModelSet::getInstance();
    for (Model* model : scene->models())
        if (model->_m_displayName == name)
            model->markDeleted();
    scene->deleteMarkedModels();
    WindowOpHub::getInstance()->clearCurrentModel();
    removeRowsNamed_(name);
    fixCurrentIndex_();
    invalidateSlices_();
    emit currentIndex_Notify();
    updateSelectedCount();
    // Hands the view the model that now stands at the current row. With A, B, C and index 1,
    // deleting B leaves the index at 1, and C becomes the view's current model after
    // clearCurrentModel had left it without one.
    setCurrentIndex(currentIndex);
}

void LoadedFileListModel::deleteSelectedModel(bool isRightMenu)
{
    QVector<Model*> targets;
    collectTargetModels(isRightMenu ? nullptr : WindowOpHub::getInstance()->currentModel, targets);
    for (Model* model : qAsConst(targets)) {
        const QString name = model->_m_displayName;
        const bool listed = std::any_of(rows.begin(), rows.end(),
                                        [&name](const LoadedFileRow* row) { return row->fileName == name; });
        // A model the list does not show stays in the scene.
        if (!listed)
            continue;
        removeRowsNamed_(name);
        model->markDeleted();
    }
    // The scene deletes the marked models here, so the pointers in targets must not be used past
    // this point.
    ModelSet::getInstance()->deleteMarkedModels();
    WindowOpHub::getInstance()->clearCurrentModel();
    fixCurrentIndex_();
    invalidateSlices_();
    emit currentIndex_Notify();
    setCurrentIndex(currentIndex);
    updateSelectedCount();
}

void LoadedFileListModel::deleteModelByIndex(int index)
{
    CommandRecorderPort::instance()->record(QStringLiteral("@removeFile"), QString::number(index), true);
    if (const LoadedFileRow* row = rowAt_(index))
        deleteModelbyUniqueName(row->fileName);
}

void LoadedFileListModel::deleteCurrentModel()
{
    if (const LoadedFileRow* row = rowAt_(currentIndex))
        deleteModelbyUniqueName(row->fileName);
}

void LoadedFileListModel::doOperation(QString op)
{
    if (op == QLatin1String("addFile")) {
        MyFileDialog::getInstance()->show(QStringLiteral("load_mesh"));
    } else if (op == QLatin1String("reverseSelect")) {
        invertSelection_();
    } else if (op == QLatin1String("autocolor")) {
        randomColours_();
    } else if (op == QLatin1String("deleteFile")) {
        deleteCurrentModel();
    } else if (op == QLatin1String("deleteSelectedFile")) {
        deleteSelectedModel(false);
    } else if (op == QLatin1String("displaysize")) {
        setFileListShowSizeFlag(true);
        CommandContainerPort::instance()->runCommand(QStringLiteral("Analyze/Measure"), QStringLiteral("displaySize"));
    }
}

// ---------------------------------------------------------------- projects

void LoadedFileListModel::resetProject()
{
    ModelSet* scene = ModelSet::getInstance();
    scene->markAllDeleted();
    scene->deleteMarkedModels();
    emit requestSyncWithModelSet();
    WindowOpHub* view = WindowOpHub::getInstance();
    view->clearCurrentModel();
    view->showFullHeight();
    currentIndex = 0;
    invalidateSlices_();
    emit currentIndex_Notify();
    MyFileDialog::getInstance()->setLastRecordSaveName(QString());
    view->saveProjPath.clear();
    // Must come after the sync: removeRow_ sets the modified flag for each row it drops, so
    // clearing it earlier would leave the fresh project marked as changed.
    ToolsProxy::getInstance()->setProjectModified(false);
    // Outlines and marks an analysis left belong to the models that are gone.
    DebugLineList::getInstance()->clear();
    UnsupportedPoints::getInstance()->clear();
    // The figures of the status bar are those of an empty plate now.
    QmlSignalProxy::getInstance()->statusBarAllChange();
}

void LoadedFileListModel::projectSaved()
{
    ToolsProxy::getInstance()->setProjectModified(false);
}

void LoadedFileListModel::newProject()
{
    // An empty plate or an unmodified project holds nothing to save, so the reset happens without
    // asking.
    if (ModelSet::getInstance()->count() == 0 || !ToolsProxy::getInstance()->isProjectModified()) {
        resetProject();
        return;
    }
    askToSaveWork(
        tr("Confirm"), [](void*) { MyFileDialog::getInstance()->show(QStringLiteral("save_proj_and_create_new")); },
        [this](void*) { resetProject(); });
}

void LoadedFileListModel::askToSaveWork(const QString& title, MessagePort::Handler save,
                                        MessagePort::Handler discard)
{
    MessagePort* box = MessagePort::instance();
    box->setBtn1Text(tr("Save"));
    box->setBtn2Text(tr("Don't save"));
    box->setBtn3Text(tr("Cancel"));
    // The first handler belongs to Save and the second to Don't save; the null third one means
    // cancelling runs nothing and the project stays as it is.
    box->showYesNoCancel(title, tr("Whether to save the current project?"), std::move(save), std::move(discard),
                         nullptr);
}

void LoadedFileListModel::loadProject_(const QString& fileName)
{
    if (fileName.isEmpty())
        MyFileDialog::getInstance()->show(QStringLiteral("load_proj"));
    else
        WindowOpHub::getInstance()->loadFile(fileName);
}

// An empty scene loads at once. Otherwise the first answer loads into the present project, and the
// second replaces it, asking about saving only if there are unsaved changes. Cancelling leaves
// everything alone.
void LoadedFileListModel::openProject(QString fileName)
{
    if (ModelSet::getInstance()->count() == 0) {
        loadProject_(fileName);
        return;
    }
    MessagePort::instance()->showYesNoCancel(
        tr("Open Project Confirmation"), tr("Merge The Imported File With The Current Project File?"),
        [fileName](void*) { loadProject_(fileName); },
        [this, fileName](void*) {
            if (ToolsProxy::getInstance()->isProjectModified()) {
                askToSaveBeforeOpen_(fileName);
                return;
            }
            resetProject();
            loadProject_(fileName);
        },
        nullptr);
}

void LoadedFileListModel::askToSaveBeforeOpen_(const QString& fileName)
{
    MessagePort::instance()->showYesNoCancel(
        tr("Project File Save Confirmation"), tr("Save The Current Project File?"),
        [this, fileName](void*) {
            // The live models are set aside for the save and hidden; the
            // list starts empty for the project that opens next.
            ModelSet::getInstance()->collectLiveModels();
            requestRedraw_();
            // Copies the row pointers, so the clear() below empties the list without freeing the
            // rows, and ownership passes to setAside. The save callback must then settle it:
            // dropSetAsideWork_ frees them or restoreSetAsideWork_ puts them back. Going through
            // removeRow_ would delete them and mark the project modified.
            const QList<LoadedFileRow*> setAside = rows;
            if (!rows.isEmpty()) {
                beginRemoveRows(QModelIndex(), 0, rows.size() - 1);
                rows.clear();
                endRemoveRows();
            }
            requestRedraw_();
            invalidateSlices_();
            // The user asked to save first: the other project opens only
            // once the work is written, and a save not made gives it back.
            MyFileDialog::getInstance()->showSaveProject([this, fileName, setAside](bool written) {
                if (written) {
                    // The old models are dropped before the load starts, so the two projects do
                    // not share the scene.
                    dropSetAsideWork_(setAside);
                    loadProject_(fileName);
                } else {
                    restoreSetAsideWork_(setAside);
                }
            });
        },
        [this, fileName](void*) {
            resetProject();
            loadProject_(fileName);
        },
        nullptr);
}

// Saved, the set-aside models leave the scene: hidden there they would
// still be sliced and written into the next save.
void LoadedFileListModel::dropSetAsideWork_(const QList<LoadedFileRow*>& setAside)
{
    qDeleteAll(setAside);
    ModelSet* scene = ModelSet::getInstance();
    scene->markSetAsideModelsDeleted();
    scene->deleteMarkedModels();
    requestRedraw_();
}

// The rows go back in front of any listed since, each with its own colour,
// selection and visibility; the scene then decides which models are still
// there to be listed.
void LoadedFileListModel::restoreSetAsideWork_(const QList<LoadedFileRow*>& setAside)
{
    {
        // The render pass draws by the visible flags.
        GuiRenderLock frame;
        // The scene gets its models back before doSyncWithModelset runs, because the sync removes
        // each row whose name has no live model.
        ModelSet::getInstance()->restoreSetAsideModels();
    }
    if (!setAside.isEmpty()) {
        // Two rows set aside and one listed since give an insertion at 0 to 1, and the later row
        // moves to 2. The row objects belong to rows again from here on.
        beginInsertRows(QModelIndex(), 0, setAside.size() - 1);
        rows = setAside + rows;
        endInsertRows();
    }
    doSyncWithModelset();
    requestRedraw_();
    invalidateSlices_();
}
