/*
 * Presents the scene's models as list rows and carries the list's commands back to them. It keeps
 * no models itself: a row is a position in ModelSet, looked up at each call, so row numbers hold
 * only until the set changes. Removal marks models between the begin and end of a model reset;
 * freeing is left to the render pass, or done at once before the first frame. The selection
 * methods write the models' flags first, then recount, then ask for a repaint.
 */
#include "view/LoadedFileListModel.h"

#include "settings/CommandRecorderPort.h"
#include "settings/MessagePort.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "io/MyFileDialog.h"
#include "view/WindowOpPara.h"

LoadedFileListModel* LoadedFileListModel::getInstance()
{
    static LoadedFileListModel* instance = new LoadedFileListModel();
    return instance;
}

int LoadedFileListModel::rowCount(const QModelIndex& parent) const
{
    // Rows exist only under the invalid root index; a row has no children, as a flat list
    // requires.
    return parent.isValid() ? 0 : ModelSet::getInstance()->count();
}

QVariant LoadedFileListModel::data(const QModelIndex& index, int role) const
{
    ModelSet* scene = ModelSet::getInstance();
    // The only role served is the display name, Qt::UserRole + 1; other roles get an empty value.
    if (!index.isValid() || index.row() >= scene->count() || role != Qt::UserRole + 1)
        return QVariant();
    return scene->modelAt(index.row())->_m_displayName;
}

void LoadedFileListModel::setSelectAll(bool value)
{
    // Changes the flag alone, not the models' own selection; deleteSelectedModel reads it as
    // "every model".
    bSelectAll = value;
    emit bSelectAll_Notify();
}

void LoadedFileListModel::deleteModelByIndex(int index)
{
    // Recorded before the range check, so an index outside the list is recorded too, though it
    // deletes nothing.
    CommandRecorderPort::instance()->record(QStringLiteral("@removeFile"), QString::number(index), true);
    if (index >= 0 && index < rowCount())
        deleteModelbyUniqueName(data(this->index(index), Qt::UserRole + 1).toString());
}

void LoadedFileListModel::deleteModelbyUniqueName(QString name)
{
    ModelSet* scene = ModelSet::getInstance();
    beginResetModel();
    // Goes on after a match: models that share the display name are all marked.
    for (Model* model : scene->models()) {
        if (model->_m_displayName == name)
            model->markDeleted();
    }
    // Once the view paints, its render pass frees marked models.
    if (!WindowOpPara::getInstance()->firstFramePainted)
        scene->deleteMarkedModels();
    endResetModel();
}

void LoadedFileListModel::requestSyncWithModelSet()
{
    // An empty reset makes attached views read the row count and names again after the set changed
    // elsewhere.
    beginResetModel();
    endResetModel();
}

void LoadedFileListModel::setSelectedModelNumber(int value)
{
    selectedModelNumber = value;
    emit selectedModelNumber_Notify();
}

void LoadedFileListModel::setSaveProjMode(bool value)
{
    saveProjMode = value;
    emit saveProjMode_Notify();
}

// Counts among visible models only, so a hidden model that is selected doesn't show in the number.
// With five models, one hidden and three of the others selected, visible is 4 and selected 3,
// which clears bSelectAll. The flag is only ever cleared here, never set.
void LoadedFileListModel::updateSelectedCount()
{
    int visible = 0;
    int selected = 0;
    for (const Model* model : ModelSet::getInstance()->models()) {
        if (!model->_m_visible)
            continue;
        ++visible;
        if (model->_m_selected)
            ++selected;
    }
    selectedModelNumber = selected;
    if (visible != selected && bSelectAll) {
        bSelectAll = false;
        emit bSelectAll_Notify();
    }
    emit selectedModelNumber_Notify();
}

void LoadedFileListModel::setModelVisible_(int index, bool visible)
{
    Model* model = ModelSet::getInstance()->modelAt(index);
    // No model at that row: nothing changes and no frame is requested.
    if (!model)
        return;
    model->_m_visible = visible;
    emit WindowOpPara::getInstance()->updateRequestSig();
}

void LoadedFileListModel::backVisible()
{
    const std::vector<Model*> models = ModelSet::getInstance()->models();
    // Holds one flag per row, overwritten by each call. With rows visible, visible, hidden and
    // only the first selected, it keeps true, true, false while just the first stays shown. A
    // second call before restoreVisible would save that reduced state instead.
    visibleBackup.resize(models.size());
    for (size_t i = 0; i < models.size(); ++i) {
        visibleBackup[i] = models[i]->_m_visible;
        if (!models[i]->_m_selected)
            setModelVisible_(int(i), false);
    }
}

void LoadedFileListModel::restoreVisible()
{
    // Flags go back by row number, so the scene must keep its order between the two calls; rows
    // that no longer exist are skipped.
    for (size_t i = 0; i < visibleBackup.size(); ++i)
        setModelVisible_(int(i), visibleBackup[i]);
}

