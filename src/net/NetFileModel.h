#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>

// The files on the current first-generation printer and the one the user
// selected.
class NetFileModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Roles { FileNameRole = Qt::UserRole + 1, FileSizeRole };

    static NetFileModel* getInstance();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    Q_INVOKABLE void setSelectIndex(int index) { selectIndex = index; }
    Q_INVOKABLE QString fileName(int index) const;
    Q_INVOKABLE void clear();

    int getSelectIndex() const { return selectIndex; }
    QString selectedFileName() const { return fileName(selectIndex); }
    // Replaces any entry of the same name and appends at the end.
    void addFile(const QString& name, qint64 size);
    qint64 fileSize(int index) const;

private:
    NetFileModel() = default;
    bool isRow(int index) const { return index >= 0 && index < files.size(); }

    struct Entry
    {
        QString fileName;
        qint64 fileSize = 0;
    };
    int selectIndex = -1;
    QList<Entry> files;
};
