#pragma once

#include "net/NetSendClientBase.h"
#include "ui/QuickListItemBase.h"

#include <QString>

#include <functional>

// One row of the printer list: the printer's picture, name, address and
// state for the send dialog, and the printer's client object behind them.
class NetSendClientModelItem : public QuickListItemBase
{
    Q_OBJECT
    Q_PROPERTY(QString imageUrl READ getImageUrl WRITE setImageUrl NOTIFY imageUrl_Notify)
    Q_PROPERTY(QString machineName READ getMachineName WRITE setMachineName NOTIFY machineName_Notify)
    Q_PROPERTY(QString ip READ getIp WRITE setIp NOTIFY ip_Notify)
    Q_PROPERTY(MachineState machineState READ getMachineState WRITE setMachineState NOTIFY machineState_Notify)
public:
    enum MachineState { Unknown = 0, Idle = 1, Busy = 2 };
    Q_ENUM(MachineState)
    // The picture URL of a printer model's name.
    using PictureProvider = std::function<QString(const QString& modelName)>;

    // Throws std::runtime_error "NetSendClient object is null" for a null
    // client.
    NetSendClientModelItem(NetSendClientBase::ptr client, PictureProvider pictures);

    NetSendClientBase::ptr client() const { return printer; }
    QString modelName() const { return model; }

    QString getImageUrl() const { return imageUrl; }
    void setImageUrl(const QString& value);
    QString getMachineName() const { return machineName; }
    void setMachineName(const QString& value);
    QString getIp() const { return ip; }
    void setIp(const QString& value);
    MachineState getMachineState() const { return machineState; }
    void setMachineState(MachineState value);

    // Copies the printer's data into the properties.
    void updateFromClient();

public slots:
    void machineNameChangedSlot(QString name);
    void machineStateChangedSlot(int state);

signals:
    void imageUrl_Notify();
    void machineName_Notify();
    void ip_Notify();
    void machineState_Notify();

private:
    void refreshPicture_();

    QString imageUrl;
    QString machineName;
    QString ip;
    MachineState machineState = Unknown;
    QString model;
    NetSendClientBase::ptr printer;
    PictureProvider pictures;
};
