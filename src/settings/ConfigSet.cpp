#include "settings/ConfigSet.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>
#include <QStandardPaths>
#include <cstdio>

#include "settings/CommandRecorderPort.h"
#include "settings/CrashReportPort.h"
#include "settings/GlobalParaPort.h"
#include "settings/MessagePort.h"
#include "settings/PluginCatalogPort.h"
#include "settings/CurrentMachinePara.h"
#include "settings/MachineParameterText.h"
#include "settings/IgnoreInfo.h"
#include "settings/MachineListModel.h"
#include "settings/SettingsLog.h"
#include "settings/SoftControl.h"
#include "settings/ModelListPort.h"

namespace {

const int kAutoSaveIntervalMs = 60000;
const qint64 kLogLimitBytes = 10000000;
const qint64 kLogKeptBytes = 1000000;

// What a factory reset removes from the configuration folder: the settings
// this program keeps there. The folder itself may be anywhere, so nothing
// else in it is touched; installed plug-ins, the account-login file
// ("userLogin.cfg"), the open log and project backups stay.
const char* const kOwnedFiles[] = {"global.cfg",     "ignore.json", "machineInfo.cfg", "printerAddress.cfg",
                                   "screenShot.png", "advert.png",  "verifyCode.jpeg"};
const char* const kOwnedFolders[] = {"machine", "machineBackup", "resin", "zipTmpDir"};

QColor colourFromText(QString text)
{
    if (!text.startsWith('#'))
        text.prepend('#');
    return QColor(text);
}

QVector3D colourVector(const QColor& colour)
{
    return QVector3D(colour.red() / 255.0f, colour.green() / 255.0f, colour.blue() / 255.0f);
}

// The number stored under key, defaultVal when the key is absent; a value
// that is no number reads 0 and the log names the key and the file.
template <typename T>
T numberOr(const Configuration& conf, const QString& key, T defaultVal,
           T (*read)(const QString&, const QString&, const QString&))
{
    auto it = conf.values.constFind(key);
    return it == conf.values.constEnd() ? defaultVal : read(key, it.value(), conf.filePath);
}

QString keyValueText(const QString& key, const QString& value)
{
    return QString("%1=%2").arg(key, value);
}

} // namespace

ConfigSet* ConfigSet::getInstance()
{
    // Published before start-up runs, so the services it creates can reach the store.
    static ConfigSet* instance = nullptr;
    if (!instance) {
        instance = new ConfigSet();
        instance->discoverFolders_();
        instance->init();
        connect(&instance->autoSaveTimer, &QTimer::timeout, instance, &ConfigSet::tryToAutoSave);
        instance->autoSaveTimer.start(kAutoSaveIntervalMs);
    }
    return instance;
}

ConfigSet::ConfigSet()
{
    qRegisterMetaType<Configuration*>();
    qRegisterMetaType<QVector<QString>>();
}

ConfigSet::~ConfigSet()
{
    clearAll();
}

void ConfigSet::setSoftwareIsShowRepairModule(bool value)
{
    softwareIsShowRepairModule = value;
    emit softwareIsShowRepairModule_Notify();
}

void ConfigSet::setSoftwareMainProQmlIsLoaded(bool value)
{
    softwareMainProQmlIsLoaded = value;
    emit softwareMainProQmlIsLoaded_Notify();
}

// ---------------------------------------------------------------- folders

QString ConfigSet::getPath(int kind, const QString& name) const
{
    switch (kind) {
    case 0: return resourceDir + "/" + name;
    case 1: return configDir;
    case 2: return resourceDir + "/global.cfg";
    case 3: return configDir + "/global.cfg";
    case 4: return configDir + "/" + name;
    case 5: return resourceDir + "/machine/" + name;
    case 6: return configDir + "/machine/" + name;
    case 7: return configDir + "/machineBackup/" + name;
    case 8: return resourceDir + "/plugin/" + name;
    case 9: return configDir + "/plugin/" + name;
    case 10: return configDir + "/resin/" + name;
    case 11: return resourceDir + "/support/" + name;
    case 12: return resourceDir + "/i18n/" + name;
    case 13: return resourceDir + "/font/" + name;
    case 14: return resourceDir + "/image/" + name;
    case 15: return resourceDir + "/theme/" + name;
    default: return QString();
    }
}

