#pragma once

#include <QAbstractListModel>
#include <QString>

// The list of the scene's models as the side panel shows it. One per
// process, GUI thread only.
class LoadedFileListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(bool bSelectAll READ getSelectAll WRITE setSelectAll NOTIFY bSelectAll_Notify)
public:
    static LoadedFileListModel* getInstance();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    bool getSelectAll() const { return bSelectAll; }
    void setSelectAll(bool value);

    // Removes every scene model with that unique name.
    Q_INVOKABLE void deleteModelbyUniqueName(QString name);

    bool bSelectAll = false;

signals:
    void bSelectAll_Notify();

private:
    LoadedFileListModel() = default;
};
