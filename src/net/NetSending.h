#pragma once

#include "jobs/Job.h"
#include "net/NetReplyWait.h"

#include <QByteArray>
#include <QFile>
#include <QHostAddress>
#include <QImage>
#include <QMutex>
#include <QSaveFile>
#include <QString>
#include <QUdpSocket>

#include <atomic>
#include <functional>

class QNetworkDatagram;
class QTextCodec;

// Runs the exchanges with first-generation printers: discovery, upload and
// print start, download, preview fetch, file list, print control, storage
// and rename. Transfers run as a job on the job thread, which only polls and
// asks the GUI thread to send; every datagram, file read and reply is
// handled on the GUI thread, so the two never interleave on the socket or
// the files.
class NetSending : public Job
{
    Q_OBJECT
    Q_PROPERTY(bool enable READ getEnable WRITE setEnable NOTIFY enable_Notify)
    Q_PROPERTY(float progress READ getProgress NOTIFY progress_Notify)
    Q_PROPERTY(QString info READ getInfo NOTIFY info_Notify)
    Q_PROPERTY(int currStorageType READ getCurrStorageType NOTIFY currStorageType_Notify)
    Q_PROPERTY(QString filePreview READ getFilePreview NOTIFY filePreview_Notify)
public:
    // Where an upload for a printer that takes files through its shared
    // folder goes instead (file name, address, share user, share password).
    using ShareRoute = std::function<void(const QString&, const QString&, const QString&, const QString&)>;

    static NetSending* getInstance();

    void exec() override;

    bool getEnable() const { return enable; }
    void setEnable(bool value);
    float getProgress() const { return progressValue; }
    QString getInfo() const { return info; }
    int getCurrStorageType() const { return currStorageType; }
    QString getFilePreview() const { return filePreview; }

    Q_INVOKABLE void scan();
    Q_INVOKABLE void scanFile();
    Q_INVOKABLE void startSending(QString fileName, int ipIndex);
    void startSendingImage(QImage& picture);
    Q_INVOKABLE void renameDevice(QString newName);
    Q_INVOKABLE void switchStorage();
    Q_INVOKABLE void formatStorage();
    // Also makes that row the printer the next commands go to.
    Q_INVOKABLE void setCurrentIpIndex(int index);
    Q_INVOKABLE void setSelectFileIndex(int index);
    Q_INVOKABLE void stopPrint();
    Q_INVOKABLE void startPrint();
    Q_INVOKABLE void stop();
    Q_INVOKABLE void deleteFile();

    // Upload of the current slicing result under fileName (only its
    // file-name part counts).
    void startSendingTo(QString fileName, QString address, quint64 size, QString protocolVersion,
                        QString shareUser, QString sharePassword);
    // Download of the selected printer file to path.
    void startReceiving(QString path);
    // Upload of a file the user picked, as it is; it is not deleted.
    void startSendingFile(QString path);

    void sendingCmd(const QByteArray& bytes, const QString& nextStep);
    // False when refused because a transfer is queued or running.
    bool sendingCmdTo(const QByteArray& bytes, const QString& nextStep, const QHostAddress& address);
    QByteArray encode(const QString& text) const;
    void setPrinterAddress(const QHostAddress& address) { printerAddress = address; }
    QHostAddress getPrinterAddress() const { return printerAddress; }
    QString currentStep() const;
    QString currentOperation() const;
    quint16 localPort() const { return socket.localPort(); }
    QHostAddress localAddress() const { return socket.localAddress(); }
    QByteArray heldPreviewBytes() const { return previewBytes; }
    bool isTransferBusy() const { return transferBusy; }
    // A file list asked for that waits for the printer's answers to what
    // went before.
    bool isListWaiting() const { return listWanted; }

    // Upload silence limit (polls) and poll periods; tests shorten them.
    int silentPollLimit = 600;
    int uploadPollMs = 200;
    int transferPollMs = 1000;
    // How long the note of a cancelled transfer stays.
    int cancelledNoteMs = 5000;
    // Answers still owed by the printer: the next exchange waits for them.
    NetReplyWait replyWait;
    ShareRoute shareRoute;

public slots:
    void receive();
    void sendingDone(Job* job);

signals:
    void enable_Notify();
    void progress_Notify();
    void info_Notify();
    void currStorageType_Notify();
    void filePreview_Notify();
    void previewMachineListModelSignal();

private:
    NetSending();

