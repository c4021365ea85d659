#include "net/NetLog.h"
#include "net/NetSending.h"

#include "net/NetFileModel.h"
#include "net/NetSendingModel.h"
#include "net/NetSendingPreview.h"
#include "net/NetSendingProtocol.h"
#include "net/NetSendVersionIClient.h"
#include "scene/WindowOpHub.h"

#include <QFileInfo>
#include <QNetworkDatagram>
#include <QTextCodec>

using namespace NetSendingProtocol;

void NetSending::receive()
{
    while (socket.hasPendingDatagrams()) {
        const QNetworkDatagram datagram = socket.receiveDatagram();
        // Anyone on the network can send here; only printers we asked count.
        if (!wasAsked_(datagram.senderAddress()))
            continue;
        ++datagramCount;
        handleReply_(datagram);
    }
    replyWait.check();
    emit previewMachineListModelSignal();
}

void NetSending::handleReply_(const QNetworkDatagram& datagram)
{
    const QString what = currentOperation();
    const bool fetching = what == QLatin1String("receiveFile") || what == QLatin1String("getFilePreview");
    // Another asked printer's answer would be taken for the current one's.
    const bool fromPeer = isExchangePeer_(datagram.senderAddress(), datagram.senderPort());
    if (fetching && isDataPacket(datagram.data())) {
        if (!fromPeer)
            return;
        replyWait.replyHeard();
        // Packets asked for by a fetch that has ended are dropped.
        if (transferBegun)
            handleTransferDatagram_(datagram.data());
        return;
    }
    const QString reply = codec->toUnicode(datagram.data());
    // A printer's answer to the search, whenever it comes, never answers
    // another command.
    if (discoveryReplyCounts(reply)) {
        handleScanReply_(reply, datagram.senderAddress());
        return;
    }
    if (!fromPeer)
        return;
    replyWait.replyHeard();
    if (spareOks > 0 && reply.trimmed() == QLatin1String("ok")) {
        --spareOks;
        return;
    }
    if (fetching) {
        if (transferBegun)
            handleTransferDatagram_(datagram.data());
        return;
    }
    const bool error = reply.startsWith(QLatin1String("Error"));
    if (error)
        setInfo_(reply);
    if (what != QLatin1String("sendImage") && currentStep() == QLatin1String("Print")) {
        // The print command after an upload: the list follows its answer.
        if (error)
            WindowOpHub::getInstance()->setDisappearProgressText(reply, 3000);
        if (error || reply.startsWith(QLatin1String("ok")))
            scanFile();
        return;
    }
    if (what == QLatin1String("sendFile"))
        handleUploadReply_(reply);
    else if (what == QLatin1String("scanFile"))
        handleListReply_(reply);
    else if (what != QLatin1String("sendImage"))
        handleOtherReply_(reply);
}

void NetSending::handleUploadReply_(const QString& reply)
{
    const QString now = currentStep();
    const QString remote = QFileInfo(localPath).fileName();
    const bool ok = reply.startsWith(QLatin1String("ok"));
    const bool error = reply.startsWith(QLatin1String("Error"));
    if (!transferBegun) {
        // The upload these steps belong to has ended.
        if (now == QLatin1String("Send") && !abandonedRemote.isEmpty()) {
            sendingCmd(encode(QStringLiteral("M30 %1").arg(abandonedRemote)), QStringLiteral("Delete"));
            abandonedRemote.clear();
        }
        return;
    }
    if (now == QLatin1String("Send")) {
        if (cancelRequested) {
            sendingCmd(encode(QStringLiteral("M30 %1").arg(remote)), QStringLiteral("Delete"));
        } else if (ok) {
            sendNextPacket_();
        } else if (reply.startsWith(QLatin1String("resend"))) {
            uploadFile.seek(numberAfter(reply, QStringLiteral("resend "), 0));
            readPosition = uploadFile.pos();
            sendNextPacket_();
        } else if (error) {
            sendingCmd(encode(QStringLiteral("M30 %1").arg(remote)), QStringLiteral("Delete"));
            failJob_(tr("Error,write abort!"));
        }
    } else if (now == QLatin1String("File")) {
        if (ok) {
            // Opened before the printer was told of the file.
            uploadOpen = true;
            sendNextPacket_();
        } else if (error) {
            failJob_(tr("Error, please insert memory!"));
        }
    } else if (now == QLatin1String("start")) {
        if (ok) {
            takeCodec_(reply);
            sendingCmd(encode(QStringLiteral("M28 %1").arg(remote)), QStringLiteral("File"));
        } else if (error) {
            failJob_(tr("Error,cann't communicate!"));
        }
    } else if (now == QLatin1String("Stop")) {
        if (ok)
            done = true;
        else if (error)
            failJob_(tr("Error,write abort!"));
    } else if (now == QLatin1String("Test")) {
        if (!ok)
            return;
        if (!reply.contains(QLatin1Char('/'))) {
            sendingCmd(lastPacket.left(lastPacketLength), QStringLiteral("Send"));
            return;
        }
        const qint64 held = numberAfter(reply, QStringLiteral("ok "), 0);
        if (held < uploadFile.size()) {
            uploadFile.seek(held);
            readPosition = held;
            sendNextPacket_();
        } else {
            sendingCmd("M29", QStringLiteral("Stop"));
        }
    }
}

