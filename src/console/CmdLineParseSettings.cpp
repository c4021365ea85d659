// The console's settings commands.
#include "console/CmdLineParse.h"
#include "console/ConsoleLog.h"

#include "scene/ModelFileService.h"
#include "settings/ConfigSet.h"
#include "settings/Configuration.h"
#include "settings/CurrentMachinePara.h"
#include "settings/GlobalParaPort.h"
#include "settings/MachineListModel.h"
#include "support/SupportPara.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalBlocker>

#include <algorithm>

namespace {

using KeyValue = QPair<QString, QString>;

// "a=1,b=2": only parts of exactly one "=" count; "a=" sets an empty value.
// A list that mixes such parts with others is refused whole, with nothing
// in parts: "layerHeight=0,05", typed with a decimal comma, would otherwise
// set the layer height to 0 and drop the "05" unseen. Empty parts (a comma
// at the end) are no value and are passed over.
bool keyValueParts(const QString& command, const QString& value, QList<KeyValue>& parts)
{
    parts.clear();
    QStringList unusable;
    for (const QString& part : value.split(QLatin1Char(','))) {
        const QStringList pieces = part.split(QLatin1Char('='));
        if (pieces.size() == 2)
            parts.append({pieces.at(0), pieces.at(1)});
        else if (!part.isEmpty())
            unusable << part;
    }
    if (parts.isEmpty() || unusable.isEmpty())
        return true;
    parts.clear();
    qCWarning(consoleLog).noquote()
        << QStringLiteral("   Error: %1: \"%2\" is no key=value pair; nothing changed. A number takes a decimal "
                          "point (0.05), and a value holds no \",\" or \"=\".")
               .arg(command, unusable.first());
    return false;
}

void listKeys(QStringList keys)
{
    std::sort(keys.begin(), keys.end());
    for (const QString& key : qAsConst(keys))
        qCInfo(consoleLog) << QString(17, QLatin1Char(' ')) + key;
}

void listEntries(const QMap<QString, QString>& entries)
{
    for (auto it = entries.constBegin(); it != entries.constEnd(); ++it)
        qCInfo(consoleLog) << QStringLiteral("      %1:%2").arg(it.key(), it.value());
}

// The parameter a stored support key names, empty for any other key:
// global values under their own name, weight presets as "<weight>_<name>",
// profile values as "&@<profile>&@<name>".
QString supportParameterOf(const SupportPara* para, const QString& key)
{
    if (key == QLatin1String("zLiftHeightInSupportMode") || para->autoSupportConfKeys.contains(key))
        return key;
    if (para->weightConfKeys.contains(key))
        return key.mid(key.indexOf(QLatin1Char('_')) + 1);
    const QLatin1String mark("&@");
    if (key.startsWith(mark)) {
        const int second = key.indexOf(mark, mark.size());
        const QString name = second > mark.size() ? key.mid(second + mark.size()) : QString();
        if (para->supportProfileKeys.contains(name))
            return name;
    }
    return QString();
}

// Why the text cannot be stored for the parameter; empty when it can.
QString supportValueProblem(const SupportPara* para, const QString& name, const QString& text)
{
    if (name == QLatin1String("supportWeight")) {
        static const QStringList weights{"light", "middle", "heavy"};
        return weights.contains(text) ? QString() : QStringLiteral("a weight is light, middle or heavy");
    }
    if (name.endsWith(QLatin1String("Shape")))
        return para->shapeTrHash.contains(text) ? QString() : QStringLiteral("no such shape");
    bool ok = false;
    const double number = text.toDouble(&ok);
    QString problem;
    if (!ok)
        return QStringLiteral("not a number");
    if (!SupportPara::acceptableValue(name, number, &problem))
        return problem;
    return QString();
}

// A command that names a file or folder refuses a missing or blank name.
bool isBlankArgument(const QString& command, const QString& value, const char* expected)
{
    if (!value.trimmed().isEmpty())
        return false;
    qCWarning(consoleLog).noquote()
        << QStringLiteral("   Error: %1: %2 is expected; nothing changed").arg(command, QLatin1String(expected));
    return true;
}

} // namespace

// A file that cannot be opened would lose every later message, each one
// retrying it with a complaint of its own: the log stays where it was.
void CmdLineParse::setLogFile_(const QString& value)
{
    if (!value.isEmpty()) {
        QFile file(value);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
            qCWarning(consoleLog).noquote()
                << QStringLiteral("   Error: @setLogFile: %1 cannot be written (%2); the log stays where it was")
                       .arg(value, file.errorString());
            return;
        }
    }
    installConsoleHandler_();
    setConsoleLogPath_(value);
}

// A missing or blank folder name would end in the fatal message (the
// program ends when it is acknowledged) or in a folder of blanks next to the
// program; a folder that cannot be made leaves the settings as they were.
void CmdLineParse::setConfigDir_(const QString& value)
{
    if (isBlankArgument(QStringLiteral("@setConfigDir"), value, "a folder"))
        return;
    ConfigSet* store = ConfigSet::getInstance();
    if (!store->ensureConfigDir(value))
        return;
    closeSettingsLog_();
    store->init();
}

