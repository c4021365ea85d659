#include "net/NetSending.h"

#include "io/FileRequestOutcome.h"
#include "io/MeshLoaderProxy.h"
#include "io/MyFileDialog.h"
#include "jobs/JobSequence.h"
#include "net/NetFileModel.h"
#include "net/NetLog.h"
#include "net/NetSendingModel.h"
#include "net/NetSendingPreview.h"
#include "net/NetSendingProtocol.h"
#include "net/NetSendNetworkScope.h"
#include "scene/WindowOpHub.h"
#include "settings/ConfigSet.h"
#include "settings/CurrentMachinePara.h"

#include <QFileInfo>
#include <QMutexLocker>
#include <QTextCodec>

namespace {

bool takesFilesThroughShare(const QString& machineType)
{
    return machineType.compare(QLatin1String("EPAX X10 8K/8kW"), Qt::CaseInsensitive) == 0
           || machineType.compare(QLatin1String("EPAX DX10 PRO 8K/8KW"), Qt::CaseInsensitive) == 0;
}
} // namespace

NetSending* NetSending::getInstance()
{
    static NetSending* sender = new NetSending;
    return sender;
}

NetSending::NetSending()
{
    name = QStringLiteral("unknownJob");
    codec = QTextCodec::codecForName("utf-8");
    bindToScope_();
    connect(&socket, &QUdpSocket::readyRead, this, &NetSending::receive);
    replyWait.beforeGivingUp = [this] { receive(); };
    WindowOpHub* view = WindowOpHub::getInstance();
    connect(this, &Job::pogressSig, view, &WindowOpHub::setProgressValue);
    connect(this, &Job::infoSig, view, &WindowOpHub::setProgressText);
}

void NetSending::setEnable(bool value)
{
    enable = value;
    emit enable_Notify();
}

void NetSending::setInfo_(const QString& text)
{
    info = text;
    emit info_Notify();
}

void NetSending::setProgressValue_(float value)
{
    progressValue = value;
    emit progress_Notify();
}

void NetSending::setOperation_(const QString& name)
{
    QMutexLocker locker(&stateLock);
    operation = name;
}

void NetSending::setStep_(const QString& name)
{
    QMutexLocker locker(&stateLock);
    step = name;
}

QString NetSending::currentStep() const
{
    QMutexLocker locker(&stateLock);
    return step;
}

QString NetSending::currentOperation() const
{
    QMutexLocker locker(&stateLock);
    return operation;
}

QByteArray NetSending::encode(const QString& text) const
{
    return codec->fromUnicode(text);
}

void NetSending::takeCodec_(const QString& reply)
{
    // A codec this system does not know leaves the printer on UTF-8.
    QTextCodec* named = QTextCodec::codecForName(NetSendingProtocol::codecNameFromReply(reply).toLatin1());
    codec = named ? named : QTextCodec::codecForName("utf-8");
}

void NetSending::post_(std::function<void()> work)
{
    QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
}

void NetSending::postSend_(std::function<void()> send)
{
    post_([this, send = std::move(send)] {
        if (!cancelRequested && transferBegun && currentOperation() == transferOperation)
            send();
    });
}

void NetSending::failJob_(const QString& message)
{
    errorText = message;
    emit infoSig(message);
    cancel();
}

void NetSending::bindToScope_()
{
    QHostAddress local = NetSendNetworkScope::listenHostFor(NetSendNetworkScope::discoveryAddress());
    if (local.isNull())
        local = QHostAddress(QHostAddress::LocalHost);
    if (socket.state() == QAbstractSocket::BoundState && socket.localAddress() == local)
        return;
    socket.close();
    if (!socket.bind(local, 0))
        qCWarning(netLog) << "\nNetSending bind error" << local.toString() << socket.errorString();
}

bool NetSending::wasAsked_(const QHostAddress& source) const
{
    for (const QHostAddress& asked : askedAddresses)
        if (NetSendNetworkScope::coversSender(asked, source))
            return true;
    return false;
}