void NetSending::sendNextPacket_()
{
    if (!uploadFile.isOpen())
        return;
    const qint64 position = uploadFile.pos();
    const QByteArray payload = uploadFile.read(qint64(packageSize));
    readPosition = uploadFile.pos();
    if (payload.isEmpty()) {
        qCWarning(netLog) << "\nFailed to send file while reading file : " << payload.size() << " currSendLen "
                          << lastPacketLength;
        if (lastPacketLength > 0)
            sendingCmd(QByteArray::number(uploadFile.size()).prepend("M4012 I1 T"), QStringLiteral("Test"));
        return;
    }
    lastPacket = buildPacket(payload, quint32(position));
    lastPacketLength = lastPacket.size();
    sendingCmd(lastPacket, QStringLiteral("Send"));
}

void NetSending::handleScanReply_(const QString& reply, const QHostAddress& source)
{
    bool isIpv4 = false;
    const QHostAddress address(source.toIPv4Address(&isIpv4));
    if (!isIpv4)
        return;
    const NetSendVersionIClient record(address.toString(), reply);
    NetSendingModel::Printer printer;
    printer.ip = record.address();
    printer.deviceName = record.name();
    printer.protocolVersion = record.protocolVersion();
    printer.sambaName = record.shareUserName();
    printer.sambaPassword = record.sharePassword();
    printer.packageSize = packageSizeFromReply(reply);
    NetSendingModel::getInstance()->addPrinter(printer);
    qCDebug(netLog) << "\nip : " << printer.ip << "\npackage size : " << printer.packageSize;
}

void NetSending::handleListReply_(const QString& reply)
{
    const QString now = currentStep();
    NetFileModel* files = NetFileModel::getInstance();
    if (now == QLatin1String("start")) {
        if (reply.startsWith(QLatin1String("ok"))) {
            takeCodec_(reply);
            sendingCmd("M20", QStringLiteral("scanFile"));
        } else if (reply.startsWith(QLatin1String("Error"))) {
            replyWait.listClosed();
            emit infoSig(tr("Error,cann't communicate!"));
        }
        return;
    }
    if (now != QLatin1String("scanFile"))
        return;
    if (reply.startsWith(QLatin1String("Error,"))) {
        replyWait.listClosed();
        setInfo_(tr("Please scan later\n %1").arg(reply));
    } else if (reply.startsWith(QLatin1String("Begin file list"))) {
        files->clear();
        listLineCount = 0;
    } else if (reply.startsWith(QLatin1String("End file list"))) {
        return;
    } else if ((reply.startsWith(QLatin1String("ok")) && reply.contains(QLatin1String("L:")))
               || reply.startsWith(QLatin1String("ok\r\n"))) {
        const qint64 count = numberAfter(reply, QStringLiteral("L:"), -1);
        if (count < 0 || count == listLineCount) {
            replyWait.listClosed();
            setInfo_(count == files->rowCount() ? QString() : QStringLiteral("No storage device or empty"));
            setOperation_(QStringLiteral("other"));
        } else if (transferBusy) {
            // A transfer waits for this list to end: it is asked for again
            // once the transfer is over.
            replyWait.listClosed();
            listAfterTransfer = true;
            setOperation_(QStringLiteral("other"));
        } else {
            sendingCmd("M20", QStringLiteral("scanFile"));
        }
    } else {
        ++listLineCount;
        QString fileName;
        qint64 size = 0;
        if (parseFileLine(reply.trimmed(), &fileName, &size))
            files->addFile(fileName, size);
    }
}

