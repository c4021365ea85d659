// Sending a slice file to a second-generation printer: connecting it to the
// broker, writing and announcing the served copy, following the download
// and the check, and starting the print.
#include "net/NetLog.h"
#include "net/NetSendVersionIIControl.h"

#include "formats/SliceFileFormat.h"
#include "io/MeshLoaderBase.h"
#include "io/MeshLoaderProxy.h"
#include "net/NetSendClientModelItem.h"
#include "ui/MyMessageDialog.h"

#include <QCoreApplication>
#include <QDir>
#include <QMetaMethod>
#include <QTimer>
#include <QUuid>

namespace {
const int kSettleMs = 100;
} // namespace

QString NetSendVersionIIControl::suffixOf_(const QString& fileName)
{
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? fileName : fileName.mid(dot + 1);
}

void NetSendVersionIIControl::sendFile(QString fileName)
{
    if (!linkAvailable) {
        showLinkError_();
        return;
    }
    NetSendClientModelItem* item = model.get(model.getCurrentIndex());
    if (!item)
        return;
    if (item->client()->generation() == NetSendClientBase::VersionI) {
        // Without a sender for that generation the dialog would close on a
        // send that never happens.
        if (!isSignalConnected(QMetaMethod::fromSignal(&NetSendVersionIIControl::versionIFileSendSig))) {
            showTip_(tr("Files cannot be sent to this printer."));
            return;
        }
        setVisible(false);
        emit versionIFileSendSig(fileName, qSharedPointerCast<NetSendVersionIClient>(item->client()));
        return;
    }
    const NetSendVersionIIClient::ptr client = qSharedPointerCast<NetSendVersionIIClient>(item->client());
    if (client->isMainboardConnected()) {
        sendFileVersionII_(fileName);
        return;
    }
    pendingFileName = fileName;
    setConnectClientFlag(true);
    startConnectRun_(QStringLiteral("send_preview_connect"), client->getMainboardIP());
}

void NetSendVersionIIControl::startConnectRun_(const QString& runName, const QString& ip)
{
    const int count = retryCountGetter ? retryCountGetter() : 3;
    loopTimeout->setAction([this, ip] { sendPreviewConnect_(ip); });
    loopTimeout->setCount(quint64(std::max(1, count)));
    loopTimeout->setInterval(1000);
    loopTimeout->start(runName);
}

void NetSendVersionIIControl::mqttClientConnectSlot(QByteArray clientID)
{
    qCDebug(netLog) << "\nclient connect " << clientID;
    if (const NetSendVersionIIClient::ptr printer = findVersionIIClient(clientID)) {
        printer->setMainboardConnected(true);
        printer->requestTimePeriodSend(networkTimeout);
    }
    // A printer subscribes to its requests right after it connected: the
    // send goes on a moment later (a timer, not a nested event loop).
    QTimer::singleShot(kSettleMs, this, [this, clientID] { continueAfterConnect_(clientID); });
}

void NetSendVersionIIControl::continueAfterConnect_(const QByteArray& clientID)
{
    const NetSendVersionIIClient::ptr selected = currentVersionIIClient();
    if (!selected || selected->mainboardId() != clientID)
        return;
    if (!pendingFileName.isEmpty() && connectClientFlag) {
        loopTimeout->stop();
        setConnectClientFlag(false);
        sendFileVersionII_(pendingFileName);
        return;
    }
    loopTimeout->stop();
    mqttProgressOvertimeSlot();
}

void NetSendVersionIIControl::mqttClientDisConnectSlot(QByteArray clientID)
{
    qCDebug(netLog) << "\nclient disconnect " << clientID;
    if (const NetSendVersionIIClient::ptr printer = findVersionIIClient(clientID))
        printer->leftBroker();
}

