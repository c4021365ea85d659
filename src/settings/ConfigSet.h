#pragma once

#include <QColor>
#include <QFile>
#include <QList>
#include <QObject>
#include <QRecursiveMutex>
#include <QString>
#include <QTextStream>
#include <QTimer>
#include <QVector3D>
#include <QVector>

#include "platform/SettingsStorePort.h"
#include "settings/Configuration.h"

// The program's one settings store: the global settings over their factory
// defaults, the factory printer definitions, the user's printers and the
// current one. It also knows the read-only resource folder and the writable
// configuration folder, and every file path is built through getPath.
//
// Lives on the GUI thread. `mutex` guards the maps and the printer lists:
// the store's own getters and setters take it, and so must other code that
// reads or writes entries off the GUI thread.
class ConfigSet : public QObject, public SettingsStorePort
{
    Q_OBJECT
    Q_PROPERTY(bool softwareIsShowRepairModule READ getSoftwareIsShowRepairModule WRITE
                   setSoftwareIsShowRepairModule NOTIFY softwareIsShowRepairModule_Notify)
    Q_PROPERTY(bool softwareMainProQmlIsLoaded READ getSoftwareMainProQmlIsLoaded WRITE
                   setSoftwareMainProQmlIsLoaded NOTIFY softwareMainProQmlIsLoaded_Notify)
public:
    static ConfigSet* getInstance();
    ~ConfigSet() override;

    bool getSoftwareIsShowRepairModule() const { return softwareIsShowRepairModule; }
    void setSoftwareIsShowRepairModule(bool value);
    bool getSoftwareMainProQmlIsLoaded() const { return softwareMainProQmlIsLoaded; }
    void setSoftwareMainProQmlIsLoaded(bool value);

    // The store as the platform layer reaches it.
    QString globalValue(const QString& key, const QString& defaultValue) const override;
    void setGlobalValue(const QString& key, const QString& value) override;
    QString configFilePath(const QString& name) const override;

    // Folders.
    QString getPath(int kind, const QString& name = QString()) const;
    // The kind of getPath for a file in the user's configuration folder.
    static constexpr int configFolderKind = 4;
    // Where the shipped resource folder may be: next to the program (installed
    // or copied), then the source tree the program was built from.
    static QStringList resourceCandidates();
    // The first candidate holding "machine/", or an empty text.
    static QString findResourceDir(const QStringList& candidates);
    bool ensureConfigDir(const QString& path);
    QTextStream* getDebugOut(const QString& path = QString());

    void clearAll();
    void restoreCurrentMachine();

    // Printers.
    Configuration* createMachineConfig(const QString& name, const QString& machineType);
    QString uniqueMachineName(const QString& base) const;
    void deleteMachineConfig(const QString& name);
    Configuration* findMachineConfig(const QString& name) const;
    Configuration* findMachineConfByType(const QString& type) const;
    // Whether a factory definition of the type exists; tells the user when not.
    bool checkMachineType(const QString& type) const;

    // Saving.
    void saveAllCfg();

    // Support-profile values of the current printer.
    void setSupportConfParaS(const QString& key, const QString& value, bool recordCmd);
    void setSupportConfParaF(const QString& key, float value);

    // The text a number is stored as: the shortest that reads back to the
    // same double (a float is widened first).
    static QString numberText(double value);