void NetSending::handleOtherReply_(const QString& reply)
{
    const QString now = currentStep();
    const bool ok = reply.startsWith(QLatin1String("ok"));
    if (now == QLatin1String("switchStorage") && ok) {
        const int type = int(numberAfter(reply, QStringLiteral("ok D"), 0));
        if (type != currStorageType) {
            currStorageType = type;
            emit currStorageType_Notify();
            scanFile();
        }
    } else if ((now == QLatin1String("stop") || now == QLatin1String("stopPrint")
                || now == QLatin1String("startPrint"))
               && ok) {
        setInfo_(QString());
    } else if ((now == QLatin1String("deleteFile") || now == QLatin1String("format")) && ok) {
        scanFile();
    }
}

void NetSending::handleTransferDatagram_(const QByteArray& datagram)
{
    if (isDataPacket(datagram)) {
        const quint32 position = packetPosition(datagram);
        const bool checkOk = packetCheckMatches(datagram);
        if (!checkOk || position > expectedPosition) {
            if (!checkOk)
                qCWarning(netLog) << "\nreceive data checksum error";
            sendingCmd(QByteArray::number(expectedPosition).prepend("M3001 I"), QStringLiteral("Resend"));
        } else if (position == expectedPosition) {
            acceptPayload_(packetPayload(datagram));
        } else {
            sendingCmd("M3000", QStringLiteral("Receive"));
        }
        return;
    }
    const QString reply = codec->toUnicode(datagram);
    const QString now = currentStep();
    if (now == QLatin1String("start")) {
        if (reply.startsWith(QLatin1String("ok"))) {
            takeCodec_(reply);
            sendingCmd(encode(QStringLiteral("M6032  '%1'").arg(remoteName)), QStringLiteral("SelectReadFile"));
        } else if (reply.startsWith(QLatin1String("Error"))) {
            failJob_(tr("Error,cann't communicate!"));
        }
    } else if (now == QLatin1String("SelectReadFile")) {
        if (reply.startsWith(QLatin1String("ok"))) {
            totalSize = numberAfter(reply, QStringLiteral("ok L:"), -1);
            qCDebug(netLog) << "\nSelectReadFile" << now << reply << qint64(totalSize);
            previewBytes.clear();
            if (totalSize < 0) {
                cancel();
                return;
            }
            expectedPosition = 0;
            sendingCmd("M3000", QStringLiteral("Receive"));
        } else if (reply.startsWith(QLatin1String("Error"))) {
            cancel();
        }
    }
}

void NetSending::acceptPayload_(const QByteArray& payload)
{
    expectedPosition += quint32(payload.size());
    bytesReceived = expectedPosition;
    bool complete = false;
    if (currentOperation() == QLatin1String("receiveFile")) {
        if (downloadFile.write(payload) != payload.size()) {
            failJob_(tr("Error,Cann't read local file!"));
            return;
        }
        complete = expectedPosition >= totalSize;
        if (complete && !downloadFile.commit()) {
            failJob_(tr("Error,Cann't read local file!"));
            return;
        }
    } else {
        previewBytes.append(payload);
        QString picture;
        const bool decoded = NetSendingPreview::decode(remoteName, previewBytes, &picture);
        // A whole file that holds no readable preview ends the fetch too.
        complete = decoded || expectedPosition >= totalSize;
        if (complete) {
            filePreview = decoded ? picture : QString();
            emit filePreview_Notify();
        }
    }
    if (!complete) {
        sendingCmd("M3000", QStringLiteral("Receive"));
        return;
    }
    sendingCmd("M33", QStringLiteral("stop"));
    done = true;
}