void NetSending::writeDatagram_(const QByteArray& bytes, const QHostAddress& address, const char* failure)
{
    if (!askedAddresses.contains(address))
        askedAddresses.append(address);
    for (int attempt = 0; attempt < 3; ++attempt)
        if (socket.writeDatagram(bytes, address, NetSendNetworkScope::printerPort()) > 0)
            return;
    qCWarning(netLog) << "\n" << failure;
}

void NetSending::sendingCmd(const QByteArray& bytes, const QString& nextStep)
{
    setStep_(nextStep);
    replyWait.commandSent();
    exchangePeers = {printerAddress};
    peersGiven = false;
    writeDatagram_(bytes, printerAddress, "sendingCmd error -1");
}

// The step it sets would be taken by a queued or running transfer's next
// answer (an upload's "ok" would open its file again mid-way): refused
// until that transfer has ended.
bool NetSending::sendingCmdTo(const QByteArray& bytes, const QString& nextStep, const QHostAddress& address)
{
    if (refuseWhileBusy_())
        return false;
    setStep_(nextStep);
    replyWait.commandSent();
    // Several given printers in a row answer the same exchange.
    if (!peersGiven)
        exchangePeers.clear();
    peersGiven = true;
    exchangePeers.append(address);
    writeDatagram_(bytes, address, "sendingCmd error -2");
    return true;
}

bool NetSending::isExchangePeer_(const QHostAddress& source, int sourcePort) const
{
    if (sourcePort != NetSendNetworkScope::printerPort())
        return false;
    for (const QHostAddress& peer : exchangePeers)
        if (!peer.isNull() && peer.isEqual(source, QHostAddress::ConvertV4MappedToIPv4))
            return true;
    return false;
}

void NetSending::queueTransfer_(const QString& what, bool withCompletion)
{
    {
        QMutexLocker locker(&stateLock);
        transferOperation = what;
    }
    disconnect(completion);
    completion = QMetaObject::Connection();
    if (withCompletion)
        completion = connect(this, &Job::doneSig, this, &NetSending::sendingDone, Qt::QueuedConnection);
    transferBusy = true;
    ++transferSerial;
    cancelledInQueue = false;
    JobSequence::getInstance()->addJob(this);
}

// Replies are read by the transfer's operation only from here on: until
// then the answers still owed for the exchange before are read as what they
// are.
void NetSending::beginTransfer_(int serial)
{
    // Called off, or ended, while it waited.
    if (serial != transferSerial || !transferBusy || transferBegun || cancelRequested)
        return;
    transferBegun = true;
    spareOks = 0;
    abandonedRemote.clear();
    setOperation_(transferOperation);
    if (transferOperation != QLatin1String("sendFile")) {
        sendingCmd("M4001", QStringLiteral("start"));
        return;
    }
    // The file is written (by the save queued before this job) before the
    // printer hears of it: a failed write announces nothing.
    if (!openUpload_()) {
        failJob_(tr("Error,Cann't read local file!"));
    } else if (uploadSize > NetSendingProtocol::largestFileSize) {
        uploadFile.close();
        failJob_(tr("Error,the file is too large for the printer!"));
    } else {
        sendingCmd("M4001", QStringLiteral("start"));
    }
}

void NetSending::beginWhenSettled_()
{
    const int serial = transferSerial;
    replyWait.startWhenSettled([this, serial] { beginTransfer_(serial); });
}

void NetSending::endTransfer_()
{
    transferBegun = false;
    spareOks = 0;
}

// Kept for the run first, then raised on the job: a run that has started
// meanwhile sees one of the two, whichever came after the queue's clearing.
void NetSending::cancelTransfer_()
{
    if (transferBusy)
        cancelledInQueue = true;
    cancel();
}

// A new transfer while one is queued or running would take over its
// operation and steps; it is refused until that one has ended.
bool NetSending::refuseWhileBusy_()
{
    if (!transferBusy)
        return false;
    setInfo_(tr("Please wait until the current transfer has ended."));
    return true;
}