QStringList ConfigSet::resourceCandidates()
{
    // Never the current folder: the program may be started from anywhere.
    const QString appDir = QCoreApplication::applicationDirPath();
    QStringList candidates{appDir + "/resources", QDir::cleanPath(appDir + "/../share/volmirax/resources")};
#ifdef VOLMIRAX_RESOURCE_DIR
    candidates.append(QStringLiteral(VOLMIRAX_RESOURCE_DIR));
#endif
    return candidates;
}

QString ConfigSet::findResourceDir(const QStringList& candidates)
{
    for (const QString& candidate : candidates) {
        if (QFileInfo(candidate + "/machine/").isDir())
            return candidate;
    }
    return QString();
}

bool ConfigSet::ensureConfigDir(const QString& path)
{
    if (!QFileInfo(path).isDir() && !QDir().mkpath(path)) {
        CrashReportPort::instance()->show(
            "!!!!!Cann't find create config directory!!!!!!!!!!!\n" + QFileInfo(path).absoluteFilePath(), 1);
        return false;
    }
    configDir = QDir(path).absolutePath();
    return true;
}

void ConfigSet::discoverFolders_()
{
    const QStringList candidates = resourceCandidates();
    resourceDir = findResourceDir(candidates);
    if (resourceDir.isEmpty()) {
        CrashReportPort::instance()->show(
            "!!!!!Cann't find resouce directory!!!!!!!!!!!\nsearched following path:\n" + candidates.join('\n'), 1);
    }
    QString config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    if (config.endsWith('/'))
        config.chop(1);
    const int slash = config.lastIndexOf('/');
    if (slash > 0)
        config.truncate(slash);
    ensureConfigDir(config + "/Volmirax");

    qCDebug(settingsLog) << "resource path:" << resourceDir;
    qCDebug(settingsLog) << "applicationDirPath():" << QCoreApplication::applicationDirPath();
    qCDebug(settingsLog) << "currentPath():" << QDir::currentPath();
    qCDebug(settingsLog) << "config path:" << configDir;
}

QTextStream* ConfigSet::getDebugOut(const QString& path)
{
    if (!logFile.isOpen()) {
        logFile.setFileName(path.isEmpty() ? getPath(configFolderKind, "volmirax.log") : path);
        if (!logFile.open(QIODevice::ReadWrite | QIODevice::Append)) {
            const QByteArray text = ("   Error!getDebugOut():,cann't open path" + logFile.fileName()).toLocal8Bit();
            std::fprintf(stdout, "%s\n", text.constData());
        }
        logStream.setDevice(&logFile);
    }
    if (logFile.isOpen() && logFile.size() > kLogLimitBytes)
        cutLogFile_();
    return &logStream;
}

void ConfigSet::cutLogFile_()
{
    logStream.flush();
    logFile.seek(logFile.size() - kLogKeptBytes);
    const QByteArray tail = logFile.read(kLogKeptBytes);
    logFile.close();
    if (!logFile.open(QIODevice::ReadWrite | QIODevice::Truncate))
        return;
    logFile.write(tail);
    logStream.setDevice(&logFile);
}

QString ConfigSet::configPath() const
{
    return getPath(configFolderKind);
}

QString ConfigSet::resourcePath() const
{
    return getPath(0);
}

QString ConfigSet::logPath() const
{
    return getPath(configFolderKind, "volmirax.log");
}

// ---------------------------------------------------------------- start-up

void ConfigSet::clearAll()
{
    QMutexLocker lock(&mutex);
    currentMachineConf = nullptr;
    qDeleteAll(machineConfs);
    machineConfs.clear();
    qDeleteAll(factoryMachineConfs);
    factoryMachineConfs.clear();
    globalConf.values.clear();
    globalConf.keyOrder.clear();
}

