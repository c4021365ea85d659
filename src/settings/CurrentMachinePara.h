#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class ConfigSet;

// The parameters of the current printer and its current print profile, as
// the QML pages and the rest of the program see them.
class CurrentMachinePara : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isRestoreFactoryMode READ getIsRestoreFactoryMode WRITE setIsRestoreFactoryMode
                   NOTIFY isRestoreFactoryMode_Notify)
    Q_PROPERTY(QString machineWidth READ getMachineWidth WRITE setMachineWidth NOTIFY machineWidth_Notify)
public:
    static CurrentMachinePara* getInstance();

    bool getIsRestoreFactoryMode() const { return isRestoreFactoryMode; }
    void setIsRestoreFactoryMode(bool value);

    QString getMachineWidth() const { return QStringLiteral("%1").arg(machineWidth); }
    // Stores the text under the profile's and the printer's key.
    void setMachineWidth(const QString& value);

    Q_INVOKABLE void switchCurrentProfile(int index);
    Q_INVOKABLE void switchCurrentProfile(QString s);
    Q_INVOKABLE QString getCurrentProfile() const { return currProfile; }

    // Makes the profile current in this object and in the printer's settings.
    void setCurrentProfile(const QString& name);

    QString currProfile;
    QStringList profileModel; // the printer's profile names, sorted
    int currProfileIndex = -1;
    bool isRestoreFactoryMode = false;
    double machineWidth = 0.0; // plate width of the printer, mm

public slots:
    // Reads the parameters of the current printer and profile.
    void updateUI();
    void changeMachineSlot();

signals:
    void isRestoreFactoryMode_Notify();
    void currProfile_Notify();
    void currentMachineParaChange_Notify();
    void machineWidth_Notify();

private:
    CurrentMachinePara();
    QString profileKey_(const QString& key) const;

    ConfigSet* store;
};