// The import reads nothing from a name that is no file, and then tells the
// window it merged the settings: such a name is refused first.
void CmdLineParse::importSettings_(const QString& command, const QString& value, const QHash<QString, int>* keys,
                                   const QString& mode)
{
    if (isBlankArgument(command, value, "a settings file"))
        return;
    const QFileInfo file(value);
    if (!file.isFile() || !file.isReadable()) {
        const QString why = !file.exists() ? QStringLiteral("does not exist")
                            : file.isDir() ? QStringLiteral("is a folder")
                            : !file.isFile() ? QStringLiteral("is no regular file")
                                             : QStringLiteral("cannot be read");
        qCWarning(consoleLog).noquote()
            << QStringLiteral("   Error: %1: %2 %3; nothing changed").arg(command, value, why);
        return;
    }
    ModelFileService::getInstance()->importMachineConfig(value, keys, mode);
}

// Without a file name the printer would be written over its own settings
// file, keeping only the current profile's parameters.
void CmdLineParse::exportMachinePara_(const QString& value)
{
    if (isBlankArgument(QStringLiteral("@exportMachinePara"), value, "a file name"))
        return;
    const Configuration* printer = ConfigSet::getInstance()->currentMachineConf;
    if (printer && !printer->save(value, true, &CurrentMachinePara::getInstance()->profileParaKeys, true))
        qCWarning(consoleLog) << "   Error: cannot write" << value;
}

void CmdLineParse::setMachineCfg_(const QString& value)
{
    ConfigSet* store = ConfigSet::getInstance();
    CurrentMachinePara* machine = CurrentMachinePara::getInstance();
    QList<KeyValue> parts;
    if (!keyValueParts(QStringLiteral("@setMachineCfg"), value, parts))
        return;
    int written = 0;
    for (const KeyValue& part : qAsConst(parts)) {
        if (!machine->profileParaKeys.contains(part.first))
            continue;
        store->setMachineConfParaS(QStringLiteral("@@%1@@%2").arg(machine->currProfile, part.first), part.first,
                                   part.second);
        ++written;
    }
    if (written > 0) {
        machine->updateUI();
        return;
    }
    qCInfo(consoleLog) << "      available machine parameter key:";
    listKeys(machine->profileParaKeys.keys());
}

void CmdLineParse::setSupportCfg_(const QString& value)
{
    SupportPara* para = SupportPara::getInstance();
    ConfigSet* store = ConfigSet::getInstance();
    QList<KeyValue> parts;
    if (!keyValueParts(QStringLiteral("@setSupportCfg"), value, parts))
        return;
    for (const KeyValue& part : qAsConst(parts)) {
        const QString name = supportParameterOf(para, part.first);
        if (name.isEmpty()) {
            qCWarning(consoleLog) << "   Error: @setSupportCfg:" << part.first
                                  << "is not a support parameter key; not changed";
            continue;
        }
        const QString problem = supportValueProblem(para, name, part.second);
        if (!problem.isEmpty()) {
            qCWarning(consoleLog) << "   Error: @setSupportCfg:" << part.first << "=" << part.second << ":" << problem
                                  << "; not changed";
            continue;
        }
        if (store->getMachineConfParaS(part.first, QString()) == part.second)
            continue;
        {
            // The parameters are reloaded before anyone hears of the change,
            // so that supports rebuilt in reaction see the new value.
            const QSignalBlocker quiet(store);
            store->setSupportConfParaS(part.first, part.second, true);
        }
        para->updateUI();
        emit store->machineConfChangedSig(part.first, part.second);
    }
    if (!parts.isEmpty())
        return;
    qCInfo(consoleLog) << "      support parameter key: a global name, <weight>_<name> or &@<profile>&@<name>:";
    QStringList keys = para->autoSupportConfKeys.keys() + para->weightConfKeys.keys();
    keys << QStringLiteral("zLiftHeightInSupportMode");
    for (const QString& name : para->supportProfileKeys.keys())
        keys << QStringLiteral("&@%1&@%2").arg(para->currSupportProfile, name);
    listKeys(keys);
}

void CmdLineParse::setGlobalCfg_(const QString& value)
{
    ConfigSet* store = ConfigSet::getInstance();
    QList<KeyValue> parts;
    if (!keyValueParts(QStringLiteral("@setGlobalCfg"), value, parts))
        return;
    int written = 0;
    for (const KeyValue& part : qAsConst(parts)) {
        store->setGlobalConfParaS(part.first, part.second);
        ++written;
    }
    if (written > 0) {
        GlobalParaPort::instance()->updateUI();
        return;
    }
    qCInfo(consoleLog) << "      global parameter key:";
    listKeys(store->globalConf.values.keys());
}

void CmdLineParse::getCfg_(const QString& key)
{
    ConfigSet* store = ConfigSet::getInstance();
    const QString machineValue = store->getMachineConfParaS(key, QString());
    if (!machineValue.isEmpty()) {
        qCInfo(consoleLog) << "   device configuration:" << key << ":" << machineValue;
        return;
    }
    const QString globalValue = store->getGlobalConfParaS(key, QString());
    if (!globalValue.isEmpty()) {
        qCInfo(consoleLog) << "   global configuration:" << key << ":" << globalValue;
        return;
    }
    if (const Configuration* printer = store->currentMachineConf) {
        qCInfo(consoleLog) << "  ==========all device configuration:";
        listEntries(printer->values);
    }
    qCInfo(consoleLog) << "  ==========all global configuration:";
    listEntries(store->globalConf.values);
}

void CmdLineParse::createMachineIfNotExist_(const QString& value)
{
    ConfigSet* store = ConfigSet::getInstance();
    if (const Configuration* found = store->findMachineConfig(value)) {
        store->setGlobalConfParaS(QStringLiteral("currMachine"),
                                  found->values.value(QStringLiteral("__name"), QStringLiteral("None")));
        store->restoreCurrentMachine();
        return;
    }
    MachineListModel::getInstance()->addNewMachine(value, value, QString(), 0);
}