    Q_INVOKABLE void setGlobalConfParaS(QString key, QString value);
    Q_INVOKABLE void setMachineConfParaS(QString key, QString value, bool recordCmd);
    Q_INVOKABLE void setMachineConfParaS(QString key, QString value);
    Q_INVOKABLE void setMachineConfParaS(QString key, QString key2, QString value);
    Q_INVOKABLE void setMachineConfParaF(QString key, float value);
    Q_INVOKABLE void setMachineConfParaR(QString key, double value);
    Q_INVOKABLE void setGlobalConfParaF(QString key, float value);
    Q_INVOKABLE void setGlobalConfParaR(QString key, double value);
    Q_INVOKABLE QString getGlobalConfParaS(QString key, QString defaultVal = QString()) const;
    Q_INVOKABLE QString getDefaultGlobalConfParaS(QString key, QString defaultVal = QString()) const;
    Q_INVOKABLE QColor getDefaultGlobalConfParaColor(QString key, QString defaultVal = QString()) const;
    Q_INVOKABLE QVector3D getDefaultGlobalConfParaColorF(QString key, QString defaultVal = QString()) const;
    Q_INVOKABLE float getDefaultGlobalConfParaF(QString key, float defaultVal = 0) const;
    Q_INVOKABLE double getDefaultGlobalConfParaR(QString key, double defaultVal = 0) const;
    Q_INVOKABLE void setGlobalConfParaColor(QString key, QColor color);
    Q_INVOKABLE QColor getGlobalConfParaColor(QString key, QString defaultVal = QString()) const;
    Q_INVOKABLE QVector3D getGlobalConfParaColorF(QString key, QString defaultVal = QString()) const;
    Q_INVOKABLE void questionSetGlobalConfParaS(QString key, QString value, QString title, QString defail);
    Q_INVOKABLE QString getMachineConfParaS(QString key, Configuration* pConf = nullptr) const;
    Q_INVOKABLE QString getMachineConfParaS(QString key, QString defaultValue) const;
    Q_INVOKABLE QString getMachineConfParaS_Profile(QString key, QString defaultKey) const;
    Q_INVOKABLE QString getMachineConfParaS_WriteBack(QString key, QString defaultKey);
    Q_INVOKABLE float getGlobalConfParaF(QString key, float defaultVal = 0) const;
    Q_INVOKABLE float getMachineConfParaF(QString key, float defaultVal = 0, Configuration* pConf = nullptr) const;
    Q_INVOKABLE double getGlobalConfParaR(QString key, double defaultVal = 0) const;
    Q_INVOKABLE double getMachineConfParaR(QString key, double defaultVal = 0, Configuration* pConf = nullptr) const;
    Q_INVOKABLE void changedMachine(QString newMachine);
    Q_INVOKABLE void tryToFactorySetting();
    Q_INVOKABLE void factorySetting();
    Q_INVOKABLE void qmlLoadDone_Callback();
    Q_INVOKABLE QString configPath() const;
    Q_INVOKABLE QString resourcePath() const;
    Q_INVOKABLE QString logPath() const;

    bool softwareIsShowRepairModule = false;
    bool softwareMainProQmlIsLoaded = false;
    Configuration factoryGlobalConf;
    QTimer autoSaveTimer;
    mutable QRecursiveMutex mutex;
    Configuration globalConf;
    QList<Configuration*> machineConfs;
    Configuration* currentMachineConf = nullptr;
    QList<Configuration*> factoryMachineConfs;
    QString pendingKey;
    int pendingValue = 0;
    QFile logFile;
    QTextStream logStream;
    QString resourceDir;
    QString configDir;

signals:
    void globalConfChangedSig(QString key, QString value);
    void machineConfChangedSig(QString key, QString value);
    void changeMachineSig();
    void configCompleteSig();
    void changeMachineTypeSig(QString machineType);
    void factorySettingSig();
    void beforeConfSaveSig();
    // Only the store announces that a reset is about to delete the user's files.
    void factorySettingPrevSig(QPrivateSignal);
    void softwareIsShowRepairModule_Notify();
    void softwareMainProQmlIsLoaded_Notify();

public slots:
    void recordCurrMachineName();
    bool addMahicneSlot(QVector<QString> machineList);
    bool deleteMahicneSlot(QVector<QString> machineList);
    void init();
    void tryToAutoSave();

private slots:
    void applySelectAllSetting_();

private:
    ConfigSet();
    void discoverFolders_();
    void loadFactoryMachines_();
    void loadUserMachines_();
    Configuration* loadUserMachine_(const QString& fileName);
    void fillMachineList_();
    int nextMachineFileNumber_() const;
    void removeFactoryDefinitions_(const QString& machineType, Configuration* replacement);
    void reportUnknownMachineType_(const QString& type) const;
    void removeOwnedFiles_();
    // Saves the printer to its file and its backup; a target not written is added to unwritten.
    [[nodiscard]] bool saveMachine_(Configuration* conf, QStringList& unwritten);
    void reportUnwritten_(const QStringList& unwritten);
    void cutLogFile_();
    Configuration* readTarget_(Configuration* pConf) const;

    // The settings files that could not be written and have been reported.
    QStringList unwrittenReported_;
};