// Without this, a file list or a print command before the first upload
// would go to no printer at all.
void NetSending::setCurrentIpIndex(int index)
{
    currentIpIndex = index;
    NetSendingModel* printers = NetSendingModel::getInstance();
    if (!printers->isRow(index) || transferBusy)
        return;
    printerAddress = QHostAddress(printers->at(index).ip);
    packageSize = printers->at(index).packageSize;
}

void NetSending::scan()
{
    NetSendingModel::getInstance()->clear();
    const QHostAddress target = NetSendNetworkScope::discoveryAddress();
    if (transferBusy) {
        // Asked beside the transfer, which keeps its steps, its socket and
        // its printer; the answers are known by their form.
        if (!target.isNull())
            writeDatagram_("M99999", target, "sendingCmd error -2");
        return;
    }
    setOperation_(QStringLiteral("scan"));
    bindToScope_();
    askedAddresses.clear();
    if (!target.isNull())
        sendingCmdTo("M99999", QStringLiteral("Scan"), target);
}

void NetSending::scanFile()
{
    // Asked for while a transfer ends (a delete or stop cancels it): the
    // list follows once that transfer has let go of the steps.
    if (transferBusy) {
        listAfterTransfer = true;
        return;
    }
    NetFileModel::getInstance()->clear();
    if (listWanted)
        return;
    listWanted = true;
    replyWait.startWhenSettled([this] { beginList_(); });
}

void NetSending::beginList_()
{
    listWanted = false;
    setOperation_(QStringLiteral("scanFile"));
    replyWait.listOpened();
    sendingCmd("M4001", QStringLiteral("start"));
}

void NetSending::startSending(QString fileName, int ipIndex)
{
    NetSendingModel* printers = NetSendingModel::getInstance();
    if (!printers->isRow(ipIndex))
        return;
    const NetSendingModel::Printer printer = printers->at(ipIndex);
    startSendingTo(fileName, printer.ip, printer.packageSize, printer.protocolVersion, printer.sambaName,
                   printer.sambaPassword);
}

void NetSending::startSendingTo(QString fileName, QString address, quint64 size, QString protocolVersion,
                                QString shareUser, QString sharePassword)
{
    Q_UNUSED(protocolVersion)
    if (refuseWhileBusy_())
        return;
    // The name may come from a dialog: only its file-name part is ours.
    const QString bareName = QFileInfo(fileName).fileName();
    if (bareName.isEmpty())
        return;
    if (takesFilesThroughShare(CurrentMachinePara::getInstance()->machineType) && shareRoute) {
        shareRoute(bareName, address, shareUser, sharePassword);
        return;
    }
    const QString path = ConfigSet::getInstance()->getPath(ConfigSet::configFolderKind, bareName);
    // A copy left from an earlier send must not pass for this one when the
    // export fails.
    QFile::remove(path);
    watchExport_(path);
    MyFileDialog::getInstance()->exportSlicedFile(path);
    startUpload_(path, true, address, size);
}

// Heard on the job thread, where the writer ends, before the upload's run
// begins behind it.
void NetSending::watchExport_(const QString& path)
{
    forgetExport_();
    exportWatch = connect(
        MeshLoaderProxy::getInstance(), &MeshLoaderProxy::requestFinished, this,
        [this, path](const FileRequestOutcome& outcome) {
            if (outcome.kind == FileRequestOutcome::Kind::Save && outcome.path == path)
                exportCancelled = outcome.cancelled;
        },
        Qt::DirectConnection);
}

void NetSending::forgetExport_()
{
    disconnect(exportWatch);
    exportWatch = QMetaObject::Connection();
    exportCancelled = false;
}

void NetSending::startSendingFile(QString path)
{
    NetSendingModel* printers = NetSendingModel::getInstance();
    if (!printers->isRow(currentIpIndex) || refuseWhileBusy_())
        return;
    const NetSendingModel::Printer printer = printers->at(currentIpIndex);
    forgetExport_();
    startUpload_(path, false, printer.ip, printer.packageSize);
}