void LoadedFileListModel::loadProject_(const QString& fileName)
{
    if (fileName.isEmpty())
        MyFileDialog::getInstance()->show(QStringLiteral("load_proj"));
    else
        WindowOpPara::getInstance()->loadFile(fileName);
}

void LoadedFileListModel::openProject(QString fileName)
{
    // An empty scene has nothing to merge with or to save, so no question is asked.
    if (ModelSet::getInstance()->count() == 0) {
        loadProject_(fileName);
        return;
    }
    MessagePort* dialog = MessagePort::instance();
    // The callbacks hold their own copy of the file name, so they stay usable after this method
    // has returned.
    auto merge = [fileName](void*) { loadProject_(fileName); };
    // Replacing the scene asks first whether to keep the current work.
    auto replace = [this, fileName, dialog](void*) {
        auto saveFirst = [](void*) { MyFileDialog::getInstance()->show(QStringLiteral("save_proj")); };
        auto discard = [this, fileName](void*) {
            // The reset has to come first, or the models just loaded could be marked along with
            // the old ones.
            resetProject();
            loadProject_(fileName);
        };
        dialog->showYesNo(tr("Project File Save Confirmation"), tr("Save The Current Project File?"), saveFirst, discard,
                          nullptr);
    };
    // Yes merges; no leads to the second question, about saving, before anything is replaced.
    dialog->showYesNo(tr("Open Project Confirmation"), tr("Merge The Imported File With The Current Project File?"),
                      merge, replace, nullptr);
}

void LoadedFileListModel::resetProject()
{
    ModelSet* scene = ModelSet::getInstance();
    beginResetModel();
    scene->markAllDeleted();
    // Once the view paints, its render pass frees marked models.
    if (!WindowOpPara::getInstance()->firstFramePainted)
        scene->deleteMarkedModels();
    // The models are marked for deletion, so the view must not go on using one as its current
    // model.
    WindowOpPara::getInstance()->currentModel = nullptr;
    endResetModel();
}

void LoadedFileListModel::setHoverModel(Model* model)
{
    hoverRow = model ? ModelSet::getInstance()->indexOf(model) : -1;
}

void LoadedFileListModel::setCurrentIndexByName(QString name)
{
    const std::vector<Model*> scene = ModelSet::getInstance()->models();
    // Stays -1 when no name matches; among equal names the first row wins.
    currentRow = -1;
    for (size_t row = 0; row < scene.size(); ++row) {
        if (scene[row]->_m_displayName == name) {
            currentRow = int(row);
            break;
        }
    }
}

void LoadedFileListModel::reverseModelSelected(int index)
{
    if (Model* model = ModelSet::getInstance()->modelAt(index))
        selectModel(model, !model->_m_selected);
}

void LoadedFileListModel::onlyCurrModelSelected(int index)
{
    // Cleared before the selection is set, as a later deleteSelectedModel would otherwise still
    // take the whole scene.
    setSelectAll(false);
    const std::vector<Model*> scene = ModelSet::getInstance()->models();
    // An index outside the list matches no row and so deselects everything.
    for (size_t row = 0; row < scene.size(); ++row)
        scene[row]->_m_selected = int(row) == index;
    updateSelectedCount();
    emit WindowOpPara::getInstance()->updateRequestSig();
}

void LoadedFileListModel::selectModel(Model* model, bool selected)
{
    // The set is asked before the model is written to, so a pointer to a model that has left the
    // scene is ignored.
    if (!model || !ModelSet::getInstance()->contains(model))
        return;
    model->_m_selected = selected;
    updateSelectedCount();
    emit WindowOpPara::getInstance()->updateRequestSig();
}

void LoadedFileListModel::doOperation(QString op)
{
    // An operation name that matches neither branch does nothing.
    if (op == QLatin1String("reverseSelect")) {
        for (Model* model : ModelSet::getInstance()->models())
            model->_m_selected = !model->_m_selected;
        updateSelectedCount();
        emit WindowOpPara::getInstance()->updateRequestSig();
    } else if (op == QLatin1String("deleteSelectedFile")) {
        deleteSelectedModel(false);
    }
}

void LoadedFileListModel::deleteSelectedModel(bool)
{
    ModelSet* scene = ModelSet::getInstance();
    beginResetModel();
    for (Model* model : scene->models()) {
        // With bSelectAll set, models go whatever their own flag says, hidden ones included.
        if (model->_m_selected || bSelectAll)
            model->markDeleted();
    }
    if (!WindowOpPara::getInstance()->firstFramePainted)
        scene->deleteMarkedModels();
    endResetModel();
}

// Marks the whole scene as resetProject does, but leaves the view's current model untouched.
void LoadedFileListModel::deleteAllModels()
{
    ModelSet* scene = ModelSet::getInstance();
    beginResetModel();
    scene->markAllDeleted();
    if (!WindowOpPara::getInstance()->firstFramePainted)
        scene->deleteMarkedModels();
    endResetModel();
}
