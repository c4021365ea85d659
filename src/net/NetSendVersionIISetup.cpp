#include "net/NetSendVersionIISetup.h"

#include "io/MyFileDialog.h"
#include "net/NetFileModel.h"
#include "net/NetSending.h"
#include "net/NetSendingProtocol.h"
#include "net/NetSendVersionIIControl.h"
#include "net/SmabaSharedFolder.h"
#include "scene/WindowOpHub.h"
#include "settings/CurrentMachinePara.h"
#include "settings/GlobalParaPort.h"
#include "settings/MessagePort.h"
#include "settings/VendorListModel.h"

#include <QCoreApplication>

namespace {
// The file dialog's two printer kinds: a picked file goes to the current
// first-generation printer as it is; a printer file comes back under the
// name it has there.
void wireVersionIFileDialog_()
{
    MyFileDialog* dialog = MyFileDialog::getInstance();
    dialog->setKindAction(QStringLiteral("import_file_to_net"), [](const QStringList& paths) {
        if (!paths.isEmpty())
            NetSending::getInstance()->startSendingFile(paths.first());
    });
    dialog->setKindAction(QStringLiteral("export_file_from_net"), [](const QStringList& paths) {
        if (!paths.isEmpty())
            NetSending::getInstance()->startReceiving(paths.first());
    });
    dialog->setKindStartName(QStringLiteral("export_file_from_net"),
                             [] { return NetFileModel::getInstance()->selectedFileName(); });
    NetSending::getInstance()->shareRoute = [](const QString& fileName, const QString& address,
                                               const QString& user, const QString& password) {
        const QSharedPointer<SmabaSharedFolder> share = SmabaSharedFolder::getInstance();
        share->setIpAddress(address.split(QLatin1Char('.')));
        share->setUserName(user);
        share->setPassWord(password);
        share->startTransferFile(fileName);
    };
}
} // namespace

void sendToVersionIPrinter(const QString& fileName, NetSendVersionIClient::ptr client)
{
    if (!client)
        return;
    NetSending* sender = NetSending::getInstance();
    // The printer list has closed on this send: the sender's own note of a
    // refusal shows in its panel, which nobody looks at now.
    if (sender->isTransferBusy()) {
        MessagePort::instance()->showInfo(
            QStringLiteral("tips"),
            QCoreApplication::translate("NetSending", "Please wait until the current transfer has ended."), nullptr,
            nullptr);
        return;
    }
    sender->startSendingTo(fileName, client->address(), NetSendingProtocol::packageSizeFromReply(client->reply()),
                           client->protocolVersion(), client->shareUserName(), client->sharePassword());
}

void setupNetSendVersionII(QObject* station)
{
    NetSendVersionIIControl::ptr control = NetSendVersionIIControl::getInstance();
    control->checkFileFlagGetter = [] { return GlobalParaPort::instance()->getNetSendCheckFileFlag(); };
    control->retryCountGetter = [] { return GlobalParaPort::instance()->getNetSendTimeoutCount(); };
    control->imageUrlForName = [](const QString& name) {
        return VendorListModel::getInstance()->machineImageUrl(name);
    };
    QObject::connect(control.data(), &NetSendVersionIIControl::versionIFileSendSig, station,
                     &sendToVersionIPrinter);
    wireVersionIFileDialog_();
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

    WindowOpHub* view = WindowOpHub::getInstance();
    QObject::connect(control.data(), &NetSendVersionIIControl::progressValueUpdateSig, view,
                     &WindowOpHub::setProgressValue);
    QObject::connect(control.data(), &NetSendVersionIIControl::progressInfoUpdateSig, view,
                     &WindowOpHub::setProgressText);
    QObject::connect(control.data(), &NetSendVersionIIControl::closeProgressSig, view, [view] {
        view->setProgressValue(0);
        view->setProgressText(QString());
    });
    QObject::connect(view, &WindowOpHub::closeProgressSig, control.data(),
                     &NetSendVersionIIControl::interruptSendFile);
    control->startServers();
}
