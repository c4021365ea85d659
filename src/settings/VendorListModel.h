#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>
#include <tuple>

#include "settings/BasicTreeModel.h"

// One printer model of the catalogue. Rows are the same model when their
// machine types match without regard to case.
struct VendorMachineItem
{
    QString name;
    QString machineType; // names the factory printer definition
    QString url;         // picture
    QString vendor;
    bool fromPlugin = false;

    bool operator==(const VendorMachineItem& other) const
    {
        return machineType.compare(other.machineType, Qt::CaseInsensitive) == 0;
    }
};

// The printer models the program knows, shown to the add-printer dialog as
// a tree of vendors and their models; device plug-ins add and withdraw
// rows. Selecting a model offers the profiles and layer height of its
// factory definition. GUI thread; the producer look-up only reads.
class VendorListModel : public BasicTreeModel
{
    Q_OBJECT
    Q_PROPERTY(QStringList urls READ getUrls NOTIFY urls_Notify)
    Q_PROPERTY(QVariantList offeredRows READ getOfferedRows NOTIFY urls_Notify)
    Q_PROPERTY(QStringList selectedMachineProfileModel READ getSelectedMachineProfileModel
                   NOTIFY selectedMachineProfileModel_Notify)
    Q_PROPERTY(float layerHeight READ getLayerHeight WRITE setLayerHeight NOTIFY layerHeight_Notify)
    Q_PROPERTY(int currProfileIndex READ getCurrProfileIndex WRITE setCurrProfileIndex NOTIFY currProfileIndex_Notify)
public:
    using PluginMachine = std::tuple<QString, QString, QString, QString, bool>;

    static VendorListModel* getInstance();

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QStringList getUrls() const;
    // The rows a user can add, in tree order: those whose printer definition
    // is there to load.
    QVariantList getOfferedRows() const;
    QStringList getSelectedMachineProfileModel() const { return selectedMachineProfileModel; }
    float getLayerHeight() const { return layerHeight; }
    void setLayerHeight(float value);
    int getCurrProfileIndex() const { return currProfileIndex; }
    void setCurrProfileIndex(int index);

    Q_INVOKABLE QString name(int row) const;
    Q_INVOKABLE QString type(int row) const;
    Q_INVOKABLE QString url(int row) const;
    Q_INVOKABLE QString get_selectedMachineProfile() const { return selectedMachineProfile; }
    Q_INVOKABLE void setCurrSelectIndex(int row);
    Q_INVOKABLE int getIndex(const QModelIndex& index) const;
    Q_INVOKABLE bool isHead(const QModelIndex& index) const;

    QString machineImageUrl(const QString& machineType) const;
    void addMachine(const QString& vendor, const QString& name, const QString& machineType, const QString& url,
                    bool fromPlugin);
    void appendMachine(const VendorMachineItem& item);
    bool removePluginMachines();
    void rebuildTree();
    void refreshView();
    void loadBuiltInMachines();

    const QList<VendorMachineItem>& items() const { return rows; }
    int currSelectIndex = 0;

public slots:
    bool updateVenderSlot(QVector<VendorListModel::PluginMachine> machinelist);
    bool deleteMahcinesSlot(QVector<QString> machinelist);
    void getPluginProducerSlot(QStringList keyStrList, QString& producer);

signals:
    void urls_Notify();
    void selectedMachineProfileModel_Notify();
    void layerHeight_Notify();
    void currProfileIndex_Notify();

private:
    VendorListModel();
    static bool machineItemLessThan(const VendorMachineItem& a, const VendorMachineItem& b);
    void removeType_(const QString& machineType);
    bool isValidRow_(int row) const { return row >= 0 && row < rows.size(); }

    QList<VendorMachineItem> rows;
    QStringList selectedMachineProfileModel;
    QString selectedMachineProfile;
    float layerHeight = 0;
    int currProfileIndex = 0;
};
Q_DECLARE_METATYPE(VendorListModel::PluginMachine)