// By value: the pending name it is often given is cleared first.
void NetSendVersionIIControl::sendFileVersionII_(QString fileName)
{
    pendingFileName.clear();
    const NetSendVersionIIClient::ptr client = currentVersionIIClient();
    if (!client)
        return;
    // A printer still busy with the send in progress keeps its state and its
    // connection: resetting or letting it go would cut that send off.
    if (!checkPrinterReady_()) {
        if (!currentItem)
            disconnectCurrentPrinter_();
        return;
    }
    client->setClientState(NetSendVersionIIClient::StateIdle);
    setVisible(false);
    const QString servedName = QUuid::createUuid().toString(QUuid::Id128) + QLatin1Char('.') + suffixOf_(fileName);
    const QString url = QStringLiteral("http://${ipaddr}:%1/%2").arg(httpInstaller.port).arg(servedName);
    releaseCurrentItem_();
    currentItem.reset(new NetSendVersionIIHttpFileItem(servedFolder + QLatin1Char('/') + servedName, fileName, url));
    prepareServedFile_(currentItem);
}

bool NetSendVersionIIControl::checkPrinterReady_()
{
    const NetSendVersionIIClient::ptr client = currentVersionIIClient();
    if (!client)
        return false;
    const int state = client->isMainboardConnected() ? client->status().currentStatus : -1;
    if (state == 1 || state == 2) {
        showTip_(tr("The printer is working (%1)!").arg(2));
        return false;
    }
    const NetSendVersionIIAttributes attributes = client->attributes();
    const QPair<int, int> resolution = emit getResoultionSig();
    if (resolution.first > 0 && resolution.second > 0
        && (attributes.resolutionWidth.toInt() != resolution.first
            || attributes.resolutionHeight.toInt() != resolution.second)) {
        mainboardIllegalResolutionSlot(3);
        return false;
    }
    const QString machineType = emit getMachineModelSig();
    qCDebug(netLog) << "\nmachine model " << machineType;
    if (!attributes.machineName.isEmpty() && attributes.machineName != machineType) {
        mainboardIllegalMachineSlot(5);
        return false;
    }
    return true;
}

// The copy is written by the writer of its suffix on the job queue, like
// every other save, so no two writes ever share a writer.
void NetSendVersionIIControl::prepareServedFile_(const NetSendVersionIIHttpFileItem::ptr& item)
{
    MeshLoaderProxy* loaders = MeshLoaderProxy::getInstance();
    MeshLoaderBase* writer = loaders->loaderForPath(item->servedPath);
    if (!writer) {
        fileSaveOverSlot(noWriterResult, item);
        return;
    }
    QDir().mkpath(servedFolder);
    loaderInUse = writer;
    SliceFileFormat::captureForSave(item->servedPath);
    const quint64 ticket = loaders->newTicket();
    // Heard where the writer ran, as soon as it is done; one outcome each.
    auto heard = std::make_shared<QMetaObject::Connection>();
    *heard = connect(
        loaders, &MeshLoaderProxy::requestFinished, this,
        [this, item, ticket, heard](const FileRequestOutcome& outcome) {
            if (outcome.ticket != ticket)
                return;
            QObject::disconnect(*heard);
            servedFileWritten_(outcome, item);
        },
        Qt::DirectConnection);
    // Refused only when no writer takes the suffix; no outcome comes then.
    if (loaders->save(item->servedPath, true, false, ticket) != 0) {
        QObject::disconnect(*heard);
        fileSaveOverSlot(noWriterResult, item);
    }
}

// On the job thread, once the writer ran the request.
void NetSendVersionIIControl::servedFileWritten_(const FileRequestOutcome& outcome,
                                                 const NetSendVersionIIHttpFileItem::ptr& item)
{
    const bool interrupted = item->interrupted.exchange(false);
    qCDebug(netLog) << "\nsave result " << outcome.resultCode << interrupted;
    const int result = interrupted || outcome.cancelled || outcome.resultCode < 0 ? -1 : 0;
    emit fileSaveOverSig(result, item);
}

