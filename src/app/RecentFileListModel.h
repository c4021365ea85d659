#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>

#include "settings/RecentFilesPort.h"

// The files the user opened lately, newest first, as the dock bar lists
// them; kept across runs in "recentfile.txt" of the configuration folder.
// Entries whose file is gone are dropped when the list is read. GUI thread
// only.
class RecentFileListModel : public QAbstractListModel, public RecentFilesPort
{
    Q_OBJECT
public:
    enum Role { FileNameRole = 257, FileNameAbbrRole, FileNameDirRole };

    // More entries than this before an addition lose the oldest one.
    static constexpr int kKeptBeforeAdding = 12;

    static RecentFileListModel* getInstance();
    // Reads the list file of the configuration folder.
    explicit RecentFileListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void addFile(const QString& path) override;
    // Writes the list file; false when it could not be written.
    [[nodiscard]] bool save() const;
    // The path as the list shows it when it is long.
    static QString abbreviate(const QString& path);
    QString listFilePath() const { return filePath; }
    const QList<QString>& files() const { return fileList; }

    Q_INVOKABLE void clear();

signals:
    void requestUpdate();

public slots:
    void forceRefresh();

private:
    void load_();

    QString filePath;
    QList<QString> fileList;
};
