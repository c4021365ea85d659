#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QList>
#include <QString>

class NetSending;

// Printers with selection marks for the printer panel, and the print values
// read from the header of the file whose preview is being fetched.
class PreviewMachineListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(QString previewBottomExposureTime READ getPreviewBottomExposureTime NOTIFY
                   previewBottomExposureTime_Notify)
    Q_PROPERTY(QString previewExposureTime READ getPreviewExposureTime NOTIFY previewExposureTime_Notify)
    Q_PROPERTY(QString previewLayerHeight READ getPreviewLayerHeight NOTIFY previewLayerHeight_Notify)
    Q_PROPERTY(QString previewLayerLiftHeight READ getPreviewLayerLiftHeight NOTIFY previewLayerLiftHeight_Notify)
    Q_PROPERTY(QString previewLayerLiftSpeed READ getPreviewLayerLiftSpeed NOTIFY previewLayerLiftSpeed_Notify)
    Q_PROPERTY(QString previewLayerDropSpeed READ getPreviewLayerDropSpeed NOTIFY previewLayerDropSpeed_Notify)
public:
    enum Roles { MachineNameRole = Qt::UserRole + 1, StateRole, UseAndResidueRole, IpRole };

    static PreviewMachineListModel* getInstance();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QString getPreviewBottomExposureTime() const { return bottomExposureTime; }
    QString getPreviewExposureTime() const { return exposureTime; }
    QString getPreviewLayerHeight() const { return layerHeight; }
    QString getPreviewLayerLiftHeight() const { return liftHeight; }
    QString getPreviewLayerLiftSpeed() const { return liftSpeed; }
    QString getPreviewLayerDropSpeed() const { return dropSpeed; }

    Q_INVOKABLE void clear();
    Q_INVOKABLE void indexSelect(int index, bool flag);
    Q_INVOKABLE void setCurrSelectRow(int index);
    Q_INVOKABLE void renameDevice(QString newName, int index);
    Q_INVOKABLE void deleteMachine(int index);
    Q_INVOKABLE void deleteMachine() { deleteMachine(-1); }
    Q_INVOKABLE void connectMachine();

    // The print values from a file's first bytes (what the sender holds).
    void showValuesOf(const QByteArray& header);

public slots:
    void upDataSlot();

signals:
    void previewBottomExposureTime_Notify();
    void previewExposureTime_Notify();
    void previewLayerHeight_Notify();
    void previewLayerLiftHeight_Notify();
    void previewLayerLiftSpeed_Notify();
    void previewLayerDropSpeed_Notify();

private:
    PreviewMachineListModel();
    bool isRow(int index) const { return index >= 0 && index < machines.size(); }
    void removeAddress_(const QString& ip);

    struct Machine
    {
        QString name, state, useAndResidue, ip;
    };
    QString bottomExposureTime, exposureTime, layerHeight, liftHeight, liftSpeed, dropSpeed;
    QByteArray marks;
    QList<Machine> machines;
    NetSending* sender;
    int currentRow = -1;
};