void NetSendVersionIIControl::fileSaveOverSlot(int result, NetSendVersionIIHttpFileItem::ptr item)
{
    // A copy of an earlier send that was cancelled or replaced meanwhile goes
    // with its last holder; the writer stays marked only for a newer copy
    // still being written.
    if (item != currentItem) {
        if (!currentItem || !currentItem->md5.isEmpty())
            loaderInUse = nullptr;
        return;
    }
    loaderInUse = nullptr;
    if (result == -1) {
        // The writer has just said why on the progress display; closing it
        // now would wipe that at once.
        currentFileCancel_(false);
        return;
    }
    if (result == noWriterResult) {
        const QString suffix = suffixOf_(item->servedPath).toLower();
        currentFileCancel_();
        MyMessageDialog::getInstance()->showUnsupportedSuffix(suffix);
        return;
    }
    if (result != 0)
        return;
    if (!hashServedFile_())
        return;
    const NetSendVersionIIClient::ptr client = currentVersionIIClient();
    if (!client || !checkPrinterReady_())
        return;
    announceCurrentItem_(client.data());
    sendFileProgressUpdateSlot(0);
    sendFileProgressUpdateSlot(0.01f);
}

// A copy that cannot be read cannot be downloaded either: the printer is
// told nothing, and the send ends here, where the user can see why.
bool NetSendVersionIIControl::hashServedFile_()
{
    if (currentItem->hash())
        return true;
    qCWarning(netLog) << "\nserved copy unreadable: " << currentItem->servedPath;
    fileCancelSendSlot();
    // The first-generation sender's words for the same fault, with their
    // translations.
    showTip_(QCoreApplication::translate("NetSending", "Error,Cann't read local file!"));
    return false;
}

// Only now may the copy be downloaded, and only by its name.
void NetSendVersionIIControl::announceCurrentItem_(NetSendVersionIIClient* client)
{
    if (const HttpServer::ptr server = httpInstaller.server())
        server->announce(currentItem->servedName());
    const bool check = checkFileFlagGetter ? checkFileFlagGetter() : false;
    client->requestStartTransmissionFileSend(currentItem->fileName, currentItem->md5, currentItem->size,
                                             currentItem->url, false, true, check);
}

bool NetSendVersionIIControl::handleTransferAck_(int code, NetSendVersionIIClient* client)
{
    switch (code) {
    case 0:
        return true;
    case 1:
        if (client && client->getClientState() == NetSendVersionIIClient::StateTransferring)
            return true;
        showTip_(tr("error code(%1)").arg(code));
        return false;
    case 2:
        mainboardIllegalFormatSlot(2);
        return false;
    case 3:
        showTip_(tr("The printer has insufficient available storage space and cannot send the current slice file to "
                    "the printer!"));
        return false;
    default:
        showTip_(tr("error code(%1)").arg(code));
        return false;
    }
}

void NetSendVersionIIControl::requestStartTransmissionFileSlot(int code)
{
    if (!handleTransferAck_(code, qobject_cast<NetSendVersionIIClient*>(sender())))
        fileCancelSendSlot();
    sendFileProgressUpdateSlot(0.1f);
}

void NetSendVersionIIControl::sendFileProgressUpdateSlot(float progress)
{
    qCDebug(netLog) << "\ncontrol progress update : " << progress;
    if (!currentItem)
        return;
    emit progressInfoUpdateSig(tr("Send file to the printer") + QStringLiteral("..."));
    emit progressValueUpdateSig(progress);
}

void NetSendVersionIIControl::checkFileProgressUpdateSlot(float progress)
{
    if (!currentItem)
        return;
    emit progressInfoUpdateSig(tr("Document checking") + QStringLiteral("..."));
    emit progressValueUpdateSig(progress);
}

