#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QStringList>

#include "settings/BackupMachineList.h"

class PluginBase;

struct MachineListItem
{
    QString machineName;
    QString machineType;
};

// The printers the user has set up, as a QML list with a current entry;
// choosing an entry makes that printer the settings store's current one.
class MachineListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int currentIndex READ getCurrentIndex WRITE setCurrentIndex NOTIFY currentIndex_Notify)
    Q_PROPERTY(int count READ getCount NOTIFY count_Notify)
    Q_PROPERTY(QString currentMachineName READ getCurrentMachineName WRITE setCurrentMachineName
                   NOTIFY currentIndex_Notify)
public:
    static constexpr int MachineNameRole = Qt::UserRole + 1;

    static MachineListModel* getInstance();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int getCurrentIndex() const { return currentIndex; }
    void setCurrentIndex(int index);
    int getCount() const { return entries.size(); }
    QString getCurrentMachineName() const;
    // Renames the current printer to a unique variant of the name.
    void setCurrentMachineName(QString name);

    void appendMachine(const QString& name, const QString& type, bool select);
    // Marks the entry current without changing the store's current printer.
    void selectMachineByName(const QString& name);

    Q_INVOKABLE void clear();
    Q_INVOKABLE void deleteMachineByUniqueName(QString name, bool enforce = false);
    Q_INVOKABLE void deleteMachineByindex(int index);
    Q_INVOKABLE void addNewMachine(QString machineName, QString machineType, QString currProfile = QString(),
                                   double thickness = 0);
    Q_INVOKABLE void deleteCurrentMachine();

    const QList<MachineListItem>& items() const { return entries; }

public slots:
    void applyPluginSlot(PluginBase* plugin);
    void deletePluginMachineListSlot(QStringList machineList);

signals:
    void currentIndex_Notify();
    void count_Notify();

private:
    MachineListModel();
    bool isValidRow_(int row) const { return row >= 0 && row < entries.size(); }
    void appendEntry_(const QString& name, const QString& type);
    void rowChanged_(int row);

    int currentIndex = -1;
    QList<MachineListItem> entries;
    BackupMachineList backup;
};