void NetSending::startUpload_(const QString& path, bool temporary, const QString& address, quint64 size)
{
    localPath = path;
    deleteAfterSend = temporary;
    printerAddress = QHostAddress(address);
    packageSize = size ? size : NetSendingProtocol::defaultPackageSize;
    lastPacketLength = 0;
    queueTransfer_(QStringLiteral("sendFile"), true);
}

void NetSending::startSendingImage(QImage& picture)
{
    if (refuseWhileBusy_())
        return;
    image = picture;
    setOperation_(QStringLiteral("sendImage"));
    queueTransfer_(QStringLiteral("sendImage"), false);
}

void NetSending::startReceiving(QString path)
{
    if (refuseWhileBusy_())
        return;
    remoteName = NetFileModel::getInstance()->selectedFileName();
    receivePath = path;
    // Written beside the target and put in its place only once complete.
    downloadFile.setFileName(path);
    if (!downloadFile.open(QIODevice::WriteOnly)) {
        emit infoSig(tr("Error,Cann't read local file!"));
        return;
    }
    queueTransfer_(QStringLiteral("receiveFile"), false);
}

void NetSending::setSelectFileIndex(int index)
{
    NetFileModel* files = NetFileModel::getInstance();
    files->setSelectIndex(index);
    const QString picked = files->fileName(index);
    if (transferBusy) {
        // The running transfer keeps the name of the file it fetches.
        if (NetSendingPreview::namesPreviewFile(picked))
            refuseWhileBusy_();
        return;
    }
    remoteName = picked;
    if (!NetSendingPreview::namesPreviewFile(remoteName))
        return;
    queueTransfer_(QStringLiteral("getFilePreview"), false);
    qCDebug(netLog) << "\ngetPreview";
}

// These take over the operation and step a running transfer waits on, which
// would stall it: refused like another transfer until it has ended. A print
// started then could also have the printer print while it writes a file.
void NetSending::renameDevice(QString newName)
{
    if (refuseWhileBusy_())
        return;
    setOperation_(QStringLiteral("other"));
    const QByteArray command = NetSendingProtocol::renameCommand(newName);
    qCDebug(netLog) << "\nip:" << printerAddress.toString() << "name:" << command;
    sendingCmd(command, QStringLiteral("Rename"));
    scan();
}

void NetSending::switchStorage()
{
    if (refuseWhileBusy_())
        return;
    setOperation_(QStringLiteral("other"));
    sendingCmd(QStringLiteral("M35 D%1").arg(currStorageType == 0 ? 1 : 0).toLatin1(),
               QStringLiteral("switchStorage"));
}

void NetSending::formatStorage()
{
    if (refuseWhileBusy_())
        return;
    setOperation_(QStringLiteral("other"));
    sendingCmd("M34 P0", QStringLiteral("format"));
}

// A failing print is stopped at once, whatever else the printer does.
void NetSending::stopPrint()
{
    if (transferBegun && transferBusy) {
        if (transferOperation == QLatin1String("sendFile")) {
            // Sent beside the upload, whose steps stay: the printer's "ok"
            // to it is not taken for an answer to the upload.
            ++spareOks;
            writeDatagram_("M33", printerAddress, "sendingCmd error -1");
            return;
        }
        // The printer ends its sending of a file on this command too: the
        // fetch could never end.
        cancel();
    }
    setOperation_(QStringLiteral("other"));
    sendingCmd("M33", QStringLiteral("stopPrint"));
}

void NetSending::startPrint()
{
    if (refuseWhileBusy_())
        return;
    setOperation_(QStringLiteral("other"));
    sendingCmd(encode(QStringLiteral("M6030 ':%1'").arg(NetFileModel::getInstance()->selectedFileName())),
               QStringLiteral("startPrint"));
}

void NetSending::stop()
{
    cancelTransfer_();
    setOperation_(QStringLiteral("other"));
    sendingCmd("M112", QStringLiteral("stop"));
}

void NetSending::deleteFile()
{
    cancelTransfer_();
    setOperation_(QStringLiteral("other"));
    sendingCmd(encode(QStringLiteral("M30 %1").arg(NetFileModel::getInstance()->selectedFileName())),
               QStringLiteral("deleteFile"));
}