void NetSendVersionIIControl::fileSendDoneSlot(QString fileName)
{
    // The user cancelled just before the printer's report came in: that send
    // is over, and no print of it is offered.
    if (!currentItem)
        return;
    releaseCurrentItem_();
    qCDebug(netLog) << "\nclear progress";
    emit closeProgressSig();
    MyMessageDialog::getInstance()->showYesNo(
        QStringLiteral("Question"), tr("Slice file transfer completed, start printing?"),
        [this, fileName](void*) {
            if (const NetSendVersionIIClient::ptr client = currentVersionIIClient())
                client->requestStartPrintSend(fileName, 0);
        },
        [this](void*) { disconnectCurrentPrinter_(); }, [this](void*) { disconnectCurrentPrinter_(); }, nullptr);
}

void NetSendVersionIIControl::requestStartPrintSlot(int code)
{
    if (code == 0)
        showTip_(tr("The current file has successfully started printing!"));
    qCDebug(netLog) << "\ndis connect" << "NetSendVersionIIControl::requestStartPrintSlot";
    disconnectCurrentPrinter_();
}

void NetSendVersionIIControl::cancelConnect()
{
    if (!connectClientFlag)
        return;
    loopTimeout->stop();
    pendingFileName.clear();
    setConnectClientFlag(false);
    disconnectCurrentPrinter_();
}

void NetSendVersionIIControl::interruptSendFile()
{
    if (!currentItem)
        return;
    const NetSendVersionIIClient::ptr client = currentVersionIIClient();
    if (currentItem->size != -1 && client) {
        qCDebug(netLog) << "\ninterrupt send file : " << currentItem->servedPath;
        client->requestInterruptTransmissionFileSend(currentItem->md5);
    }
    currentFileCancel_();
    // Said in place of the transfer's line, which goes a moment later; after
    // the progress display has cleared itself for the cancel that led here.
    QMetaObject::invokeMethod(
        this,
        [this] {
            emit progressInfoUpdateSig(tr("The transfer was cancelled."));
            emit progressInfoUpdateSig(QStringLiteral("@@:delay:5000"));
        },
        Qt::QueuedConnection);
}

void NetSendVersionIIControl::progressCloseSlot()
{
    interruptSendFile();
}

void NetSendVersionIIControl::requestInterruptTransmissionFileSlot(int code, bool)
{
    if (code != 0)
        return;
    currentFileCancel_();
    qCDebug(netLog) << "\ndis connect" << "NetSendVersionIIControl::requestInterruptTransmissionFileSlot";
    disconnectCurrentPrinter_();
}

void NetSendVersionIIControl::mqttCommandOvertimeSlot(int command)
{
    const NetSendVersionIIClient::ptr client = currentVersionIIClient();
    if (command != 256 || !client)
        return;
    client->setMainboardConnected(false);
    startConnectRun_(QStringLiteral("disconnect_in_send_file"), client->getMainboardIP());
}

void NetSendVersionIIControl::mqttProgressOvertimeSlot()
{
    const NetSendVersionIIClient::ptr client = currentVersionIIClient();
    if (!client || !currentItem || currentItem->md5.isEmpty())
        return;
    if (client->isMainboardConnected())
        announceCurrentItem_(client.data());
    else
        startConnectRun_(QStringLiteral("disconnect_in_send_file"), client->getMainboardIP());
}

void NetSendVersionIIControl::askReconnect_(std::function<void()> yes, std::function<void()> no)
{
    MyMessageDialog::getInstance()->showYesNo(
        QString(), tr("Connection failed due to network error. Do you want to reconnect?"),
        [yes](void*) { yes(); }, [no](void*) { no(); }, [no](void*) { no(); }, nullptr);
}

void NetSendVersionIIControl::previewConnectTimeout_()
{
    if (!connectClientFlag)
        return;
    setConnectClientFlag(false);
    const NetSendVersionIIClient::ptr client = currentVersionIIClient();
    if (!client || client->isMainboardConnected())
        return;
    const QString ip = client->getMainboardIP();
    askReconnect_(
        [this, ip] {
            setConnectClientFlag(true);
            startConnectRun_(QStringLiteral("send_preview_connect"), ip);
        },
        [this] { pendingFileName.clear(); });
}

