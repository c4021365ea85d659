#pragma once

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>

class PluginUnpackFolder;

// Kind of a plug-in; 0 for the abstract classes.
enum PluginType : int {
    PluginTypeAbstract = 0,
    PluginTypeOrdinaryExec = 1,
    PluginTypeOrdinaryExecAddMachine = 2,
    PluginTypeTypedAddMachine = 3,
    PluginTypeTypedExecAddMachine = 4,
};

// Base of every installed plug-in: its folder, manifest fields, identifier
// and life-cycle operations.
class PluginBase : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool PluginVaild MEMBER valid CONSTANT)
    Q_PROPERTY(int PluginVersion MEMBER pluginVersion CONSTANT)
    Q_PROPERTY(int Type MEMBER type CONSTANT)
    Q_PROPERTY(QString TypeStr MEMBER typeStr CONSTANT)
    Q_PROPERTY(QString PluginPath MEMBER pluginPath CONSTANT)
    Q_PROPERTY(QString Name MEMBER name CONSTANT)
    Q_PROPERTY(QString Description MEMBER description CONSTANT)
    Q_PROPERTY(QString Author MEMBER author CONSTANT)
    Q_PROPERTY(QString Email MEMBER email CONSTANT)
    Q_PROPERTY(QString Detail MEMBER detail CONSTANT)
    Q_PROPERTY(QString RequireVersion MEMBER requireVersion CONSTANT)
    Q_PROPERTY(QString Uuid MEMBER uuid CONSTANT)
public:
    using Command = std::function<bool(QVariantList&)>;

    PluginBase() = default;
    // Moves a folder marked for removal to the trash (never a built-in one).
    ~PluginBase() override;

    virtual bool versionOk() { return versionIsOk; }
    virtual bool preInit(const QString& manifestPath) = 0;
    virtual bool packageCheck() = 0;
    virtual bool init(const QString& pluginFolder) = 0;
    virtual bool uninstall() = 0;
    virtual bool canHandle(const QVariantList& arguments) = 0;
    virtual bool runCommand(const QString& command, QVariantList& arguments) = 0;

    // Fields change only where the manifest has the key.
    void readInfo(const QJsonObject& manifest);
    void readRequireVersion(const QJsonObject& manifest);
    void clearInfo();
    void markForRemoval() { removeOnDestroy = true; }
    // The folder lies directly in the resource plug-in folder.
    bool isBuiltIn() const;

    bool valid = false;
    int pluginVersion = 0;
    int type = PluginTypeAbstract;
    QString typeStr;
    QString pluginPath;
    QString name;
    QString description;
    QString author;
    QString email;
    QString detail;
    QString requireVersion;
    QString uuid;
    QHash<QString, Command> commands;
    QJsonObject manifest;
    bool removeOnDestroy = false;
    bool versionIsOk = false;
    // Where an imported package was unpacked: a folder this program made,
    // removed once the plug-in is installed or refused.
    QString unpackedFolder;
    // Holds that folder as in use while the plug-in needs it.
    std::shared_ptr<PluginUnpackFolder> unpackedHold;
    // The folder name the plug-in gets in the configuration plug-in folder.
    QString installName;

public slots:
    virtual void deRun() {}
};
