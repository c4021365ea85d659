#include "app/DebugInfoModel.h"

#include <QThread>

#include "app/AppLog.h"
#include "geometry/SectionDebugDump.h"

DebugInfoModel* DebugInfoModel::getInstance()
{
    static DebugInfoModel* instance = new DebugInfoModel();
    return instance;
}

DebugInfoModel::DebugInfoModel()
{
    connect(this, &DebugInfoModel::requestUpdate_Sig, this, &DebugInfoModel::forceRefresh);
}

int DebugInfoModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : entries.size();
}

QVariant DebugInfoModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= entries.size() || role != NameRole)
        return QVariant();
    return entries[index.row()];
}

QHash<int, QByteArray> DebugInfoModel::roleNames() const
{
    return {{NameRole, "name"}};
}

void DebugInfoModel::setUiVisible(bool visible)
{
    uiVisible = visible;
    emit uiVisible_Notify();
}

void DebugInfoModel::setCurrSelectIndex(int index)
{
    if (index < 0 || index >= entries.size())
        return;
    chosenCommand = entries[index];
    currentIndex = index;
    emit currentIndex_Notify();
    qCDebug(appLog) << "current index" << index << chosenCommand;
}

void DebugInfoModel::setCurrDebugCmd(QString cmd)
{
    typedCommand = cmd;
}

void DebugInfoModel::forceRefresh()
{
    beginResetModel();
    endResetModel();
}

// ---------------------------------------------------------------- recording

void DebugInfoModel::clearAll()
{
    beginResetModel();
    entries.clear();
    paths2D.clear();
    paths3D.clear();
    endResetModel();
}

void DebugInfoModel::addCommand(const QString& text, bool appendToLast)
{
    if (appendToLast && !entries.isEmpty()) {
        entries.last() += ',' + text;
        const QModelIndex last = index(entries.size() - 1);
        emit dataChanged(last, last, {NameRole});
        return;
    }
    beginInsertRows(QModelIndex(), entries.size(), entries.size());
    entries.append(text);
    endInsertRows();
}

void DebugInfoModel::addTriangle(const QVector3D& a, const QVector3D& b, const QVector3D& c)
{
    addCommand(SectionDebugDump::triangleItem(a, b, c), false);
}

void DebugInfoModel::addLine(const QVector3D& a, const QVector3D& b)
{
    addCommand(SectionDebugDump::lineItem(a, b), false);
}

void DebugInfoModel::addPaths(const std::vector<std::vector<QVector2D>>& added)
{
    QStringList items;
    for (const auto& path : added) {
        items.append(SectionDebugDump::pathItem(int(paths2D.size())));
        paths2D.push_back(path);
    }
    addCommand(items.join(','), false);
}

void DebugInfoModel::showDump(const SectionDebugDump& dump)
{
    // Sections are cut on worker threads; the list belongs to the GUI thread.
    if (QThread::currentThread() == thread()) {
        applyDump_(dump);
        return;
    }
    QMetaObject::invokeMethod(
        this, [this, dump] { applyDump_(dump); }, Qt::QueuedConnection);
}

void DebugInfoModel::applyDump_(const SectionDebugDump& dump)
{
    clearAll();
    paths2D = dump.paths;
    for (const QString& command : dump.commands)
        addCommand(command, false);
    emit requestUpdate_Sig();
    setUiVisible(true);
}