void ConfigSet::init()
{
    clearAll();
    factoryGlobalConf.load(getPath(2));
    globalConf.load(getPath(2));
    loadFactoryMachines_();
    IgnoreInfo::getInstance()->load(getPath(configFolderKind, "ignore.json"));

    QDir().mkpath(getPath(9));
    PluginCatalogPort::instance()->scanPluginFolders({getPath(8), getPath(9)});
    for (int kind : {10, 6, 7})
        QDir().mkpath(getPath(kind));

    globalConf.load(getPath(3));
    loadUserMachines_();
    if (machineConfs.isEmpty()) {
        createMachineConfig("Default", "Default");
        QMutexLocker lock(&mutex);
        globalConf.values.insert("currMachine", "Default");
    }
    fillMachineList_();
    connect(this, &ConfigSet::configCompleteSig, this, &ConfigSet::applySelectAllSetting_,
            Qt::UniqueConnection);
    emit MachineListModel::getInstance()->count_Notify();
    emit configCompleteSig();
    connect(this, &ConfigSet::changeMachineSig, this, &ConfigSet::recordCurrMachineName, Qt::UniqueConnection);
    restoreCurrentMachine();
}

// The scene list's select-all switch is remembered across runs: a stored
// non-zero number turns it on, anything else (or nothing) leaves it off.
void ConfigSet::applySelectAllSetting_()
{
    bool isNumber = false;
    const double stored = getGlobalConfParaS("bSelectAll").toDouble(&isNumber);
    ModelListPort::instance()->setSelectAll(isNumber && stored != 0.0);
}

void ConfigSet::loadFactoryMachines_()
{
    QStringList names = QDir(getPath(5)).entryList({"*.cfg"}, QDir::Files, QDir::Unsorted);
    names.sort(Qt::CaseSensitive);
    const int base = names.indexOf("@default.cfg");
    if (base > 0)
        names.move(base, 0);
    for (const QString& name : names) {
        auto* conf = new Configuration(getPath(5, name), &factoryMachineConfs, "machineType", false, false);
        if (factoryMachineConfs.isEmpty()) {
            // Every printer offers the program's own format, just before the last entry.
            QStringList exports = conf->values.value("defaultSlicerExport").split(',');
            exports.insert(exports.size() - 1, "VOLMIRAX slicer(*.qdt)");
            conf->values.insert("defaultSlicerExport", exports.join(','));
        }
        QMutexLocker lock(&mutex);
        factoryMachineConfs.append(conf);
    }
}

Configuration* ConfigSet::loadUserMachine_(const QString& fileName)
{
    auto* conf = new Configuration(getPath(6, fileName), &factoryMachineConfs, "machineType", false, true);
    if (conf->parent)
        return conf;
    delete conf;
    conf = new Configuration(getPath(7, fileName), &factoryMachineConfs, "machineType", false, true);
    const QString inherit = conf->getInherit();
    if (!conf->parent && !inherit.isEmpty() && inherit.toLower() != "none") {
        delete conf;
        return nullptr;
    }
    return conf;
}

void ConfigSet::loadUserMachines_()
{
    // Only numbered ".cfg" files: a temporary file left by an interrupted save is no printer.
    const QStringList names = QDir(getPath(6)).entryList({"*.cfg"}, QDir::Files, QDir::Unsorted);
    for (const QString& name : names) {
        Configuration* conf = loadUserMachine_(name);
        if (!conf)
            continue;
        const QString version = conf->values.value("cfgVersion");
        if (conf->parent && (version.isEmpty() || version.toDouble() < 2)) {
            conf->mergeFrom(conf->parent, false, nullptr, false, false);
            QMutexLocker lock(&mutex);
            conf->values.insert("cfgVersion", "2");
        }
        QMutexLocker lock(&mutex);
        machineConfs.append(conf);
    }
}

void ConfigSet::fillMachineList_()
{
    MachineListModel* list = MachineListModel::getInstance();
    list->clear();
    for (const Configuration* conf : qAsConst(machineConfs))
        list->appendMachine(conf->machineName(), conf->values.value("machineType", "None"), false);
}

void ConfigSet::restoreCurrentMachine()
{
    QString name = globalConf.values.value("currMachine", "undefined");
    if (!findMachineConfig(name) && !machineConfs.isEmpty())
        name = machineConfs.first()->machineName();
    MachineListModel::getInstance()->selectMachineByName(name);
    changedMachine(name);
}

void ConfigSet::qmlLoadDone_Callback()
{
    emit changeMachineSig();
}

void ConfigSet::recordCurrMachineName()
{
    if (currentMachineConf)
        setGlobalConfParaS("currMachine", currentMachineConf->values.value("__name", "None"));
    emit changeMachineTypeSig(getMachineConfParaS("machineType"));
}

// ---------------------------------------------------------------- global parameters

