#include "settings/MachineParameterStore.h"

#include <QMutexLocker>

#include "settings/ConfigSet.h"

QString MachineParameterStore::profileKey(const QString& profile, const QString& key)
{
    return QString("@@%1@@%2").arg(profile, key);
}

QString MachineParameterStore::read(const QString& profile, const QString& key, bool perProfile)
{
    ConfigSet* store = ConfigSet::getInstance();
    if (perProfile)
        return store->getMachineConfParaS_WriteBack(profileKey(profile, key), key);
    QMutexLocker lock(&store->mutex);
    const Configuration* machine = store->currentMachineConf;
    if (!machine)
        return "not initial";
    auto own = machine->values.constFind(key);
    if (own != machine->values.constEnd())
        return own.value();
    return machine->parent ? machine->parent->values.value(key) : QString();
}

QStringList MachineParameterStore::readList(const QString& profile, const QString& key)
{
    ConfigSet* store = ConfigSet::getInstance();
    return store->getMachineConfParaS(profileKey(profile, key), store->getMachineConfParaS(key)).split(',');
}

bool MachineParameterStore::readGlobalFlag(const QString& key)
{
    // A NaN compares unequal and so reads as true.
    return ConfigSet::getInstance()->getGlobalConfParaF(key, 0) != 0;
}

void MachineParameterStore::write(const QString& profile, const QString& key, const QString& value, bool perProfile)
{
    ConfigSet* store = ConfigSet::getInstance();
    if (perProfile)
        store->setMachineConfParaS(profileKey(profile, key), key, value);
    else
        store->setMachineConfParaS(key, value, true);
}
