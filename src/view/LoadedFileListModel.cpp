#include "view/LoadedFileListModel.h"

#include "core/Model.h"
#include "core/ModelSet.h"
#include "view/WindowOpPara.h"

LoadedFileListModel* LoadedFileListModel::getInstance()
{
    static LoadedFileListModel* instance = new LoadedFileListModel();
    return instance;
}

int LoadedFileListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ModelSet::getInstance()->count();
}

QVariant LoadedFileListModel::data(const QModelIndex& index, int role) const
{
    ModelSet* scene = ModelSet::getInstance();
    if (!index.isValid() || index.row() >= scene->count() || role != Qt::UserRole + 1)
        return QVariant();
    return scene->modelAt(index.row())->_m_displayName;
}

void LoadedFileListModel::setSelectAll(bool value)
{
    bSelectAll = value;
    emit bSelectAll_Notify();
}

void LoadedFileListModel::deleteModelbyUniqueName(QString name)
{
    ModelSet* scene = ModelSet::getInstance();
    beginResetModel();
    for (Model* model : scene->models()) {
        if (model->_m_displayName == name)
            model->markDeleted();
    }
    // Once the view paints, its render pass frees marked models.
    if (!WindowOpPara::getInstance()->firstFramePainted)
        scene->deleteMarkedModels();
    endResetModel();
}