QString ConfigSet::numberText(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

void ConfigSet::setGlobalConfParaS(QString key, QString value)
{
    {
        QMutexLocker lock(&mutex);
        auto it = globalConf.values.constFind(key);
        if (it != globalConf.values.constEnd() && it.value() == value)
            return;
        globalConf.values.insert(key, value);
        globalConf.modified = true;
    }
    CommandRecorderPort::instance()->record("@setGlobalCfg", keyValueText(key, value), true);
    emit globalConfChangedSig(key, value);
}

void ConfigSet::setGlobalConfParaF(QString key, float value)
{
    setGlobalConfParaS(key, numberText(value));
}

void ConfigSet::setGlobalConfParaR(QString key, double value)
{
    setGlobalConfParaS(key, numberText(value));
}

void ConfigSet::setGlobalConfParaColor(QString key, QColor color)
{
    setGlobalConfParaS(key, color.name().remove('#'));
}

QString ConfigSet::globalValue(const QString& key, const QString& defaultValue) const
{
    return getGlobalConfParaS(key, defaultValue);
}

void ConfigSet::setGlobalValue(const QString& key, const QString& value)
{
    setGlobalConfParaS(key, value);
}

QString ConfigSet::configFilePath(const QString& name) const
{
    return getPath(configFolderKind, name);
}

QString ConfigSet::getGlobalConfParaS(QString key, QString defaultVal) const
{
    QMutexLocker lock(&mutex);
    return globalConf.values.value(key, defaultVal);
}

float ConfigSet::getGlobalConfParaF(QString key, float defaultVal) const
{
    QMutexLocker lock(&mutex);
    return numberOr(globalConf, key, defaultVal, MachineParameterText::readFloat);
}

double ConfigSet::getGlobalConfParaR(QString key, double defaultVal) const
{
    QMutexLocker lock(&mutex);
    return numberOr(globalConf, key, defaultVal, MachineParameterText::readDouble);
}

QColor ConfigSet::getGlobalConfParaColor(QString key, QString defaultVal) const
{
    return colourFromText(getGlobalConfParaS(key, defaultVal));
}

QVector3D ConfigSet::getGlobalConfParaColorF(QString key, QString defaultVal) const
{
    return colourVector(getGlobalConfParaColor(key, defaultVal));
}

// The factory defaults are read once at start-up and never changed at run time.
QString ConfigSet::getDefaultGlobalConfParaS(QString key, QString defaultVal) const
{
    return factoryGlobalConf.values.value(key, defaultVal);
}

float ConfigSet::getDefaultGlobalConfParaF(QString key, float defaultVal) const
{
    return numberOr(factoryGlobalConf, key, defaultVal, MachineParameterText::readFloat);
}

double ConfigSet::getDefaultGlobalConfParaR(QString key, double defaultVal) const
{
    return numberOr(factoryGlobalConf, key, defaultVal, MachineParameterText::readDouble);
}

QColor ConfigSet::getDefaultGlobalConfParaColor(QString key, QString defaultVal) const
{
    return colourFromText(getDefaultGlobalConfParaS(key, defaultVal));
}

QVector3D ConfigSet::getDefaultGlobalConfParaColorF(QString key, QString defaultVal) const
{
    return colourVector(getDefaultGlobalConfParaColor(key, defaultVal));
}

void ConfigSet::questionSetGlobalConfParaS(QString key, QString value, QString title, QString defail)
{
    pendingValue = value.toInt();
    pendingKey = key;
    if (getGlobalConfParaS(key).toInt() == pendingValue)
        return;
    MessagePort::instance()->showYesNo(
        title, defail,
        [this](void*) {
            setGlobalConfParaS(pendingKey, QString::number(pendingValue));
            SoftControl::getInstance()->close();
        },
        [](void*) { emit GlobalParaPort::instance()->graphicsQuality_Notify(); }, nullptr);
}

// ---------------------------------------------------------------- printer parameters

Configuration* ConfigSet::readTarget_(Configuration* pConf) const
{
    return pConf ? pConf : currentMachineConf;
}

QString ConfigSet::getMachineConfParaS(QString key, Configuration* pConf) const
{
    QMutexLocker lock(&mutex);
    const Configuration* conf = readTarget_(pConf);
    if (!conf)
        return "not initial";
    return conf->values.value(key, "undefined");
}

QString ConfigSet::getMachineConfParaS(QString key, QString defaultValue) const
{
    QMutexLocker lock(&mutex);
    if (!currentMachineConf)
        return "not initial";
    return currentMachineConf->values.value(key, defaultValue);
}

float ConfigSet::getMachineConfParaF(QString key, float defaultVal, Configuration* pConf) const
{
    QMutexLocker lock(&mutex);
    const Configuration* conf = readTarget_(pConf);
    return conf ? numberOr(*conf, key, defaultVal, MachineParameterText::readFloat) : defaultVal;
}

double ConfigSet::getMachineConfParaR(QString key, double defaultVal, Configuration* pConf) const
{
    QMutexLocker lock(&mutex);
    const Configuration* conf = readTarget_(pConf);
    return conf ? numberOr(*conf, key, defaultVal, MachineParameterText::readDouble) : defaultVal;
}

QString ConfigSet::getMachineConfParaS_Profile(QString key, QString defaultKey) const
{
    QMutexLocker lock(&mutex);
    if (!currentMachineConf)
        return "not initial";
    auto it = currentMachineConf->values.constFind(key);
    if (it != currentMachineConf->values.constEnd())
        return it.value();
    const Configuration* source = currentMachineConf->parent ? currentMachineConf->parent : currentMachineConf;
    return source->values.value(defaultKey);
}

QString ConfigSet::getMachineConfParaS_WriteBack(QString key, QString defaultKey)
{
    QMutexLocker lock(&mutex);
    if (!currentMachineConf)
        return "not initial";
    QMap<QString, QString>& values = currentMachineConf->values;
    auto it = values.constFind(key);
    if (it != values.constEnd()) {
        const QString value = it.value();
        auto plain = values.constFind(defaultKey);
        if (plain == values.constEnd() || plain.value() != value) {
            values.insert(defaultKey, value);
            currentMachineConf->modified = true;
        }
        return value;
    }
    const Configuration* source = currentMachineConf->parent ? currentMachineConf->parent : currentMachineConf;
    const QString value = source->values.value(defaultKey);
    values.insert(key, value);
    currentMachineConf->modified = true;
    return value;
}

void ConfigSet::setMachineConfParaS(QString key, QString value, bool recordCmd)
{
    {
        QMutexLocker lock(&mutex);
        if (!currentMachineConf)
            return;
        auto it = currentMachineConf->values.constFind(key);
        if (it != currentMachineConf->values.constEnd() && it.value() == value)
            return;
        currentMachineConf->values.insert(key, value);
        currentMachineConf->modified = true;
    }
    if (recordCmd && !key.contains("@@"))
        CommandRecorderPort::instance()->record("@setMachineCfg", keyValueText(key, value), true);
    emit machineConfChangedSig(key, value);
}

void ConfigSet::setMachineConfParaS(QString key, QString value)
{
    setMachineConfParaS(key, value, true);
}

void ConfigSet::setMachineConfParaS(QString key, QString key2, QString value)
{
    setMachineConfParaS(key, value, true);
    setMachineConfParaS(key2, value, true);
}

void ConfigSet::setMachineConfParaF(QString key, float value)
{
    setMachineConfParaS(key, numberText(value), true);
}

void ConfigSet::setMachineConfParaR(QString key, double value)
{
    setMachineConfParaS(key, numberText(value), true);
}

void ConfigSet::setSupportConfParaS(const QString& key, const QString& value, bool recordCmd)
{
    if (recordCmd)
        CommandRecorderPort::instance()->record("@setSupportCfg", keyValueText(key, value), true);
    setMachineConfParaS(key, value, false);
}

void ConfigSet::setSupportConfParaF(const QString& key, float value)
{
    // Six significant digits, so that a float such as 0.3 is stored as "0.3".
    const QString text = QStringLiteral("%1").arg(double(value), 0, 'g', 6);
    CommandRecorderPort::instance()->record("@setSupportCfg", keyValueText(key, text), true);
    setMachineConfParaS(key, text, false);
}

// ---------------------------------------------------------------- printers

Configuration* ConfigSet::findMachineConfig(const QString& name) const
{
    QMutexLocker lock(&mutex);
    for (Configuration* conf : machineConfs) {
        if (conf->values.value("__name", "None") == name)
            return conf;
    }
    return nullptr;
}

Configuration* ConfigSet::findMachineConfByType(const QString& type) const
{
    QMutexLocker lock(&mutex);
    const QString wanted = type.toLower();
    for (Configuration* conf : factoryMachineConfs) {
        if (conf->values.value("machineType").toLower() == wanted)
            return conf;
    }
    return nullptr;
}

bool ConfigSet::checkMachineType(const QString& type) const
{
    if (findMachineConfByType(type))
        return true;
    reportUnknownMachineType_(type);
    return false;
}

void ConfigSet::reportUnknownMachineType_(const QString& type) const
{
    MessagePort::instance()->showError(tr("Error"), tr("Unknown machine type:%1").arg(type));
}

QString ConfigSet::uniqueMachineName(const QString& base) const
{
    QMutexLocker lock(&mutex);
    const QString numbered = base + " *";
    int highest = -1;
    for (const Configuration* conf : machineConfs) {
        QString name = conf->values.value("__name", "None");
        if (name == base) {
            highest = qMax(highest, 0);
        } else if (name.startsWith(numbered)) {
            highest = qMax(highest, name.remove(numbered).toInt());
        }
    }
    QString result = highest < 0 ? base : numbered + QString::number(highest + 1);
    return result.remove('#').remove('%');
}

int ConfigSet::nextMachineFileNumber_() const
{
    // Files on disk count too: a printer dropped at start-up or deleted
    // keeps its files, and a new printer must not take over their number.
    int highest = -1;
    auto consider = [&highest](const QString& fileName) {
        highest = qMax(highest, QString(fileName).remove(".cfg").toInt());
    };
    for (const Configuration* conf : machineConfs)
        consider(QFileInfo(conf->filePath).fileName());
    for (int kind : {6, 7}) {
        for (const QString& name : QDir(getPath(kind)).entryList({"*.cfg"}, QDir::Files))
            consider(name);
    }
    return highest + 1;
}

Configuration* ConfigSet::createMachineConfig(const QString& name, const QString& machineType)
{
    qCDebug(settingsLog) << "add new machine:" << name << machineType;
    auto* conf = new Configuration();
    if (Configuration* factory = findMachineConfByType(machineType)) {
        conf->mergeFrom(factory, false, nullptr, true, false);
        conf->parent = factory;
    }
    const int number = nextMachineFileNumber_();
    {
        QMutexLocker lock(&mutex);
        conf->values.insert("__name", uniqueMachineName(name));
        conf->values.insert("__inherit", machineType);
        conf->filePath = getPath(6, QString("%1.cfg").arg(number));
        conf->modified = true;
        machineConfs.append(conf);
    }
    return conf;
}

void ConfigSet::changedMachine(QString newMachine)
{
    Configuration* found = findMachineConfig(newMachine);
    {
        QMutexLocker lock(&mutex);
        // Marked, so that the choice survives the next start.
        if (globalConf.values.value("currMachine") != newMachine) {
            globalConf.values.insert("currMachine", newMachine);
            globalConf.modified = true;
        }
        if (found)
            currentMachineConf = found;
    }
    if (found && !findMachineConfByType(found->values.value("machineType", "None")))
        reportUnknownMachineType_(found->getInherit());
    emit changeMachineSig();
}

void ConfigSet::deleteMachineConfig(const QString& name)
{
    Configuration* conf = findMachineConfig(name);
    if (!conf)
        return;
    QFile::remove(conf->filePath);
    const bool wasCurrent = conf == currentMachineConf;
    {
        QMutexLocker lock(&mutex);
        const int position = machineConfs.indexOf(conf);
        machineConfs.removeAt(position);
        if (wasCurrent)
            currentMachineConf = machineConfs.isEmpty() ? nullptr : machineConfs.at(qMin(position, machineConfs.size() - 1));
    }
    if (wasCurrent)
        emit changeMachineSig();
    delete conf;
}

void ConfigSet::removeFactoryDefinitions_(const QString& machineType, Configuration* replacement)
{
    QMutexLocker lock(&mutex);
    for (int i = factoryMachineConfs.size() - 1; i >= 0; --i) {
        Configuration* old = factoryMachineConfs.at(i);
        if (old->values.value("machineType", "None") != machineType)
            continue;
        factoryMachineConfs.removeAt(i);
        // Printers follow the replacement, or lose their link with the definition.
        for (Configuration* printer : qAsConst(machineConfs)) {
            if (printer->parent == old)
                printer->parent = replacement;
        }
        for (Configuration* definition : qAsConst(factoryMachineConfs)) {
            if (definition->parent == old)
                definition->parent = nullptr;
        }
        if (replacement && replacement->parent == old)
            replacement->parent = nullptr;
        old->deleteLater();
    }
}

bool ConfigSet::addMahicneSlot(QVector<QString> machineList)
{
    bool allLoaded = true;
    for (const QString& path : machineList) {
        auto* conf = new Configuration();
        if (!QFileInfo(path).isFile() || !conf->load(path, &factoryMachineConfs, "machineType", false, false)) {
            delete conf;
            allLoaded = false;
            continue;
        }
        removeFactoryDefinitions_(conf->values.value("machineType", "None"), conf);
        QMutexLocker lock(&mutex);
        factoryMachineConfs.append(conf);
    }
    return allLoaded;
}

bool ConfigSet::deleteMahicneSlot(QVector<QString> machineList)
{
    for (const QString& type : machineList)
        removeFactoryDefinitions_(type, nullptr);
    return true;
}

// ---------------------------------------------------------------- saving and factory reset

bool ConfigSet::saveMachine_(Configuration* conf, QStringList& unwritten)
{
    const QString fileName = QFileInfo(conf->filePath).fileName();
    bool saved = true;
    for (int kind : {6, 7}) {
        const QString target = getPath(kind, fileName);
        if (!conf->save(target, false, nullptr, false)) {
            unwritten << target;
            saved = false;
        }
    }
    return saved;
}

void ConfigSet::tryToAutoSave()
{
    QStringList unwritten;
    {
        QMutexLocker lock(&mutex);
        // A configuration stays modified until it reached disk, so the next pass tries again.
        if (globalConf.modified) {
            if (globalConf.save(QString(), false, nullptr, false))
                globalConf.modified = false;
            else
                unwritten << globalConf.filePath;
        }
        for (Configuration* conf : qAsConst(machineConfs)) {
            if (!conf->modified || conf->values.value("machineType", "None").isEmpty())
                continue;
            if (!conf->values.contains("__name") || conf->values.value("__name") == "None")
                continue;
            if (saveMachine_(conf, unwritten))
                conf->modified = false;
        }
    }
    reportUnwritten_(unwritten);
}

// A settings file that cannot be written (read-only, its folder gone, the
// disk full) would lose the user's changes at the end of the run without a
// word. Each such file is named once, until it has been written again.
void ConfigSet::reportUnwritten_(const QStringList& unwritten)
{
    QStringList news;
    for (const QString& path : unwritten) {
        if (!unwrittenReported_.contains(path))
            news << QDir::toNativeSeparators(path);
    }
    unwrittenReported_ = unwritten;
    if (news.isEmpty())
        return;
    MessagePort::instance()->showError(
        tr("Settings not saved"),
        tr("The settings could not be written to:\n%1\nThe changes are kept while the program runs and saved as "
           "soon as the file can be written.")
            .arg(news.join('\n')));
}

void ConfigSet::saveAllCfg()
{
    CommandRecorderPort::instance()->record("saveAllCfg", QString(), true);
    emit beforeConfSaveSig();
    tryToAutoSave();
}

void ConfigSet::tryToFactorySetting()
{
    MessagePort::instance()->showYesNo(
        tr("Factory setting"), tr("The operation will restore all the setting. Do you want to continue?"),
        [this](void*) {
            CurrentMachinePara* machine = CurrentMachinePara::getInstance();
            machine->setIsRestoreFactoryMode(!machine->getIsRestoreFactoryMode());
            factorySetting();
        },
        nullptr, nullptr);
}

void ConfigSet::removeOwnedFiles_()
{
    const QDir dir(configDir);
    for (const char* name : kOwnedFiles)
        QFile::remove(dir.filePath(name));
    for (const char* name : kOwnedFolders) {
        QDir folder(dir.filePath(name));
        if (folder.exists())
            folder.removeRecursively();
    }
}

void ConfigSet::factorySetting()
{
    emit factorySettingPrevSig(QPrivateSignal());
    clearAll();
    removeOwnedFiles_();
    init();
    emit factorySettingSig();
}
