/*
 * Keeps an ordered list of name and flag pairs and shows it to Qt views as a flat model. Bulk
 * changes go through a model reset, while adding or removing one entry announces just that row.
 * Lookups by name scan the list from the front, and rebuildFromScene uses such a scan to carry
 * flags over.
 */
#include "ui/ModelFlagListModel.h"

#include "core/Model.h"
#include "core/ModelSet.h"

int ModelFlagListModel::rowCount(const QModelIndex& parent) const
{
    // Entries have no children, so a valid parent gives 0, as Qt expects of a flat list.
    return parent.isValid() ? 0 : list.size();
}

QVariant ModelFlagListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= list.size())
        return QVariant();
    const Entry& entry = list[index.row()];
    switch (role) {
    case NameRole:
        return entry.name;
    case EnableRole:
        return entry.enable;
    default:
        return QVariant();
    }
}

QHash<int, QByteArray> ModelFlagListModel::roleNames() const
{
    return {{NameRole, "name"}, {EnableRole, "enable_"}};
}

void ModelFlagListModel::setEnableAll(bool enable)
{
    for (Entry& entry : list)
        entry.enable = enable;
    forceRefresh();
}

void ModelFlagListModel::setEnable(int index)
{
    if (index >= 0 && index < list.size())
        list[index].enable = !list[index].enable;
    forceRefresh();
}

void ModelFlagListModel::forceRefresh()
{
    // The data has already changed by now; the empty reset only makes views fetch it again. It
    // also invalidates persistent indexes.
    beginResetModel();
    endResetModel();
}

void ModelFlagListModel::clear()
{
    beginResetModel();
    list.clear();
    endResetModel();
}

QStringList ModelFlagListModel::getEnabledNames() const
{
    QStringList names;
    for (const Entry& entry : list) {
        if (entry.enable)
            names.append(entry.name);
    }
    return names;
}

bool ModelFlagListModel::contains(const QString& name) const
{
    for (const Entry& entry : list) {
        if (entry.name == name)
            return true;
    }
    return false;
}

void ModelFlagListModel::appendEntry(const QString& name, bool enable)
{
    // With three entries the new one becomes row 3, so first and last are both the old size. Qt
    // needs this call before the list grows.
    beginInsertRows(QModelIndex(), list.size(), list.size());
    list.append({name, enable});
    endInsertRows();
}

void ModelFlagListModel::removeByName(const QString& name)
{
    for (int i = 0; i < list.size(); ++i) {
        if (list[i].name != name)
            continue;
        beginRemoveRows(QModelIndex(), i, i);
        list.remove(i);
        endRemoveRows();
        return;
    }
}

void ModelFlagListModel::rebuildFromScene()
{
    // A copy, because the list is emptied before flagOf is asked. With A on and B off before, a
    // scene of B, C, A gives off, off, on.
    const QVector<Entry> before = list;
    auto flagOf = [&before](const QString& name) {
        for (const Entry& entry : before) {
            if (entry.name == name)
                return entry.enable;
        }
        return false;
    };
    beginResetModel();
    list.clear();
    for (const Model* model : ModelSet::getInstance()->models())
        list.append({model->_m_displayName, flagOf(model->_m_displayName)});
    endResetModel();
}
