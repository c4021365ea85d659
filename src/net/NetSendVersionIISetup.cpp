#include "net/NetSendVersionIISetup.h"

#include "app/GlobalPara.h"
#include "net/NetSendVersionIIControl.h"
#include "settings/CurrentMachinePara.h"
#include "settings/VendorListModel.h"
#include "view/WindowOpPara.h"

void setupNetSendVersionII(QObject* station)
{
    NetSendVersionIIControl::ptr control = NetSendVersionIIControl::getInstance();
    control->checkFileFlagGetter = [] { return GlobalPara::getInstance()->getNetSendCheckFileFlag(); };
    control->retryCountGetter = [] { return GlobalPara::getInstance()->getNetSendTimeoutCount(); };
    control->imageUrlForName = [](const QString& name) {
        return VendorListModel::getInstance()->machineImageUrl(name);
    };
    // First-generation printers are handed to their own sender, which
    // connects to versionIFileSendSig when it exists.
    QObject::connect(
        control.data(), &NetSendVersionIIControl::getResoultionSig, station,
        [] {
            const CurrentMachinePara* machine = CurrentMachinePara::getInstance();
            return qMakePair(machine->resolutionX, machine->resolutionY);
        },
        Qt::DirectConnection);
    QObject::connect(
        control.data(), &NetSendVersionIIControl::getMachineModelSig, station,
        [] { return CurrentMachinePara::getInstance()->machineType; }, Qt::DirectConnection);

    WindowOpPara* view = WindowOpPara::getInstance();
    QObject::connect(control.data(), &NetSendVersionIIControl::progressValueUpdateSig, view,
                     &WindowOpPara::setProgressValue);
    QObject::connect(control.data(), &NetSendVersionIIControl::progressInfoUpdateSig, view,
                     &WindowOpPara::setProgressText);
    QObject::connect(control.data(), &NetSendVersionIIControl::closeProgressSig, view, [view] {
        view->setProgressValue(0);
        view->setProgressText(QString());
    });
    QObject::connect(view, &WindowOpPara::closeProgressSig, control.data(),
                     &NetSendVersionIIControl::interruptSendFile);
    control->startServers();
}