void NetSendVersionIIControl::sendReconnectTimeout_()
{
    const NetSendVersionIIClient::ptr client = currentVersionIIClient();
    if (!currentItem || !client || client->isMainboardConnected())
        return;
    const QString ip = client->getMainboardIP();
    askReconnect_([this, ip] { startConnectRun_(QStringLiteral("disconnect_in_send_file"), ip); },
                  [this] { currentFileCancel_(); });
}

void NetSendVersionIIControl::currentFileCancel_(bool closeProgress)
{
    if (!currentItem)
        return;
    if (currentItem->md5.isEmpty()) {
        if (MeshLoaderBase* writer = loaderInUse.load()) {
            currentItem->interrupted = true;
            writer->cancel();
        }
    }
    releaseCurrentItem_();
    if (closeProgress)
        emit closeProgressSig();
    qCDebug(netLog) << "\ndis connect" << "NetSendVersionIIControl::currentFileCancel";
    disconnectCurrentPrinter_();
}

// The copy can no longer be downloaded, and goes from disk with its record.
void NetSendVersionIIControl::releaseCurrentItem_()
{
    if (!currentItem)
        return;
    if (const HttpServer::ptr server = httpInstaller.server())
        server->withdraw(currentItem->servedName());
    currentItem.reset();
}

void NetSendVersionIIControl::disconnectCurrentPrinter_()
{
    if (const NetSendVersionIIClient::ptr client = currentVersionIIClient())
        client->requestMainboardDisconnect();
}

void NetSendVersionIIControl::fileCancelSendSlot()
{
    qCDebug(netLog) << "\nclear progress";
    currentFileCancel_();
    emit progressInfoUpdateSig(QString());
    emit closeProgressSig();
}

void NetSendVersionIIControl::fileCheckErrorSlot(int error)
{
    if (!currentItem)
        return;
    const QString fileName = currentItem->fileName;
    currentFileCancel_();
    MyMessageDialog::getInstance()->showYesNo(
        QStringLiteral("tips"),
        tr("The  slice file is incomplete (%1). Do you want to resend a new slicing file?").arg(error),
        [this, fileName](void*) { sendFile(fileName); }, [](void*) {}, [](void*) {}, nullptr);
}

void NetSendVersionIIControl::mainboardFileReadErrorSlot(int error)
{
    fileCancelSendSlot();
    showTip_(tr("Failed to read the  slice file of the printer (%1), unable to remotely start printing!").arg(error));
}

void NetSendVersionIIControl::mainboardIllegalResolutionSlot(int error)
{
    fileCancelSendSlot();
    showTip_(tr("The resolution of the slice file does not match the printer (%1), unable to remotely start "
                "printing!")
                 .arg(error));
}

void NetSendVersionIIControl::mainboardIllegalFormatSlot(int error)
{
    fileCancelSendSlot();
    showTip_(tr("The format of the slice file does not match the printer (%1), unable to remotely start printing!")
                 .arg(error));
}

void NetSendVersionIIControl::mainboardIllegalMachineSlot(int error)
{
    fileCancelSendSlot();
    showTip_(tr("The machine specifications of the slicing file do not match the printer (%1), unable to remotely "
                "start printing!")
                 .arg(error));
}

void NetSendVersionIIControl::fileSendErrorSlot() {}
void NetSendVersionIIControl::requestStatusUpdateSlot(int) {}
void NetSendVersionIIControl::requestAttributesUpdateSlot(int) {}
void NetSendVersionIIControl::requestPausePrintSlot(int) {}
void NetSendVersionIIControl::requestStopPrintSlot(int) {}
void NetSendVersionIIControl::requestContinuePrintSlot(int) {}
