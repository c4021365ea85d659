#include "settings/CurrentMachinePara.h"

#include "settings/ConfigSet.h"

CurrentMachinePara* CurrentMachinePara::getInstance()
{
    static CurrentMachinePara* instance = new CurrentMachinePara();
    return instance;
}

CurrentMachinePara::CurrentMachinePara() : store(ConfigSet::getInstance())
{
    updateUI();
    connect(store, &ConfigSet::changeMachineSig, this, &CurrentMachinePara::changeMachineSlot);
}

QString CurrentMachinePara::profileKey_(const QString& key) const
{
    return QStringLiteral("@@%1@@%2").arg(currProfile, key);
}

void CurrentMachinePara::updateUI()
{
    currProfile = store->getMachineConfParaS("currProfile", QStringLiteral("Profile"));
    emit currProfile_Notify();
    machineWidth = store->getMachineConfParaS_WriteBack(profileKey_("machineWidth"), "machineWidth").toDouble();
    emit machineWidth_Notify();
}

void CurrentMachinePara::changeMachineSlot()
{
    updateUI();
}

void CurrentMachinePara::setMachineWidth(const QString& value)
{
    store->setMachineConfParaS(profileKey_("machineWidth"), "machineWidth", value);
    machineWidth = value.toDouble();
    emit machineWidth_Notify();
}

void CurrentMachinePara::setIsRestoreFactoryMode(bool value)
{
    isRestoreFactoryMode = value;
    emit isRestoreFactoryMode_Notify();
}

void CurrentMachinePara::switchCurrentProfile(int index)
{
    if (index < 0 || index >= profileModel.size())
        return;
    if (index == currProfileIndex && profileModel.at(index) == currProfile)
        return;
    currProfileIndex = index;
    profileModel[index].remove('#').remove('%');
    setCurrentProfile(profileModel.at(index));
}

void CurrentMachinePara::switchCurrentProfile(QString s)
{
    switchCurrentProfile(profileModel.indexOf(s));
}

void CurrentMachinePara::setCurrentProfile(const QString& name)
{
    currProfile = name;
    store->setMachineConfParaS("currProfile", name, true);
    emit currProfile_Notify();
    emit currentMachineParaChange_Notify();
}
