// The console's settings commands.
#include "console/CmdLineParse.h"

#include "app/GlobalPara.h"
#include "settings/ConfigSet.h"
#include "settings/Configuration.h"
#include "settings/CurrentMachinePara.h"
#include "settings/MachineListModel.h"

#include <QDebug>

#include <algorithm>

namespace {

using KeyValue = QPair<QString, QString>;

// "a=1,b=2": only parts of exactly one "=" count; "a=" sets an empty value.
QList<KeyValue> keyValueParts(const QString& value)
{
    QList<KeyValue> parts;
    for (const QString& part : value.split(QLatin1Char(','))) {
        const QStringList pieces = part.split(QLatin1Char('='));
        if (pieces.size() == 2)
            parts.append({pieces.at(0), pieces.at(1)});
    }
    return parts;
}

void listKeys(QStringList keys)
{
    std::sort(keys.begin(), keys.end());
    for (const QString& key : qAsConst(keys))
        qDebug() << QString(17, QLatin1Char(' ')) + key;
}

void listEntries(const QMap<QString, QString>& entries)
{
    for (auto it = entries.constBegin(); it != entries.constEnd(); ++it)
        qDebug() << QStringLiteral("      %1:%2").arg(it.key(), it.value());
}

} // namespace

void CmdLineParse::setMachineCfg_(const QString& value)
{
    ConfigSet* store = ConfigSet::getInstance();
    CurrentMachinePara* machine = CurrentMachinePara::getInstance();
    int written = 0;
    for (const KeyValue& part : keyValueParts(value)) {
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
    qDebug() << "      available machine parameter key:";
    listKeys(machine->profileParaKeys.keys());
}

void CmdLineParse::setSupportCfg_(const QString&)
{
    notAvailable_(QStringLiteral("@setSupportCfg"), QStringLiteral("support parameter keys"));
}

void CmdLineParse::setGlobalCfg_(const QString& value)
{
    ConfigSet* store = ConfigSet::getInstance();
    int written = 0;
    for (const KeyValue& part : keyValueParts(value)) {
        store->setGlobalConfParaS(part.first, part.second);
        ++written;
    }
    if (written > 0) {
        GlobalPara::getInstance()->updateUI();
        return;
    }
    qDebug() << "      global parameter key:";
    listKeys(store->globalConf.values.keys());
}

void CmdLineParse::getCfg_(const QString& key)
{
    ConfigSet* store = ConfigSet::getInstance();
    const QString machineValue = store->getMachineConfParaS(key, QString());
    if (!machineValue.isEmpty()) {
        qDebug() << "   device configuration:" << key << ":" << machineValue;
        return;
    }
    const QString globalValue = store->getGlobalConfParaS(key, QString());
    if (!globalValue.isEmpty()) {
        qDebug() << "   global configuration:" << key << ":" << globalValue;
        return;
    }
    if (const Configuration* printer = store->currentMachineConf) {
        qDebug() << "  ==========all device configuration:";
        listEntries(printer->values);
    }
    qDebug() << "  ==========all global configuration:";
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
