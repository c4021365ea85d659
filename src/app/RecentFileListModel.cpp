/*
 * Keeps the recently used paths, newest first, and offers them to a view as a list model. The
 * constructor loads them from a text file with one path per line; addFile and clear change only
 * the list in memory, so save must be called to store the result.
 */
#include "app/RecentFileListModel.h"

#include "app/AppLog.h"
#include "settings/ConfigSet.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>

RecentFileListModel* RecentFileListModel::getInstance()
{
    static RecentFileListModel* instance = new RecentFileListModel();
    return instance;
}

RecentFileListModel::RecentFileListModel(QObject* parent)
    : QAbstractListModel(parent), filePath(ConfigSet::getInstance()->getPath(ConfigSet::configFolderKind, QStringLiteral("recentfile.txt")))
{
    load_();
    connect(this, &RecentFileListModel::requestUpdate, this, &RecentFileListModel::forceRefresh);
}

// UTF-8 whatever the locale, so that paths with any characters come back
// as they were written.
void RecentFileListModel::load_()
{
    QFile file(filePath);
    // A missing file, as on a first run, leaves the list empty.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QTextStream in(&file);
    in.setCodec("UTF-8");
    while (!in.atEnd()) {
        QString line = in.readLine();
        line.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
        // A file deleted or moved since is no use to reopen.
        if (line.isEmpty() || !QFileInfo::exists(line))
            continue;
        // The later of two equal lines wins: a, b, a loads as b, a.
        const int at = fileList.indexOf(line);
        if (at >= 0) {
            beginRemoveRows(QModelIndex(), at, at);
            fileList.removeAt(at);
            endRemoveRows();
        }
        beginInsertRows(QModelIndex(), fileList.size(), fileList.size());
        fileList.append(line);
        endInsertRows();
    }
}

int RecentFileListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : fileList.size();
}

QString RecentFileListModel::abbreviate(const QString& path)
{
    // The short form has 10 + 5 + 20 = 35 characters, so cutting starts at 36, where it first
    // saves space.
    if (path.size() < 36)
        return path;
    return path.left(10) + QStringLiteral(" ... ") + path.right(20);
}

QVariant RecentFileListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= fileList.size())
        return QVariant();
    const QString& path = fileList.at(index.row());
    switch (role) {
    case FileNameRole:
        return path;
    case FileNameAbbrRole:
        return abbreviate(path);
    case FileNameDirRole:
        return QFileInfo(path).absolutePath();
    default:
        return QVariant();
    }
}

QHash<int, QByteArray> RecentFileListModel::roleNames() const
{
    return {{FileNameRole, "fileName"}, {FileNameAbbrRole, "fileName_abbr"}, {FileNameDirRole, "fileNameDir"}};
}

void RecentFileListModel::forceRefresh()
{
    // An empty reset makes views read all rows again; addFile relies on it because it edits the
    // list without row signals.
    beginResetModel();
    endResetModel();
}

void RecentFileListModel::clear()
{
    beginResetModel();
    fileList.clear();
    endResetModel();
}

void RecentFileListModel::addFile(const QString& path)
{
    // A path already listed moves to the front instead of appearing twice.
    fileList.removeAll(path);
    // Checked before the prepend: with kKeptBeforeAdding + 1 paths left, the oldest goes and the
    // new one takes its place, so the size stays the same.
    if (fileList.size() > kKeptBeforeAdding)
        fileList.removeLast();
    fileList.prepend(path);
    emit requestUpdate();
}

bool RecentFileListModel::save() const
{
    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        qCWarning(appLog) << "cannot write the recent-file list" << filePath << file.errorString();
        return false;
    }
    QTextStream out(&file);
    out.setCodec("UTF-8");
    // Written in list order, which load_ keeps by appending, so the newest path is first again
    // after a restart.
    for (const QString& path : fileList)
        out << path << "\n";
    // Hands the stream's buffered text to the file before commit puts it in place of the old list.
    out.flush();
    if (!file.commit()) {
        qCWarning(appLog) << "cannot write the recent-file list" << filePath << file.errorString();
        return false;
    }
    return true;
}