    void setInfo_(const QString& text);
    void setProgressValue_(float value);
    void setOperation_(const QString& name);
    void setStep_(const QString& name);
    void takeCodec_(const QString& reply);
    void writeDatagram_(const QByteArray& bytes, const QHostAddress& address, const char* failure);
    // Listens on the local address of the network the search goes to.
    void bindToScope_();
    bool wasAsked_(const QHostAddress& source) const;
    // Whether a reply comes from a printer the current exchange talks to,
    // from the port the printers answer on.
    bool isExchangePeer_(const QHostAddress& source, int sourcePort) const;
    // Runs work on the GUI thread, in order with the replies.
    void post_(std::function<void()> work);
    // Like post_, for a command the transfer sends: dropped if the transfer
    // was cancelled or another operation began before it ran, so it cannot
    // take over the step of the command that ended it (a delete or stop).
    void postSend_(std::function<void()> send);
    void queueTransfer_(const QString& what, bool withCompletion);
    // The transfer's first command, once the printer owes nothing more.
    void beginWhenSettled_();
    void beginTransfer_(int serial);
    void beginList_();
    void endTransfer_();
    // The user's cancel of the queued or running transfer.
    void cancelTransfer_();
    bool refuseWhileBusy_();
    void startUpload_(const QString& path, bool temporary, const QString& address, quint64 size);
    // Notes whether the user cancels the writing of the file to send.
    void watchExport_(const QString& path);
    void forgetExport_();
    void failJob_(const QString& message);

    void runUpload_();
    void pollUpload_();
    void runDownload_(bool preview);
    // Opens the written file to send; false when there is none to send.
    bool openUpload_();
    void finishUpload_(const QString& path, bool temporary);

    void handleReply_(const QNetworkDatagram& datagram);
    void handleUploadReply_(const QString& reply);
    void handleListReply_(const QString& reply);
    void handleScanReply_(const QString& reply, const QHostAddress& source);
    void handleOtherReply_(const QString& reply);
    void handleTransferDatagram_(const QByteArray& datagram);
    void acceptPayload_(const QByteArray& payload);
    void sendNextPacket_();

    // Shared with the job thread.
    mutable QMutex stateLock;
    QString operation;
    QString step;
    std::atomic<bool> done{false};
    std::atomic<int> datagramCount{0};
    std::atomic<qint64> readPosition{0};
    std::atomic<qint64> uploadSize{0};
    std::atomic<bool> uploadOpen{false};
    std::atomic<qint64> bytesReceived{0};
    std::atomic<qint64> totalSize{0};
    std::atomic<bool> transferBusy{false};
    bool listAfterTransfer = false;
    // Set on the job thread by the end of a written file the user cancelled.
    std::atomic<bool> exportCancelled{false};
    // A cancel given while the transfer waited in the queue, which clears
    // the job's own as it starts the run: the run ends at once on it.
    std::atomic<bool> cancelledInQueue{false};
    // The operation the queued or running transfer was started for; it
    // becomes the operation replies are read by when its first command goes.
    QString transferOperation;

    // GUI thread only.
    bool enable = true;
    float progressValue = 0;
    QString info;
    int currStorageType = 0;
    QString filePreview;
    QTextCodec* codec = nullptr;
    QUdpSocket socket;
    // Where datagrams went since the last search: only they may answer.
    QList<QHostAddress> askedAddresses;
    // The printers the last command of the current exchange went to.
    QList<QHostAddress> exchangePeers;
    // Set while the exchange's commands went to given printers, so that each
    // further one adds its printer instead of starting a new list.
    bool peersGiven = false;
    QFile uploadFile;
    QSaveFile downloadFile;
    QByteArray previewBytes;
    QString localPath;
    bool deleteAfterSend = false;
    QString receivePath;
    QString remoteName;
    quint32 expectedPosition = 0;
    QImage image;
    int currentIpIndex = -1;
    int listLineCount = 0;
    quint64 packageSize = 1280;
    QHostAddress printerAddress;
    QByteArray lastPacket;
    int lastPacketLength = 0;
    // Set once the transfer's first command went out, until it ended.
    bool transferBegun = false;
    // Tells a held start which transfer it belongs to.
    int transferSerial = 0;
    bool listWanted = false;
    // "ok" answers owed to commands sent beside a running upload.
    int spareOks = 0;
    // An upload cancelled while the printer held its file open: deleted on
    // the printer's next answer.
    QString abandonedRemote;
    QMetaObject::Connection completion;
    QMetaObject::Connection exportWatch;
};
