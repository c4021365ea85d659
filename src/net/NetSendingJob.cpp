#include "net/NetSending.h"

#include "net/NetSendingModel.h"
#include "settings/MessagePort.h"

#include <QFileInfo>
#include <QMutexLocker>
#include <QThread>

void NetSending::exec()
{
    done = false;
    errorText.clear();
    if (cancelledInQueue.exchange(false))
        cancel();
    QString what;
    {
        QMutexLocker locker(&stateLock);
        what = transferOperation;
    }
    if (what == QLatin1String("sendFile"))
        runUpload_();
    else if (what == QLatin1String("receiveFile") || what == QLatin1String("getFilePreview"))
        runDownload_(what == QLatin1String("getFilePreview"));
    if (done) {
        post_([this] { setInfo_(QString()); });
        emit infoSig(QString());
    } else if (cancelRequested && errorText.isEmpty() && what == QLatin1String("sendFile")) {
        // The user stopped it: said in place of the line of the transfer,
        // which goes a moment later.
        const QString cancelled = tr("The transfer was cancelled.");
        post_([this, cancelled] { setInfo_(cancelled); });
        emit infoSig(cancelled);
        emit infoSig(QStringLiteral("@@:delay:%1").arg(cancelledNoteMs));
    }
    setProgress(0);
    // A complete upload asks whether to print, and either answer lists the
    // files: a list asked for now would run into the print command.
    const bool asking = what == QLatin1String("sendFile") && done && !cancelRequested;
    post_([this, asking] {
        setProgressValue_(0);
        transferBusy = false;
        if (listAfterTransfer) {
            listAfterTransfer = false;
            if (!asking)
                scanFile();
        }
    });
}

void NetSending::runUpload_()
{
    // The user cancelled the writing of the file, or the send before its
    // turn came: it ends as a cancel, not as a file that could not be read,
    // and the printer hears nothing.
    if (exportCancelled)
        cancel();
    if (!cancelRequested)
        pollUpload_();
    const QString path = localPath;
    const bool temporary = deleteAfterSend;
    post_([this, path, temporary] { finishUpload_(path, temporary); });
}

// The job thread only watches: the sends it decides on are made on the GUI
// thread, in order with the replies.
void NetSending::pollUpload_()
{
    post_([this] { beginWhenSettled_(); });
    const QString starting = tr("Send file to the printer...");
    emit infoSig(starting);
    post_([this, starting] { setInfo_(starting); });

    int pollsAtEnd = 0;
    int stillPolls = 0;
    int silentPolls = 0;
    qint64 savedPosition = 0;
    int seenDatagrams = datagramCount;
    while (!cancelRequested && !done) {
        const qint64 position = readPosition;
        const qint64 size = uploadSize;
        // Once the file is to be closed, only the printer's answer ends the
        // upload (an error there means it kept no file): nothing more is sent.
        const bool closing = currentStep() == QLatin1String("Stop");
        if (uploadOpen && position == size && !closing) {
            if (pollsAtEnd > 20)
                postSend_([this] { sendingCmd("M29", QStringLiteral("Stop")); });
            ++pollsAtEnd;
        } else if (currentStep() == QLatin1String("Send")) {
            if (position == savedPosition) {
                if (stillPolls % 2 == 1)
                    postSend_([this] { sendNextPacket_(); });
                ++stillPolls;
            } else {
                savedPosition = position;
                stillPolls = 0;
            }
        }
        if (datagramCount == seenDatagrams) {
            if (silentPolls > silentPollLimit)
                failJob_(tr("Error,timeout!"));
            ++silentPolls;
        } else {
            seenDatagrams = datagramCount;
            silentPolls = 0;
        }
        QThread::msleep(uploadPollMs);
        const float value = uploadOpen && size > 0 ? 0.02f + 0.98f * float(position) / float(size) : 0.02f;
        post_([this, value] { setProgressValue_(value); });
        setProgress(value);
    }
    if (done) {
        const QString completed = tr("Send completed!");
        post_([this, completed] { setInfo_(completed); });
    }
}

bool NetSending::openUpload_()
{
    uploadFile.close();
    uploadFile.setFileName(localPath);
    if (!uploadFile.open(QIODevice::ReadOnly) || uploadFile.size() == 0) {
        uploadFile.close();
        return false;
    }
    uploadSize = uploadFile.size();
    readPosition = 0;
    return true;
}

void NetSending::finishUpload_(const QString& path, bool temporary)
{
    // Stopped while the printer waits for more of the file: its next answer
    // is met with the file's deletion.
    if (cancelRequested && transferBegun && currentStep() == QLatin1String("Send"))
        abandonedRemote = QFileInfo(path).fileName();
    endTransfer_();
    forgetExport_();
    uploadFile.close();
    uploadOpen = false;
    if (temporary && QFileInfo::exists(path))
        QFile::remove(path);
    transferBusy = false;
    // After a complete upload the list is asked for once the print question
    // has been answered: a list asked for now would lose its replies to the
    // print command's step.
    if (cancelRequested)
        scanFile();
}

void NetSending::runDownload_(bool preview)
{
    post_([this] { beginWhenSettled_(); });
    const QString text = preview ? QStringLiteral("Get preview...") : QStringLiteral("Receiving file...");
    post_([this, text] { setInfo_(text); });
    bytesReceived = 0;
    totalSize = 0;
    while (!cancelRequested && !done) {
        QThread::msleep(transferPollMs);
        const qint64 total = totalSize;
        const float value = total > 0 ? float(bytesReceived) / float(total) : 0.0f;
        post_([this, value] { setProgressValue_(value); });
        setProgress(value);
    }
    post_([this, preview] {
        endTransfer_();
        // An unfinished download leaves the target as it was.
        if (downloadFile.isOpen()) {
            downloadFile.cancelWriting();
            downloadFile.commit();
        }
        if (!preview) {
            transferBusy = false;
            scanFile();
        }
    });
}

void NetSending::sendingDone(Job* job)
{
    Q_UNUSED(job)
    const QString sent = QFileInfo(localPath).fileName();
    if (deleteAfterSend && QFileInfo::exists(localPath))
        QFile::remove(localPath);
    setProgress(0);
    if (cancelRequested)
        return;
    emit infoSig(QString());
    MessagePort::instance()->showYesNo(
        tr("Question"), tr("Slice file transfer completed, start printing?"),
        [this, sent](void*) {
            replyWait.startWhenSettled(
                [this, sent] { sendingCmd(encode(QStringLiteral("M6030 ':%1'").arg(sent)), QStringLiteral("Print")); });
        },
        [this](void*) { scanFile(); }, this);
}
