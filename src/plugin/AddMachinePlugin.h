#pragma once

#include "plugin/ExecutablePlugin.h"
#include "settings/VendorListModel.h"

#include <QVector>

// An executable plug-in that also brings printers: each with a machine
// configuration file and a picture, added to the catalogue and the settings
// store while the plug-in is active.
class AddMachinePlugin : public ExecutablePlugin
{
    Q_OBJECT
    Q_PROPERTY(QString Producer MEMBER Producer CONSTANT)
    Q_PROPERTY(QStringList MachineTypeList MEMBER MachineTypeList CONSTANT)
public:
    struct MachineEntry
    {
        QString machineType;
        QString picturePath;
        QString cfgPath;
    };

    virtual bool addMachines();
    virtual bool removeMachines();
    void addMachineInit(const QJsonObject& manifest);
    // Whether every printer file the manifest names lies inside the
    // plug-in's own folder (a missing one may still be inside).
    bool machineFilesInside(const QJsonObject& manifest) const;
    static QString readMachineType(const QString& cfgPath);
    // The catalogue's address of a printer picture.
    static QString pictureUrl(const QString& picturePath);
    void clearMachineInfo();
    void clearMachineLists();

    QString Producer;
    QStringList MachineTypeList;
    QList<MachineEntry> machines;

signals:
    void qmlAddMachineSig(QVector<VendorListModel::PluginMachine> machineList);
    void qmlDeAddMachineSig(QVector<QString> machineList);
    void cfgAddMachineSig(QVector<QString> machineList);
    void cfgDeAddMachineSig(QVector<QString> machineList);

private:
    // The path inside the plug-in folder, empty for one outside it.
    QString inFolder_(const QString& path) const;
};
