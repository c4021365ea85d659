/*
 * Lists the plain files of one folder as a flat, read-only model with a single role. The folder is
 * scanned in the constructor, so the rows do not change afterwards.
 */
#include "app/ExampleListModel.h"

#include "settings/ConfigSet.h"

#include <QDir>

ExampleListModel* ExampleListModel::getInstance()
{
    static ExampleListModel* instance = new ExampleListModel();
    return instance;
}

ExampleListModel::ExampleListModel(QObject* parent)
    : QAbstractListModel(parent), currentExampleDir(ConfigSet::getInstance()->getPath(0, QStringLiteral("examples/")))
{
    // Subfolders are left out, and NoSort promises no order; a folder that does not exist gives no
    // rows.
    names = QDir(currentExampleDir).entryList(QDir::Files, QDir::NoSort);
    emit currentExampleDir_Notify();
}

int ExampleListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : names.size();
}

QVariant ExampleListModel::data(const QModelIndex& index, int role) const
{
    if (role != ExampleNameRole || !index.isValid() || index.row() < 0 || index.row() >= names.size())
        return QVariant();
    return names.at(index.row());
}

QHash<int, QByteArray> ExampleListModel::roleNames() const
{
    return {{ExampleNameRole, "exampleName"}};
}
