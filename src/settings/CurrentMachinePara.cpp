#include "settings/CurrentMachinePara.h"

#include "settings/ConfigSet.h"

CurrentMachinePara* CurrentMachinePara::getInstance()
{
    static CurrentMachinePara* instance = new CurrentMachinePara();
    return instance;
}

CurrentMachinePara::CurrentMachinePara() : store(ConfigSet::getInstance()) {}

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
